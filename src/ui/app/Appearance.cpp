/*
 * Applies the application's look: it always switches to the Fusion style, then sets a light or
 * dark palette. For System it also keeps one connection from the desktop's scheme-changed signal
 * to applyDesktopScheme, so later desktop changes repaint the palette; apply cuts any earlier
 * connection first, so repeated calls never stack followers and Light or Dark stop following the
 * desktop.
 */
#include "ui/app/Appearance.h"

#include <QApplication>
#include <QStyle>
#include <QStyleFactory>

#include "core/platform/DesktopColorScheme.h"
#include "core/platform/SettingsStore.h"
#include "ui/widgets/AppPalette.h"

namespace {

// The connection that keeps a System appearance in step with the desktop; cut when the user
// picks Light or Dark.
QMetaObject::Connection &desktopFollower()
{
    // A function-local static holds the one follower connection for the whole process.
    static QMetaObject::Connection connection;
    return connection;
}

void applyDesktopScheme()
{
    const bool dark = DesktopColorScheme::shared().current() == DesktopColorScheme::Scheme::Dark;
    QApplication::setPalette(dark ? AppPalette::dark() : AppPalette::light());
}

void useFusion()
{
    // The style is only recreated when it is not already Fusion, whose style name is lowercase.
    if (QApplication::style()->name() != u"fusion")
        QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

} // namespace

namespace Appearance {

void apply(AppearancePreference preference)
{
    useFusion();
    // Disconnecting a default, never-connected connection is harmless, so the first call needs no
    // check.
    QObject::disconnect(desktopFollower());
    switch (preference) {
    case AppearancePreference::System:
        applyDesktopScheme();
        desktopFollower() = QObject::connect(
            &DesktopColorScheme::shared(), &DesktopColorScheme::changed, qApp, &applyDesktopScheme);
        break;
    case AppearancePreference::Light:
        QApplication::setPalette(AppPalette::light());
        break;
    case AppearancePreference::Dark:
        QApplication::setPalette(AppPalette::dark());
        break;
    }
}

void applyStored()
{
    apply(AppearancePreferences::stored(*SettingsStore::current()));
}

} // namespace Appearance
