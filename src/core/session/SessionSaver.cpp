#include "core/session/SessionSaver.h"

#include <exception>

#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include "core/base/GitError.h"
#include "core/base/ProjectError.h"
#include "core/base/PushRefusedError.h"
#include "core/git/GitClient.h"
#include "core/git/GitThreadPool.h"
#include "core/session/CloneWriter.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectMerge.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryJournal.h"
#include "core/tasks/OffThread.h"
#include "core/tasks/OwnedTask.h"

using namespace Qt::StringLiterals;

namespace {

// The text a save writes for `path`: nothing for a path without a node, a binary file (its
// bytes are written by whoever created it), a group, or a file too large to have been read
// (memory holds none of its text, so writing would cut the real file short).
std::optional<QString> writableText(const ProjectFiles &files, const QString &path)
{
    const auto node = files.index().constFind(path);
    if (node == files.index().cend() || node->isBinary || node->isGroup() || node->isTooLarge())
        return std::nullopt;
    return node->contents;
}

std::optional<QString> failureText(const std::exception_ptr &error)
{
    try {
        std::rethrow_exception(error);
    } catch (const UserFacingError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
        return u"unknown error"_qs;
    }
}

QCoro::Task<SaveResult> commitAndPushLater(const QString &root,
                                           const std::optional<QString> &message)
{
    return OffThread::run(GitThreadPool::instance(), [root, message]() {
        return SessionSaver::commitAndPushAll(root, message);
    });
}

// HEAD's commit id, or a null text for a repository without commits.
QString headOrNull(const QString &root)
{
    try {
        return GitClient::headCommit(root);
    } catch (const GitError &) {
        return QString();
    }
}

} // namespace

SessionSaver::SessionSaver(ProjectSession &session, ProjectFiles &files)
    : QObject(&session)
    , m_session(session)
    , m_files(files)
{
}

void SessionSaver::setIsSaving(bool saving)
{
    if (m_isSaving == saving)
        return;
    m_isSaving = saving;
    emit isSavingChanged();
}

void SessionSaver::save()
{
    if (m_isSaving)
        return;
    OwnedTask::start(this, saveNow(std::nullopt), &SessionSaver::showSaveFailure);
}

void SessionSaver::showSaveFailure(std::exception_ptr error)
{
    const std::optional<QString> failure = failureText(error);
    if (!failure)
        return;
    m_session.appendAssistantMessage(u"Save failed: "_qs + *failure);
    emit saveFailed(*failure);
}

QCoro::Task<void> SessionSaver::saveNow(std::optional<QString> message)
{
    return savedOnly(run(this, std::move(message)));
}

QCoro::Task<QString> SessionSaver::saveNowReturningCommit(std::optional<QString> message)
{
    return committedHead(run(this, std::move(message)));
}

QCoro::Task<void> SessionSaver::savedOnly(QCoro::Task<SaveResult> saving)
{
    co_await std::move(saving);
}

QCoro::Task<QString> SessionSaver::committedHead(QCoro::Task<SaveResult> saving)
{
    const SaveResult result = co_await std::move(saving);
    co_return result.head;
}

QCoro::Task<SaveResult> SessionSaver::run(QPointer<SessionSaver> saver,
                                          std::optional<QString> message)
{
    if (saver->isSaving())
        throw ProjectError(u"A save is already in progress."_qs);
    saver->checkDecisionsTaken();
    saver->setIsSaving(true);
    ProjectFiles &files = saver->m_files;
    const std::optional<QString> clone = saver->m_session.localURL();
    if (!clone) {
        // Without a clone there is nothing to commit: the texts in memory become the baselines.
        files.keepAsBaselines(files.dirtyPaths());
        saver->setIsSaving(false);
        co_return SaveResult();
    }

    // The snapshot: each dirty path with the text this save puts on disk (nothing for a path
    // it has no text for). A path the clone refuses is left out and so stays dirty.
    const QString root = *clone;
    QHash<QString, std::optional<QString>> snapshot;
    const QSet<QString> dirty = files.dirtyPaths();
    for (const QString &path : dirty) {
        const std::optional<QString> text = writableText(files, path);
        if (text) {
            try {
                if (CloneWriter::write(root, path, *text) == CloneWriter::Outcome::Refused)
                    continue;
                // The clone holds the text now: an older journal entry would only be kept
                // aside after a kill during the push.
                saver->m_session.recoveryJournal().fileWritten(path, *text);
            } catch (...) {
                saver->setIsSaving(false);
                throw;
            }
        }
        snapshot.insert(path, text);
    }

    SaveResult result;
    try {
        QCoro::Task<SaveResult> pushing = commitAndPushLater(root, message);
        result = co_await std::move(pushing);
    } catch (...) {
        if (saver)
            saver->setIsSaving(false);
        throw;
    }
    // The saver is a child of its session: both are gone or both are here.
    if (!saver)
        co_return result;

    // Also when only an earlier save's commit went out: the baselines still hold the HEAD
    // from before that commit.
    if (result.pushed || !result.arrived.isEmpty())
        saver->m_files.resetBaselines();
    // A path edited while git worked holds a text this save did not write: it stays dirty.
    QSet<QString> saved;
    for (auto it = snapshot.cbegin(); it != snapshot.cend(); ++it) {
        if (writableText(saver->m_files, it.key()) == it.value())
            saved.insert(it.key());
    }
    saver->m_files.markClean(saved);
    saver->followArrivedFiles(result.arrived, snapshot);
    saver->setIsSaving(false);
    saver->askForDecisions(result.conflicts);
    if (!result.pushFailure.isEmpty())
        throw GitError(result.pushFailure);
    co_return result;
}

void SessionSaver::autosaveToDisk()
{
    const std::optional<QString> &root = m_session.localURL();
    if (!root || m_files.dirtyPaths().isEmpty() || !QFileInfo(*root).isDir())
        return;
    for (const QString &path : m_files.dirtyPaths()) {
        const std::optional<QString> text = writableText(m_files, path);
        if (!text)
            continue;
        try {
            if (CloneWriter::write(*root, path, *text) == CloneWriter::Outcome::Written)
                m_session.recoveryJournal().fileWritten(path, *text);
        } catch (const ProjectError &) {
            // Autosave never reports: the path stays dirty and the next save tries again.
        }
    }
}

SaveResult SessionSaver::commitAndPushAll(const QString &root,
                                          const std::optional<QString> &message)
{
    // One pass: staging, listing and committing share one open repository and index. A merge
    // that stopped for a decision is completed even when the decision kept every file as it
    // was: otherwise the next push would be refused and the same question asked again.
    const GitSavedCommit saved = GitClient::commitEverything(
        [&message](const QSet<QString> &paths) {
            if (message)
                return *message;
            return paths.isEmpty() ? u"merge: origin/main"_s : saveMessage(paths);
        },
        root);
    SaveResult result;
    result.committed = saved.committed;
    // Read before the push, so that it is this save's commit even if HEAD moves meanwhile.
    result.head = saved.head;
    // Without a commit of its own, commits that an earlier failed push left behind go out now,
    // or "saved" would be reported while the service still lacks the work.
    if (result.committed.isEmpty() && !GitClient::hasUnpushedCommits(u"main"_s, root))
        return result;
    pushMergingAsNeeded(root, result);
    return result;
}

void SessionSaver::pushMergingAsNeeded(const QString &root, SaveResult &result)
{
    QHash<QString, qsizetype> arrivedAt;
    for (int round = 1;; ++round) {
        try {
            GitClient::push(MainRefspec, root);
            result.pushed = true;
            return;
        } catch (const PushRefusedError &refused) {
            if (round == MergeRounds) {
                // What earlier rounds merged is in the clone: the session still has to see it.
                if (result.arrived.isEmpty())
                    throw;
                result.pushFailure = refused.message();
                return;
            }
        }
        const GitMergeOutcome merged =
            GitClient::mergeFromOrigin(u"main"_s, ProjectMerge::mergeFile, root);
        for (const GitChangedFile &file : merged.changed) {
            // A later round's text of a file replaces an earlier one's.
            const auto known = arrivedAt.constFind(file.path);
            if (known != arrivedAt.cend()) {
                result.arrived[*known] = file;
            } else {
                arrivedAt.insert(file.path, result.arrived.size());
                result.arrived.append(file);
            }
        }
        result.head = headOrNull(root);
        if (merged.kind == GitMergeOutcome::Kind::Conflicted) {
            result.conflicts = merged.conflicts;
            return;
        }
    }
}

QString SessionSaver::saveMessage(const QSet<QString> &paths)
{
    if (paths.size() == 1) {
        const QString &path = *paths.cbegin();
        return u"save: "_qs + path.section(u'/', -1);
    }
    return u"save: "_qs + QString::number(paths.size()) + u" files"_qs;
}
