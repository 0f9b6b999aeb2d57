#pragma once

#include <exception>
#include <optional>

#include <QDate>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include "core/base/Take.h"
#include "core/cut/CutTakes.h"
#include "core/cut/CutTimeline.h"
#include "core/cut/ShotDisplayStatus.h"
#include "core/cut/ShotsOutlineCache.h"
#include "core/service/CutDryRun.h"
#include "core/service/ServiceClient.h"
#include "core/service/TakeLookupBody.h"
#include "core/session/AnswerTickets.h"

class ProjectSession;
class SlateboxAPI;

// The cut of one open deliverable, apart from how it is shown: its shot list, one list of takes
// per shot that every view reads, and what is done with them — take lookups, rolls and the
// polling of rendering takes, pins, the render gate's price, the ship and the revision after it.
//
// Every lookup, roll and price takes a ticket; an answer whose ticket went stale (a newer
// request for the same thing, or a shot list that changed since it was asked) is dropped. A poll
// answer updates its take wherever that take still is. The service client is asked for its
// configuration at each call (or run of lookups), so a sign-in change is seen.
class CutSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutSession)

public:
    static constexpr int PollSeconds = 3;
    // Take lookups out at once in a run over the whole cut: a long cut fills in about that many
    // times faster than one by one, and the service is never asked about every shot at once.
    static constexpr int LookupsInFlight = 6;

    CutSession(ProjectSession &project, QString deliverable, ServiceClient client,
               QObject *parent = nullptr);
    ~CutSession() override;

    ProjectSession &project() const { return m_project; }
    const QString &deliverable() const { return m_deliverable; }
    QString shotsPath() const;
    QString shotsText() const;
    const CutTimeline &timeline();
    const QList<CutScene> &scenes();
    const std::optional<QString> &videoModel();
    // The deliverable's manifest entry (as edited) says it shipped: nothing renders or pins.
    bool isShipped() const;

    // ---- Takes
    const QHash<QString, QList<Take>> &takesByShot() const { return m_takesByShot; }
    QList<Take> takes(const QString &shotId) const { return m_takesByShot.value(shotId); }
    // Replaces the takes of one shot, as an answer of the service does.
    void setTakes(const QString &shotId, const QList<Take> &takes);
    std::optional<Take> displayTake(const QString &shotId) const;
    bool isPinnedTake(const Take &take) const;
    ShotDisplayStatus cardStatus(const QString &shotId) const;
    // The lock file's pins. Every card and every tick asks after them: the text is read once
    // per change of it, and `lockReads` counts those reads.
    const QMap<QString, QString> &pins() const;
    int lockReads() const { return m_lockReads; }
    // A run of lookups over every shot of the current outline is under way.
    bool isLoadingTakes() const { return m_loading; }
    // Looks the shot's takes up again; takes rolled meanwhile are kept.
    void refreshShot(const QString &shotId);
    // The shots whose lookups are still waiting go nearest this one first, later shots before
    // earlier ones at the same distance; without a focus, nearest the first shot.
    void setLookupFocus(const QString &shotId);
    // Lookups of the runs over the cut that went out and are not answered yet.
    int lookupsInFlight() const { return m_lookupsInFlight; }

    // ---- Rolls and pins
    bool isRolling(const QString &shotId) const { return m_rolling.contains(shotId); }
    bool isPolling(const QString &shotId) const { return m_polling.contains(shotId); }
    // Why the last lookup or roll of the shot failed; none after one that worked.
    std::optional<QString> message(const QString &shotId) const;
    // Renders a new proxy take of the shot, then asks after it until it is done.
    void roll(const QString &shotId);
    void pin(const Take &take);
    void unpin(const Take &take);

    // ---- The render gate, the ship and the revision
    bool isPricing() const { return m_pricing; }
    // Prices a render of the cut; `gatePriced` brings the price or the error.
    void priceGate();
    bool isShipping() const { return m_shipping; }
    // Saves, tags and records the deliverable as a release; `shipFinished` says how it went.
    void ship(const std::optional<QDate> &airDate);
    // A failed ship already committed the release: shipping again finishes it with the air
    // date it was committed with (`committedAirDate`), whatever date is asked for.
    bool hasCommittedRelease() const;
    // A ship failed part of the way; shipping again finishes it.
    bool hasUnfinishedShip() const;
    std::optional<QDate> committedAirDate() const;
    // A failed start leaves the deliverable shipped; nothing else is said.
    void startRevision();

    // Where a task's unexpected failure goes: the cut's message, shown by its views.
    void showFailure(std::exception_ptr error);
    const std::optional<QString> &failure() const { return m_failure; }

signals:
    // The shot list's text changed.
    void outlineChanged();
    // The lock file changed: pins, so statuses and display takes, may have.
    void pinsChanged();
    // The manifest changed: whether the deliverable shipped, and its air date, may have.
    void manifestChanged();
    // The takes, the roll, the polling or the message of one shot changed.
    void shotChanged(const QString &shotId);
    // Every lookup of the current outline is done.
    void takesLoaded();
    void pricingChanged(bool pricing);
    void gatePriced(const std::optional<CutDryRun> &gate, const std::optional<QString> &error);
    void shippingChanged(bool shipping);
    void shipFinished(const std::optional<QString> &error);
    void failureChanged();
    // A roll brought a new take of the shot; it goes first in the shot's list.
    void takeRolled(const QString &shotId, const Take &take);
    // Once per take whose render ends while the cut is open, for whoever tells the user.
    void takeRendered(const QString &shotId, const Take &take);
    void renderFailed(const QString &shotId, const QString &message);

private:
    void followFile(const QString &path);
    void followOutline();
    void followAllFiles();
    void startLoadingTakes();
    TakeLookupBody currentLookupBody() const;
    CutTakes::PinnedCas pinnedCas() const;
    void setMessage(const QString &shotId, const std::optional<QString> &message);
    void setPricing(bool pricing);
    void setShipping(bool shipping);
    QString deliverableSlug() const;
    void clearFailure();
    void reportEndedRenders(const QString &shotId, const QList<Take> &before,
                            const QList<Take> &after);
    void reportEndedRender(const QString &shotId, const Take &take);
    void pollIfRendering(const QString &shotId);
    void updateTake(const Take &answer);
    void orderPendingLookups();
    void finishLoadingIfDone();
    static QCoro::Task<void> lookUpPending(QPointer<CutSession> cut);
    static QCoro::Task<void> lookUpShot(QPointer<CutSession> cut, QString shotId,
                                        AnswerTickets::Ticket ticket);
    static QCoro::Task<void> rollShot(QPointer<CutSession> cut, QString shotId,
                                      AnswerTickets::Ticket ticket);
    static QCoro::Task<void> poll(QPointer<CutSession> cut, QString shotId);
    static QCoro::Task<void> price(QPointer<CutSession> cut);
    static QCoro::Task<void> shipLater(QPointer<CutSession> cut, std::optional<QDate> airDate);
    static QCoro::Task<void> startRevisionLater(QPointer<CutSession> cut);

    ProjectSession &m_project;
    QString m_deliverable;
    ServiceClient m_client;
    ShotsOutlineCache m_outline;
    std::optional<QString> m_outlineText;
    AnswerTickets m_tickets;
    QHash<QString, QList<Take>> m_takesByShot;
    QHash<QString, QString> m_messages;
    QSet<QString> m_rolling;
    // The takes rolled under the current shot list, kept when a lookup's answer misses them.
    QSet<QString> m_rolledTakeIds;
    QSet<QString> m_polling;
    bool m_loading = false;
    // The run of lookups over the cut: the shots still to ask, in the order they go out, the
    // shot list they are asked about, and how many of them are out. Its workers outlive a run
    // and go on with the next one, so at most `LookupsInFlight` lookups are ever out.
    QStringList m_pendingLookups;
    TakeLookupBody m_lookupShots;
    std::optional<QString> m_lookupFocus;
    AnswerTickets::Ticket m_lookupRun;
    int m_lookupWorkers = 0;
    int m_lookupsInFlight = 0;
    int m_runLookupsOut = 0;
    bool m_pricing = false;
    bool m_shipping = false;
    std::optional<QString> m_failure;
    // The pins of the lock text as last read; none until they are asked for after a change.
    mutable std::optional<QMap<QString, QString>> m_pins;
    mutable int m_lockReads = 0;
};
