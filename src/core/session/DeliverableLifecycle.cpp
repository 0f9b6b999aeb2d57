/*
 * Keeps a deliverable's status in the manifest, its ships, its revisions and the lock file's pins,
 * all as edits to the session's project files that are marked dirty for the next save. A ship goes
 * in order: startShip marks the manifest entry shipped and makes or reuses the `PendingShip` kept
 * per slug, the session saves and its commit is kept, then tagAndRecord creates and pushes a git
 * tag on the git thread pool and records the ship with the service. Each step sets its own flag on
 * the `PendingShip`, so shipping again after a failure goes on from the first step not done, as
 * long as the manifest still says shipped. A revision sets the status back to wip and drops the
 * pending ship.
 */
#include "core/session/DeliverableLifecycle.h"

#include <memory>
#include <utility>

#include <QStringList>

#include "core/base/ProjectError.h"
#include "core/base/ProjectLayout.h"
#include "core/git/GitClient.h"
#include "core/git/GitThreadPool.h"
#include "core/project/LockFile.h"
#include "core/project/ProjectTree.h"
#include "core/project/ShowYaml.h"
#include "core/service/ShipBody.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/PendingShip.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionSaver.h"
#include "core/tasks/OffThread.h"

namespace {

const QString manifestPath = ProjectLayout::manifestFile.toString();
const QString lockPath = ProjectLayout::lockFile.toString();

// Creates the next free ship tag of `slug` at `commit`; returns the tag.
QCoro::Task<QString> createTagLater(const QString &root, const QString &slug, const QString &commit)
{
    // The free tag is chosen and created in the same pool task, so the returned name is the tag
    // that was made.
    return OffThread::run(GitThreadPool::instance(), [root, slug, commit]() {
        const QString tag = DeliverableLifecycle::nextShipTag(slug, root);
        GitClient::createTagAt(tag, commit, root);
        return tag;
    });
}

QCoro::Task<void> pushTagLater(const QString &root, const QString &tag)
{
    // Only the tag's ref is pushed, as `refs/tags/<tag>`; no branch goes with it.
    return OffThread::run(GitThreadPool::instance(),
                          [root, tag]() { GitClient::push(u"refs/tags/"_qs + tag, root); });
}

// Whatever way the ship ends, the next one may start.
class ShipRunning {
public:
    // The flag stays set for as long as this object lives, including when an awaited step throws.
    // startShip refuses to resume a ship only while it is set.
    explicit ShipRunning(std::shared_ptr<PendingShip> pending)
        : m_pending(std::move(pending))
    {
        m_pending->running = true;
    }
    ~ShipRunning() { m_pending->running = false; }
    Q_DISABLE_COPY_MOVE(ShipRunning)

private:
    std::shared_ptr<PendingShip> m_pending;
};

// The current text of a plain file of the session, if it has one.
std::optional<QString> textOf(const ProjectSession &session, const QString &path)
{
    // A missing path and a group node both give none. A file with empty contents gives an empty
    // string, not none.
    const auto node = session.files().index().constFind(path);
    if (node == session.files().index().cend() || node->isGroup())
        return std::nullopt;
    return node->contents;
}

} // namespace

void DeliverableLifecycle::setDeliverableStatus(const QString &slug, const QString &status,
                                                const std::optional<QString> &airDate)
{
    const auto manifest = m_files.index().constFind(manifestPath);
    if (manifest == m_files.index().cend())
        throw ProjectError(u"slatebox.yaml is missing"_qs);
    const QString text = manifest->contents;
    // The text coming back unchanged is taken to mean the manifest has no entry for the slug.
    const QString changed = ShowYaml::settingDeliverableStatus(text, slug, status, airDate);
    if (changed == text)
        throw ProjectError(u"slatebox.yaml has no deliverable \""_qs + slug + u'"');
    m_files.setFileContents(manifestPath, changed);
    m_files.markDirty(manifestPath);
}

QString DeliverableLifecycle::slugOf(const QString &deliverable)
{
    const std::optional<QString> slug = ProjectTree::deliverableSlug(deliverable);
    if (!slug)
        throw ProjectError(deliverable + u" is not a deliverable"_qs);
    return *slug;
}

QCoro::Task<void> DeliverableLifecycle::ship(QString deliverable, std::optional<QDate> airDate)
{
    // The work runs in shipOf with a guarded pointer; after its awaits it uses only values it has
    // already copied.
    return shipOf(&m_session, std::move(deliverable), airDate);
}

bool DeliverableLifecycle::hasUnfinishedShip(const QString &slug) const
{
    return unfinishedShip(slug) != nullptr;
}

bool DeliverableLifecycle::hasCommittedRelease(const QString &slug) const
{
    const std::shared_ptr<PendingShip> pending = unfinishedShip(slug);
    return pending && pending->saved;
}

std::optional<QString> DeliverableLifecycle::unfinishedAirDay(const QString &slug) const
{
    const std::shared_ptr<PendingShip> pending = unfinishedShip(slug);
    return pending ? pending->body.airDate : std::nullopt;
}

std::shared_ptr<PendingShip> DeliverableLifecycle::unfinishedShip(const QString &slug) const
{
    const std::shared_ptr<PendingShip> pending = m_ships.value(slug);
    // A recorded ship is finished. One whose entry no longer says shipped, for example because the
    // manifest was edited, is treated as absent, so the next ship starts afresh.
    if (!pending || pending->recorded)
        return nullptr;
    const std::optional<ShowManifest::Entry> entry = m_session.manifestEntry(slug);
    if (!entry || entry->status.value_or(QString()) != u"shipped"_qs)
        return nullptr;
    return pending;
}

std::shared_ptr<PendingShip> DeliverableLifecycle::startShip(const QString &slug,
                                                             const std::optional<QString> &airDay)
{
    std::shared_ptr<PendingShip> pending = unfinishedShip(slug);
    if (!pending) {
        // The status is set before the `PendingShip` is made. If the manifest or the entry is
        // missing, this throws and nothing is stored for the slug.
        setDeliverableStatus(slug, u"shipped"_qs, airDay);
        pending = std::make_shared<PendingShip>();
        pending->body.airDate = airDay;
        m_ships.insert(slug, pending);
        return pending;
    }
    if (pending->running)
        throw ProjectError(u"This deliverable is already being shipped."_qs);
    // Not committed yet: the day chosen for the retry is the release's day.
    if (!pending->saved && airDay && airDay != pending->body.airDate) {
        const QString text = m_files.index().value(manifestPath).contents;
        m_files.setFileContents(
            manifestPath, ShowYaml::settingDeliverableStatus(text, slug, u"shipped"_qs, airDay));
        m_files.markDirty(manifestPath);
        pending->body.airDate = airDay;
    }
    return pending;
}

QCoro::Task<void> DeliverableLifecycle::shipOf(QPointer<ProjectSession> session,
                                               QString deliverable, std::optional<QDate> airDate)
{
    // Each check here throws before the manifest is touched.
    const QString slug = slugOf(deliverable);
    if (!session->localURL())
        throw ProjectError(u"Shipping needs a local clone."_qs);
    // The save below would refuse too, but only after the deliverable turned read-only.
    if (session->saver().isSaving())
        throw ProjectError(u"A save is already in progress."_qs);
    std::optional<QString> airDay;
    if (airDate)
        airDay = isoDay(*airDate);
    const std::shared_ptr<PendingShip> pending = session->deliverables().startShip(slug, airDay);
    // This guard lives in the coroutine frame, so the ship counts as running across every await
    // below.
    const ShipRunning running(pending);

    // Everything the later steps need is taken now, while the session exists: the window may
    // close while git or the service works, and the release is still tagged and recorded. The
    // texts are the ones this ship's save commits; once a save committed them they stay.
    const QString root = *session->localURL();
    // On a resume after the save, the body keeps the commit and texts of the first save.
    if (!pending->saved) {
        ShipBody &body = pending->body;
        body.org = session->org();
        body.slug = session->slug();
        body.deliverable = slug;
        body.shots = textOf(*session, ProjectLayout::shotsPath(slug));
        body.lock = textOf(*session, lockPath);
        // The commit of the ship's own save, not HEAD: another save may have moved HEAD since.
        QCoro::Task<QString> saving = session->saver().saveNowReturningCommit(u"ship: "_qs + slug);
        body.commit = co_await std::move(saving);
        // `saved` is set only once the commit is back. If the save throws, the retry reads the
        // texts again and saves again.
        pending->saved = true;
    }
    co_await tagAndRecord(root, pending);
}

QCoro::Task<void> DeliverableLifecycle::tagAndRecord(QString root,
                                                     std::shared_ptr<PendingShip> pending)
{
    ShipBody &body = pending->body;
    // A tag that was created stays the release's tag, pushed or not.
    if (body.tag.isEmpty()) {
        QCoro::Task<QString> tagging = createTagLater(root, body.deliverable, body.commit);
        body.tag = co_await std::move(tagging);
    }
    if (!pending->tagPushed) {
        QCoro::Task<void> pushing = pushTagLater(root, body.tag);
        co_await std::move(pushing);
        // The push has its own flag, so a failed push leaves the created tag for the retry to
        // push.
        pending->tagPushed = true;
    }
    // The API is taken at record time, so a sign-in made between attempts is the one used.
    const SlateboxAPI api = SlateboxAPI::current();
    co_await api.createShip(body);
    // Set last; from here unfinishedShip no longer returns this ship.
    pending->recorded = true;
}

QCoro::Task<void> DeliverableLifecycle::startRevision(QString deliverable)
{
    return revisionOf(&m_session, std::move(deliverable));
}

QCoro::Task<void> DeliverableLifecycle::revisionOf(QPointer<ProjectSession> session,
                                                   QString deliverable)
{
    const QString slug = slugOf(deliverable);
    // This throws when the entry is missing, before the pending ship is dropped.
    session->deliverables().setDeliverableStatus(slug, u"wip"_qs, std::nullopt);
    // What a failed ship left undone stays undone: the revision's next ship is a release of its
    // own.
    session->deliverables().m_ships.remove(slug);
    // The save commits the wip status.
    co_await session->saver().saveNow(u"revise: "_qs + slug);
}

QString DeliverableLifecycle::nextShipTag(const QString &slug, const QString &root)
{
    // For example, with `ship/hero` and `ship/hero.2` taken, the result is `ship/hero.3`. The
    // first tag has no suffix and the second one is `.2`.
    const QString base = u"ship/"_qs + slug;
    // The glob also matches longer slugs that share the prefix; only exact names count as taken.
    const QStringList taken = GitClient::tags(base + u'*', root);
    if (!taken.contains(base))
        return base;
    for (qint64 n = 2;; ++n) {
        const QString candidate = base + u'.' + QString::number(n);
        if (!taken.contains(candidate))
            return candidate;
    }
}

QString DeliverableLifecycle::isoDay(const QDate &date)
{
    return date.toString(u"yyyy-MM-dd"_qs);
}

void DeliverableLifecycle::pin(const QString &inputHash, const QString &cas)
{
    const std::optional<QString> current = textOf(m_session, lockPath);
    // With no lock file yet, the pin is set into `EmptyLock`.
    const QString text = LockFile::settingPin(current.value_or(EmptyLock), inputHash, cas);
    // A new lock file goes into both the file index and the sidebar; an existing one only gets new
    // contents.
    if (m_files.index().contains(lockPath)) {
        m_files.setFileContents(lockPath, text);
    } else {
        const ProjectFile lock(lockPath, lockPath, text);
        m_files.insertFile(lock);
        m_session.insertIntoSidebar(lock);
    }
    m_files.markDirty(lockPath);
}

void DeliverableLifecycle::unpin(const QString &inputHash)
{
    const std::optional<QString> current = textOf(m_session, lockPath);
    // With no lock file there is nothing to unpin, and nothing is marked dirty.
    if (!current)
        return;
    m_files.setFileContents(lockPath, LockFile::removingPin(*current, inputHash));
    m_files.markDirty(lockPath);
}

std::optional<QString> DeliverableLifecycle::pinnedCas(const ProjectSession &session,
                                                       const QString &inputHash)
{
    const std::optional<QString> current = textOf(session, lockPath);
    if (!current)
        return std::nullopt;
    // The lock text is parsed on every call; no parse is kept here.
    const LockPins pins = LockFile::pins(*current);
    const auto pin = pins.constFind(inputHash);
    if (pin == pins.cend())
        return std::nullopt;
    return *pin;
}

QHash<QString, QString> DeliverableLifecycle::appearanceByRef(const ProjectSession &session)
{
    return textsByFolder(session, u"characters/"_qs, u"/appearance.yaml"_qs);
}

QHash<QString, QString> DeliverableLifecycle::voiceByRef(const ProjectSession &session)
{
    return textsByFolder(session, u"characters/"_qs, u"/voice.yaml"_qs);
}

QHash<QString, QString> DeliverableLifecycle::locationByRef(const ProjectSession &session)
{
    return textsByFolder(session, u"locations/"_qs, u"/appearance.yaml"_qs);
}

QHash<QString, QString> DeliverableLifecycle::textsByFolder(const ProjectSession &session,
                                                            const QString &prefix,
                                                            const QString &suffix)
{
    QHash<QString, QString> texts;
    const FileIndex &files = session.files().index();
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString &path = it.key();
        // Binary files and groups are skipped. A path must match both the prefix and the suffix,
        // at any depth.
        if (it->isBinary || it->isGroup() || !path.startsWith(prefix) || !path.endsWith(suffix))
            continue;
        // The key is the path without its file name, e.g. `characters/hero/voice.yaml` gives
        // `characters/hero`.
        texts.insert(path.section(u'/', 0, -2), it->contents);
    }
    return texts;
}
