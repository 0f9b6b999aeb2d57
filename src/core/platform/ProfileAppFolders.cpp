/*
 * Builds each base folder by appending a fixed subfolder name to the profile folder; for example,
 * "/p" gives "/p/data".
 */
#include "core/platform/ProfileAppFolders.h"

ProfileAppFolders::ProfileAppFolders(QString profileFolder)
    : m_folder(std::move(profileFolder))
{
}

QString ProfileAppFolders::dataHome() const
{
    return m_folder + u"/data";
}

QString ProfileAppFolders::cacheHome() const
{
    return m_folder + u"/cache";
}

QString ProfileAppFolders::configHome() const
{
    return m_folder + u"/config";
}
