#include <QTest>
#include <QWidget>

#include "ui/support/Screenshots.h"

using namespace Qt::StringLiterals;

// The screenshot helper fails the test that calls it when it cannot write a picture, so a view
// nobody can look at is never taken for one that was looked at.
class tst_Screenshots final : public QObject {
    Q_OBJECT

private slots:
    void writesBothLooks();
    void failsTheTestWhenNothingIsWritten_data();
    void failsTheTestWhenNothingIsWritten();
};

void tst_Screenshots::writesBothLooks()
{
    QWidget widget;
    widget.resize(40, 20);
    const QStringList paths = Screenshots::save(&widget, u"screenshots-helper"_s);
    QCOMPARE(paths, (QStringList{Screenshots::folder() + u"/screenshots-helper-light.png"_s,
                                 Screenshots::folder() + u"/screenshots-helper-dark.png"_s}));
    for (const QString &path : paths)
        QVERIFY2(QImage(path).size() == QSize(40, 20), qPrintable(path));
}

void tst_Screenshots::failsTheTestWhenNothingIsWritten_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("name");
    QTest::newRow("empty grab") << QSize(0, 0) << u"screenshots-helper-empty"_s;
    QTest::newRow("folder missing") << QSize(40, 20) << u"no-such-folder/screenshot"_s;
}

void tst_Screenshots::failsTheTestWhenNothingIsWritten()
{
    QFETCH(QSize, size);
    QFETCH(QString, name);
    QWidget widget;
    widget.resize(size);
    // The helper's own check is the one expected to fail: a helper that reports nothing leaves
    // the expectation unmet, and that fails this test.
    QEXPECT_FAIL("", "the picture cannot be written", Abort);
    Screenshots::save(&widget, name);
}

QTEST_MAIN(tst_Screenshots)
#include "tst_Screenshots.moc"
