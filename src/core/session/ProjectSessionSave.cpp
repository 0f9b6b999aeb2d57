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

SaveResult ProjectSession::commitAndPushAll(const QString &root,
                                            const std::optional<QString> &message)
{
    return SessionSaver::commitAndPushAll(root, message);
}

QString ProjectSession::saveMessage(const QSet<QString> &paths)
{
    return SessionSaver::saveMessage(paths);
}

void ProjectSession::autosaveToDisk()
{
    m_saver->autosaveToDisk();
}
