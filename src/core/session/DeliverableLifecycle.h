#pragma once

#include <memory>
#include <optional>

#include <QDate>
#include <QHash>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

class ProjectFiles;
class ProjectSession;
struct PendingShip;

// A deliverable's way from editable to shipped and back to a revision, and the pins of the lock
// file. The only state is the manifest's and the lock file's text in the session's file index:
// a deliverable is read-only exactly while its manifest entry (in memory) says "shipped".
//
// Like SessionSaver, a cheap handle: its asynchronous operations are static coroutines that take
// a guarded pointer to the session and never the lifecycle, so a temporary lifecycle may start
// them. Failures are ProjectError with the texts
// below, git's GitError, or the service's APIError for the ship record; nothing is undone after a
// failure, and the next ship of that deliverable finishes what the failed one left undone.
class DeliverableLifecycle {
public:
    // The lock text of a project without pins.
    static inline const QString EmptyLock = QStringLiteral("version: 1\npins: {}\n");

    // Edits the manifest and the lock file in `files`; saves and reads the clone through
    // `session`.
    DeliverableLifecycle(ProjectSession &session, ProjectFiles &files)
        : m_session(session)
        , m_files(files)
    {
    }

    // Sets the entry's status (and air day when given) in the manifest held in memory and
    // marks it dirty. Throws "slatebox.yaml is missing", or "slatebox.yaml has no deliverable
    // \"<slug>\"" when the entry is missing or already has exactly that status and air day.
    void setDeliverableStatus(const QString &slug, const QString &status,
                              const std::optional<QString> &airDate);

    // `deliverable` is the deliverable's folder or any path inside it. Marks it shipped, saves
    // with "ship: <slug>", tags the release commit with the next free ship tag, pushes the tag
    // and records the release with the service. Refuses while a save runs, before changing
    // anything. Once started it finishes even when the session goes away meanwhile.
    //
    // After a failed step, shipping the deliverable again (while its manifest entry still says
    // "shipped") resumes at that step: the save, the tag and the record are each done once. An
    // air day given to the retry counts only while the release is not committed yet.
    QCoro::Task<void> ship(QString deliverable, std::optional<QDate> airDate = std::nullopt);
    // A ship of the deliverable failed part of the way and may be finished by shipping it again.
    bool hasUnfinishedShip(const QString &slug) const;
    // That ship already committed its release: shipping again finishes that commit, so the air
    // day it holds (`unfinishedAirDay`) is the release's and no longer changes.
    bool hasCommittedRelease(const QString &slug) const;
    std::optional<QString> unfinishedAirDay(const QString &slug) const;
    // Marks the deliverable "wip" and saves with "revise: <slug>".
    QCoro::Task<void> startRevision(QString deliverable);

    // "ship/<slug>", or the first free "ship/<slug>.<n>" for n = 2, 3, …. Throws the tag
    // listing's GitError. Blocks on the repository.
    static QString nextShipTag(const QString &slug, const QString &root);
    // The day as the user chose it, "yyyy-MM-dd": a day is no instant, so no time zone moves it.
    static QString isoDay(const QDate &date);

    // Creates slatebox.lock (in the Project section) on the first pin; both mark it dirty.
    void pin(const QString &inputHash, const QString &cas);
    // Does nothing without a lock file; otherwise rewrites it canonically, pinned or not.
    void unpin(const QString &inputHash);
    static std::optional<QString> pinnedCas(const ProjectSession &session,
                                            const QString &inputHash);

    // Folder of each character's appearance.yaml, voice.yaml, and each location's
    // appearance.yaml → the file's current text; sent with render requests. When two files
    // map to one folder the one met last in the index wins.
    static QHash<QString, QString> appearanceByRef(const ProjectSession &session);
    static QHash<QString, QString> voiceByRef(const ProjectSession &session);
    static QHash<QString, QString> locationByRef(const ProjectSession &session);

private:
    // The deliverable's slug, or ProjectError "<path> is not a deliverable".
    static QString slugOf(const QString &deliverable);
    // The operations behind `ship` and `startRevision`; the session is used only up to the
    // first suspension.
    static QCoro::Task<void> shipOf(QPointer<ProjectSession> session, QString deliverable,
                                    std::optional<QDate> airDate);
    static QCoro::Task<void> revisionOf(QPointer<ProjectSession> session, QString deliverable);
    // The ship of `slug` that a retry resumes, made anew (with the manifest marked shipped) when
    // there is none to resume.
    std::shared_ptr<PendingShip> startShip(const QString &slug,
                                           const std::optional<QString> &airDay);
    // The failed ship of `slug` that the next ship resumes; none once it was recorded or once
    // the manifest no longer says "shipped" (a revision started, or an edit).
    std::shared_ptr<PendingShip> unfinishedShip(const QString &slug) const;
    // The steps after the ship's save: they use no session, only what `ship` took from it.
    static QCoro::Task<void> tagAndRecord(QString root, std::shared_ptr<PendingShip> pending);
    static QHash<QString, QString> textsByFolder(const ProjectSession &session,
                                                 const QString &prefix, const QString &suffix);

    ProjectSession &m_session;
    ProjectFiles &m_files;
    // Shared with the running ship, which goes on when the session is gone.
    QHash<QString, std::shared_ptr<PendingShip>> m_ships;
};
