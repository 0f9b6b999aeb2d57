/*
 * Tests the settings window: its single General tab and layout, the desktop-notification and
 * update-check toggles, the appearance picker's entries, default and effect, the shortcuts that
 * close it, and its screenshots. For every test, init makes a fresh in-memory settings store
 * current, sets the light application palette, and builds and shows a window over a new updater
 * model. Cleanup destroys the window before the updater it was built from, then clears the current
 * store.
 */
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QStyle>
#include <QStyleFactory>
#include <QTabWidget>
#include <QTest>

#include "core/app/AppearancePreference.h"
#include "core/app/DesktopNotificationSetting.h"
#include "core/app/UpdaterModel.h"
#include "core/platform/MemorySettingsStore.h"
#include "ui/app/SettingsWindow.h"
#include "ui/support/FakeColorScheme.h"
#include "ui/support/Screenshots.h"
#include "ui/widgets/AppPalette.h"

namespace {

// Tests compare this application-wide colour against the light and dark palettes to tell which one
// is applied.
QColor windowColour()
{
    return QApplication::palette().color(QPalette::Window);
}

// Gives the picker row of a preference. This holds only while the picker lists
// AppearancePreferences::all() in order, which listsThePreferencesInOrder checks.
int indexOf(AppearancePreference preference)
{
    return int(AppearancePreferences::all().indexOf(preference));
}

} // namespace

class tst_SettingsWindow : public QObject {
    Q_OBJECT

private:
    // Shared because it is both made the process-wide current store and read directly by the
    // tests.
    std::shared_ptr<MemorySettingsStore> m_settings;
    std::unique_ptr<UpdaterModel> m_updater;
    std::unique_ptr<SettingsWindow> m_window;

    // Looked up by object name on each call, so it follows m_window when a test replaces the
    // window.
    QComboBox *picker() const { return m_window->findChild<QComboBox *>(u"appearance-picker"_qs); }

private slots:
    void init()
    {
        m_settings = std::make_shared<MemorySettingsStore>();
        SettingsStore::setCurrent(m_settings);
        // Set before the window exists so freshInstallShowsDarkWithoutApplying can tell that
        // opening the window changed nothing.
        QApplication::setPalette(AppPalette::light());
        m_updater = std::make_unique<UpdaterModel>(false);
        m_window = std::make_unique<SettingsWindow>(*m_updater);
        m_window->show();
        // Waiting for exposure lets the geometry checks read laid-out positions and sizes.
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void cleanup()
    {
        m_window.reset();
        m_updater.reset();
        SettingsStore::setCurrent(nullptr);
    }

    void showsOneGeneralTab()
    {
        QCOMPARE(m_window->windowTitle(), u"Settings"_qs);
        auto *tabs = m_window->findChild<QTabWidget *>(u"settings-tabs"_qs);
        QVERIFY(tabs);
        QCOMPARE(tabs->width(), 420);
        QCOMPARE(tabs->count(), 1);
        QCOMPARE(tabs->tabText(0), u"General"_qs);
        QVERIFY(!tabs->tabIcon(0).isNull());

        auto *form = tabs->widget(0)->findChild<QFormLayout *>();
        QVERIFY(form);
        QCOMPARE(form->contentsMargins(), QMargins(20, 20, 20, 20));
        auto *label = qobject_cast<QLabel *>(form->labelForField(picker()));
        QVERIFY(label);
        QCOMPARE(label->text(), u"Appearance:"_qs);
        QCOMPARE(picker()->maximumWidth(), 240);

        auto *toggle = m_window->findChild<QCheckBox *>(u"automatic-update-checks"_qs);
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), u"Check for updates automatically"_qs);
        QCOMPARE(toggle->toolTip(), u"Checks silently on launch and daily \u2014 you're only "
                                    u"interrupted when an update actually exists"_qs);
        QCOMPARE(toggle->isChecked(), m_updater->automaticallyChecksForUpdates());
        // QRect::bottom() is top + height - 1, so this asks for a gap of at least 8 pixels below
        // the picker.
        QVERIFY(toggle->y() - picker()->geometry().bottom() >= 8);
    }

    void theNotificationsToggleStartsOnAndIsStored()
    {
        auto *toggle = m_window->findChild<QCheckBox *>(u"desktop-notifications"_qs);
        QVERIFY(toggle);
        QCOMPARE(toggle->text(), u"Show desktop notifications"_qs);
        QVERIFY(toggle->isChecked());
        // A click flips the box and is expected to store false under the setting's key at once.
        toggle->click();
        QVERIFY(!DesktopNotificationSetting::enabled(*m_settings));
        QCOMPARE(m_settings->value(QString::fromLatin1(DesktopNotificationSetting::settingsKey)),
                 QVariant(false));

        // A new window shows what is stored.
        m_window = std::make_unique<SettingsWindow>(*m_updater);
        // The old window was destroyed when it was replaced. The new one is not shown, but
        // findChild still reaches its toggle.
        toggle = m_window->findChild<QCheckBox *>(u"desktop-notifications"_qs);
        QVERIFY(!toggle->isChecked());
        toggle->click();
        QVERIFY(DesktopNotificationSetting::enabled(*m_settings));
    }

    void listsThePreferencesInOrder()
    {
        const QList<AppearancePreference> all = AppearancePreferences::all();
        QCOMPARE(picker()->count(), all.size());
        for (int i = 0; i < all.size(); ++i) {
            QCOMPARE(picker()->itemText(i), AppearancePreferences::label(all.at(i)));
            QCOMPARE(picker()->itemData(i).toString(), AppearancePreferences::rawValue(all.at(i)));
        }
    }

    // A fresh installation shows Dark, and opening the window applies nothing.
    void freshInstallShowsDarkWithoutApplying()
    {
        QCOMPARE(picker()->currentIndex(), indexOf(AppearancePreference::Dark));
        QCOMPARE(windowColour(), AppPalette::light().color(QPalette::Window));
        // No stored value means Dark is only the displayed default, not a written choice.
        QVERIFY(!m_settings->value(AppearancePreferences::settingsKey).isValid());
    }

    void choosingStoresTheRawValueAndApplies()
    {
        FakeColorScheme desktop(DesktopColorScheme::Scheme::Light);
        // Starting from the Windows style shows that choosing System is what switches the style to
        // fusion.
        QApplication::setStyle(QStyleFactory::create(u"Windows"_qs));
        picker()->setCurrentIndex(indexOf(AppearancePreference::System));
        QCOMPARE(m_settings->value(AppearancePreferences::settingsKey).toString(),
                 AppearancePreferences::rawValue(AppearancePreference::System));
        QCOMPARE(QApplication::style()->name(), u"fusion"_qs);

        // Resetting to light makes the dark window colour checked below come only from choosing
        // Dark.
        QApplication::setPalette(AppPalette::light());
        picker()->setCurrentIndex(indexOf(AppearancePreference::Dark));
        QCOMPARE(m_settings->value(AppearancePreferences::settingsKey).toString(),
                 AppearancePreferences::rawValue(AppearancePreference::Dark));
        QCOMPARE(windowColour(), AppPalette::dark().color(QPalette::Window));
    }

    void keysClose_data()
    {
        // Each row runs keysClose against its own freshly shown window from init.
        QTest::addColumn<QKeySequence>("keys");
        QTest::newRow("Escape") << QKeySequence(Qt::Key_Escape);
        QTest::newRow("Ctrl+W") << QKeySequence(Qt::CTRL | Qt::Key_W);
    }
    void keysClose()
    {
        QFETCH(QKeySequence, keys);
        m_window->activateWindow();
        // Key events go to the active window, so the shortcut is only sent once activation is
        // confirmed.
        QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
        QTest::keySequence(m_window.get(), keys);
        // Polls because the close may take effect only after events are processed.
        QTRY_VERIFY(!m_window->isVisible());
    }

    void screenshots()
    {
        const QStringList paths = Screenshots::save(m_window.get(), u"settings-window"_qs);
        // An empty list of paths passes this loop without any check.
        for (const QString &path : paths)
            QVERIFY2(QFile::exists(path), qPrintable(path));
    }
};

// QTEST_MAIN creates the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(tst_SettingsWindow)
#include "tst_SettingsWindow.moc"
