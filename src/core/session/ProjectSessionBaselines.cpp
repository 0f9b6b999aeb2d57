// Baselines read off the UI thread: the gutter asks, a worker runs git, the cache tells.

#include "core/session/ProjectSession.h"

#include <exception>

#include "core/git/GitClient.h"
#include "core/git/GitThreadPool.h"
#include "core/tasks/OffThread.h"

namespace {

// The file's text at HEAD; absent for a file new since then or without a repository.
std::optional<QString> headText(const QString &root, const QString &path)
{
    try {
        return GitClient::show(QStringLiteral("HEAD:") + path, root);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

QCoro::Task<std::optional<QString>> readHeadTextLater(QString root, QString path)
{
    return OffThread::run(
        GitThreadPool::instance(),
        [root = std::move(root), path = std::move(path)] { return headText(root, path); });
}

} // namespace

void ProjectSession::requestBaseline(const QString &path)
{
    if (m_baselines.contains(path) || m_baselineReads.value(path, -1) == m_baselineEpoch)
        return;
    QCoro::connect(loadBaseline(path), this, [] {});
}

QCoro::Task<void> ProjectSession::loadBaseline(QString path)
{
    return readBaseline(QPointer<ProjectSession>(this), std::move(path));
}

// Static, holding the session by a guarded pointer: the session may be gone when git is done.
QCoro::Task<void> ProjectSession::readBaseline(QPointer<ProjectSession> session, QString path)
{
    if (session->m_baselines.contains(path))
        co_return;
    if (!session->m_localURL) {
        session->setBaseline(path, session->loadedBaseline(path));
        co_return;
    }
    const int epoch = session->m_baselineEpoch;
    session->m_baselineReads.insert(path, epoch);
    QCoro::Task<std::optional<QString>> reading = readHeadTextLater(*session->m_localURL, path);
    const std::optional<QString> text = co_await std::move(reading);
    if (session)
        session->storeBaselineRead(path, epoch, text);
}

void ProjectSession::storeBaselineRead(const QString &path, int epoch,
                                       const std::optional<QString> &text)
{
    if (m_baselineReads.value(path, -1) == epoch)
        m_baselineReads.remove(path);
    // A read from before a reset knows an older HEAD; whoever asks now starts a new one.
    if (epoch != m_baselineEpoch || m_baselines.contains(path))
        return;
    setBaseline(path, text);
}

std::optional<QString> ProjectSession::loadedBaseline(const QString &path) const
{
    const auto loaded = m_loadedContents.constFind(path);
    if (loaded == m_loadedContents.cend())
        return std::nullopt;
    return *loaded;
}
