/*
 * Maps each folder query to Qt's writable generic location of the matching kind. Nothing is
 * cached, so each call asks QStandardPaths anew.
 */
#include "core/platform/XdgAppFolders.h"

#include <QStandardPaths>

QString XdgAppFolders::dataHome() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
}

QString XdgAppFolders::cacheHome() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
}

QString XdgAppFolders::configHome() const
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}
