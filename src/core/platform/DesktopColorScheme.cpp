#include "core/platform/DesktopColorScheme.h"

#include <QCoreApplication>
#include <QPointer>

#include "core/platform/PortalColorScheme.h"

namespace {

QPointer<DesktopColorScheme> &replacement()
{
    static QPointer<DesktopColorScheme> scheme;
    return scheme;
}

} // namespace

DesktopColorScheme &DesktopColorScheme::shared()
{
    if (replacement())
        return *replacement();
    // Made on first use, so a process that never follows the desktop never asks the portal.
    static auto *portal = new PortalColorScheme(QCoreApplication::instance());
    return *portal;
}

void DesktopColorScheme::setShared(DesktopColorScheme *scheme)
{
    replacement() = scheme;
}
