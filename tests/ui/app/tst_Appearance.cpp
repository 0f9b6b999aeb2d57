/*
 * Checks that Appearance applies the Fusion style and either the light or the dark AppPalette to
 * the whole application. The Window colour of QApplication's palette is compared against the
 * colour each palette defines. FakeColorScheme sets what the desktop reports, either at the start
 * of a test or part-way through it. Every test gets a new in-memory settings store, so a stored
 * preference from one test does not reach the next. The palette is set to the opposite of the
 * expected one before each apply, so a call that changed nothing would fail.
 */
#include <QApplication>
#include <QStyle>
#include <QTest>

#include "core/app/AppearancePreference.h"
#include "core/platform/MemorySettingsStore.h"
#include "ui/app/Appearance.h"
#include "ui/support/FakeColorScheme.h"
#include "ui/widgets/AppPalette.h"

using Scheme = DesktopColorScheme::Scheme;

namespace {

// The colour the application is painting windows with right now.
QColor windowColour()
{
    return QApplication::palette().color(QPalette::Window);
}

// The light palette's window colour, which the application palette is compared against.
QColor lightWindow()
{
    return AppPalette::light().color(QPalette::Window);
}

QColor darkWindow()
{
    return AppPalette::dark().color(QPalette::Window);
}

} // namespace

class tst_Appearance : public QObject {
    Q_OBJECT

private slots:
    void init() { SettingsStore::setCurrent(std::make_shared<MemorySettingsStore>()); }
    void cleanup() { SettingsStore::setCurrent(nullptr); }

    void appliesEachPreferenceWithFusion_data()
    {
        // Each row pairs a preference with what the desktop reports. A fixed Light or Dark ignores
        // the desktop. System follows it, and a desktop with no preference gives light.
        QTest::addColumn<AppearancePreference>("preference");
        QTest::addColumn<Scheme>("desktop");
        QTest::addColumn<bool>("dark");
        QTest::newRow("light on a dark desktop")
            << AppearancePreference::Light << Scheme::Dark << false;
        QTest::newRow("dark on a light desktop")
            << AppearancePreference::Dark << Scheme::Light << true;
        QTest::newRow("system, desktop dark")
            << AppearancePreference::System << Scheme::Dark << true;
        QTest::newRow("system, desktop light")
            << AppearancePreference::System << Scheme::Light << false;
        QTest::newRow("system, no preference")
            << AppearancePreference::System << Scheme::NoPreference << false;
    }
    void appliesEachPreferenceWithFusion()
    {
        QFETCH(AppearancePreference, preference);
        QFETCH(Scheme, desktop);
        QFETCH(bool, dark);
        // Held for the whole test, so the desktop scheme it sets stays in force while apply runs.
        FakeColorScheme scheme(desktop);
        // Start from the opposite palette so a no-op cannot pass.
        QApplication::setPalette(dark ? AppPalette::light() : AppPalette::dark());

        Appearance::apply(preference);

        QCOMPARE(QApplication::style()->name(), u"fusion"_qs);
        QCOMPARE(windowColour(), dark ? darkWindow() : lightWindow());
    }

    // The stored text decides, matched exactly: anything but the three raw values reads as Dark,
    // even on a light desktop.
    void storedTextDecides_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("dark");
        // With no stored value the result is dark, even though this test's desktop is light.
        QTest::newRow("missing") << QVariant() << true;
        // Capital "Light" is not one of the accepted values, so it gives dark too.
        QTest::newRow("Light with a capital") << QVariant(u"Light"_qs) << true;
        QTest::newRow("empty") << QVariant(QString()) << true;
        QTest::newRow("light") << QVariant(u"light"_qs) << false;
        QTest::newRow("system on a light desktop") << QVariant(u"system"_qs) << false;
        QTest::newRow("dark") << QVariant(u"dark"_qs) << true;
    }
    void storedTextDecides()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, dark);
        FakeColorScheme scheme(Scheme::Light);
        // The missing row writes nothing, so the key is truly absent rather than stored as an
        // empty value.
        if (stored.isValid())
            SettingsStore::current()->setValue(AppearancePreferences::settingsKey, stored);
        QApplication::setPalette(dark ? AppPalette::light() : AppPalette::dark());

        Appearance::applyStored();

        QCOMPARE(windowColour(), dark ? darkWindow() : lightWindow());
    }

    void desktopChangeRecoloursOnlyUnderSystem()
    {
        FakeColorScheme scheme(Scheme::Light);
        Appearance::apply(AppearancePreference::System);
        // Under System, each change of the desktop scheme recolours the palette at once, with no
        // further apply call.
        scheme.setScheme(Scheme::Dark);
        QCOMPARE(windowColour(), darkWindow());
        scheme.setScheme(Scheme::Light);
        QCOMPARE(windowColour(), lightWindow());

        // Picking a fixed appearance stops following the desktop.
        Appearance::apply(AppearancePreference::Dark);
        // Dark and then light are both sent, so whichever way a follower would react, the palette
        // has to stay dark.
        scheme.setScheme(Scheme::Dark);
        scheme.setScheme(Scheme::Light);
        QCOMPARE(windowColour(), darkWindow());
        Appearance::apply(AppearancePreference::Light);
        // Light likewise ignores the desktop turning dark.
        scheme.setScheme(Scheme::Dark);
        QCOMPARE(windowColour(), lightWindow());
    }
};

QTEST_MAIN(tst_Appearance)
#include "tst_Appearance.moc"
