/*
 * Drives UpdaterController by emitting the signals of the AppUpdater that its UpdaterModel holds,
 * and checks the top-level windows it shows in answer: an update-available dialog, an up-to-date
 * box and a failure box. init builds a new model and a controller whose URL opener only records
 * into m_opened, so nothing is launched. cleanup destroys the controller and then the model, and
 * requires that no update-available window is left visible. Windows are looked up among the
 * application's top-level widgets by object name and visibility, so hidden windows do not count.
 */
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "core/app/AppUpdater.h"
#include "core/app/UpdaterModel.h"
#include "ui/app/UpdaterController.h"
#include "ui/support/Screenshots.h"

namespace {

// The URL is only compared with what the opener records, never fetched.
const AppUpdate update{u"1.2.0"_qs, QUrl(u"http://127.0.0.1:9/download/1.2.0"_qs),
                       u"Faster cuts.\nA new render queue."_qs};

// Every visible top-level widget with that object name; the count shows whether a window was
// duplicated.
QList<QWidget *> visibleWindows(const QString &name)
{
    QList<QWidget *> found;
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == name && widget->isVisible())
            found << widget;
    return found;
}

QWidget *visibleWindow(const QString &name)
{
    const QList<QWidget *> found = visibleWindows(name);
    // Exactly one match or null, so a duplicated window fails the checks that follow.
    return found.size() == 1 ? found.constFirst() : nullptr;
}

} // namespace

class tst_UpdaterController : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<UpdaterModel> m_model;
    std::unique_ptr<UpdaterController> m_controller;
    QList<QUrl> m_opened;

    // Signals emitted on this updater are what the controller reacts to.
    AppUpdater &updater() const { return m_model->updater(); }

private slots:
    // The up-to-date box quotes this version.
    void initTestCase() { QCoreApplication::setApplicationVersion(u"0.1.0"_qs); }
    void init()
    {
        m_opened.clear();
        m_model = std::make_unique<UpdaterModel>(false);
        m_controller = std::make_unique<UpdaterController>(
            *m_model, [this](const QUrl &url) { m_opened << url; });
    }
    void cleanup()
    {
        // The controller goes first because it was built on the model.
        m_controller.reset();
        m_model.reset();
        QCOMPARE(visibleWindows(u"update-available"_qs).size(), 0);
    }

    // Background and user-initiated checks alike show a found update.
    void foundUpdateShowsVersionAndNotes_data()
    {
        QTest::addColumn<bool>("userInitiated");
        QTest::newRow("user-initiated") << true;
        QTest::newRow("background") << false;
    }
    void foundUpdateShowsVersionAndNotes()
    {
        QFETCH(bool, userInitiated);
        // Emitting the signal directly stands in for a check that found an update, with or without
        // the user asking.
        emit updater().updateFound(update, userInitiated);

        QWidget *dialog = visibleWindow(u"update-available"_qs);
        QVERIFY(dialog);
        // The heading is built from the version: "1.2.0" gives "Slatebox 1.2.0 is available".
        QCOMPARE(dialog->findChild<QLabel *>(u"update-heading"_qs)->text(),
                 u"Slatebox 1.2.0 is available"_qs);
        auto *notes = dialog->findChild<QPlainTextEdit *>(u"update-notes"_qs);
        // The notes are shown unchanged, including their line break.
        QCOMPARE(notes->toPlainText(), update.notes);
        QVERIFY(notes->isReadOnly());
        QVERIFY(notes->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(dialog->findChild<QPushButton *>(u"update-download"_qs)->text(), u"Download…"_qs);
        QCOMPARE(dialog->findChild<QPushButton *>(u"update-later"_qs)->text(), u"Later"_qs);
        if (userInitiated)
            Screenshots::save(dialog, u"update-available"_qs);
    }

    void buttonsOpenTheDownloadPageOrClose_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QList<QUrl>>("opened");
        QTest::newRow("Download…") << u"update-download"_qs << QList<QUrl>{update.url};
        QTest::newRow("Later") << u"update-later"_qs << QList<QUrl>{};
    }
    void buttonsOpenTheDownloadPageOrClose()
    {
        QFETCH(QString, button);
        QFETCH(QList<QUrl>, opened);
        emit updater().updateFound(update, true);
        QWidget *dialog = visibleWindow(u"update-available"_qs);
        QVERIFY(dialog);

        QTest::mouseClick(dialog->findChild<QPushButton *>(button), Qt::LeftButton);

        // Download hands exactly the update's URL to the opener once; Later hands it nothing.
        QCOMPARE(m_opened, opened);
        // QTRY because the dialog may close after the click returns.
        QTRY_COMPARE(visibleWindows(u"update-available"_qs).size(), 0);
    }

    void sameUpdateTwiceShowsOneWindow()
    {
        emit updater().updateFound(update, false);
        emit updater().updateFound(update, true);
        // The same update found twice, in the background and then on request, still makes one
        // window.
        QCOMPARE(visibleWindows(u"update-available"_qs).size(), 1);

        AppUpdate newer = update;
        newer.version = u"1.3.0"_qs;
        emit updater().updateFound(newer, false);
        // A newer version also leaves one window, with the newer heading; QTRY allows the old
        // window to close later.
        QTRY_COMPARE(visibleWindows(u"update-available"_qs).size(), 1);
        QCOMPARE(visibleWindow(u"update-available"_qs)
                     ->findChild<QLabel *>(u"update-heading"_qs)
                     ->text(),
                 u"Slatebox 1.3.0 is available"_qs);
    }

    void noUpdateSaysTheVersionIsNewest()
    {
        emit updater().noUpdateFound();
        auto *box = qobject_cast<QMessageBox *>(visibleWindow(u"update-none"_qs));
        QVERIFY(box);
        QCOMPARE(box->text(), u"Slatebox is up to date"_qs);
        // The informative text quotes the application version set in initTestCase.
        QCOMPARE(box->informativeText(), u"Version 0.1.0 is the newest version."_qs);
        QVERIFY(m_opened.isEmpty());
    }

    void failureShowsTheMessage()
    {
        emit updater().checkFailed(u"Connection refused"_qs);
        auto *box = qobject_cast<QMessageBox *>(visibleWindow(u"update-failed"_qs));
        QVERIFY(box);
        // The failure's message is shown as given, under a warning icon.
        QCOMPARE(box->informativeText(), u"Connection refused"_qs);
        QCOMPARE(box->icon(), QMessageBox::Warning);
    }
};

QTEST_MAIN(tst_UpdaterController)
#include "tst_UpdaterController.moc"
