/*
 * Save entry points of the session, each passed unchanged to the saver held in m_saver.
 */
#include "core/session/ProjectSession.h"
#include "core/session/SessionSaver.h"

void ProjectSession::save()
{
    m_saver->save();
}

QCoro::Task<void> ProjectSession::saveNow(std::optional<QString> message)
{
    return m_saver->saveNow(std::move(message));
}

void ProjectSession::autosaveToDisk()
{
    m_saver->autosaveToDisk();
}
