/*
 * Keeps one deliverable's cut in step with its shots file and the render service. It follows the
 * project's file signals, rereads the outline when the shots text changes, and looks up every
 * shot's takes with a small pool of workers ordered around the focused shot. Rolls, refreshes, the
 * gate's price and polls of rendering takes each run as owned coroutines that hold the session
 * through a QPointer and stop once it is gone. Answers are checked against tickets taken from
 * m_tickets when asked, and a new shot list invalidates them all, so a late answer about an old
 * list is dropped. Pins are read lazily from the lock file and dropped when it changes; failures
 * that no coroutine catches end in showFailure, which ends every busy state.
 */
#include "core/session/CutSession.h"

#include <algorithm>
#include <chrono>

#include <QScopeGuard>

#include <qcoro/qcorotimer.h>

#include "core/base/ProjectLayout.h"
#include "core/base/UserFacingError.h"
#include "core/cut/TakeTexts.h"
#include "core/project/LockFile.h"
#include "core/project/ProjectTree.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/DeliverableLifecycle.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/session/ShotRenderBody.h"
#include "core/tasks/OwnedTask.h"

namespace {

// Ticket keys: one for the whole take-loading run and one for the gate's price; refreshes and
// rolls take per-shot keys below.
const QString TakesKey = u"takes"_qs;
const QString GateKey = u"gate"_qs;

// Separate prefixes keep a shot's refresh tickets apart from its roll tickets.
QString shotKey(const QString &shotId)
{
    return u"shot:"_qs + shotId;
}

QString rollKey(const QString &shotId)
{
    return u"roll:"_qs + shotId;
}

bool isRendering(const Take &take)
{
    return take.status == u"rendering";
}

bool anyRendering(const QList<Take> &takes)
{
    return std::any_of(takes.cbegin(), takes.cend(), isRendering);
}

// A take rolled while a lookup was under way may be missing from its answer: rolled takes in
// `current` that `answer` does not know go first.
QList<Take> keepingRolled(QList<Take> answer, const QList<Take> &current,
                          const QSet<QString> &rolled)
{
    // Walking `current` backwards and prepending keeps the kept takes in their old order: current
    // [r2, r1, a], answer [a], rolled {r1, r2} gives [r1, a], then [r2, r1, a].
    for (auto it = current.crbegin(); it != current.crend(); ++it) {
        const bool known = std::any_of(answer.cbegin(), answer.cend(),
                                       [&it](const Take &take) { return take.id == it->id; });
        if (!known && rolled.contains(it->id))
            answer.prepend(*it);
    }
    return answer;
}

} // namespace

CutSession::CutSession(ProjectSession &project, QString deliverable, ServiceClient client,
                       QObject *parent)
    : QObject(parent)
    , m_project(project)
    , m_deliverable(std::move(deliverable))
    , m_client(std::move(client))
{
    const ProjectFiles &files = project.files();
    connect(&files, &ProjectFiles::fileContentsChanged, this, &CutSession::followFile);
    connect(&files, &ProjectFiles::fileAdded, this, &CutSession::followFile);
    connect(&files, &ProjectFiles::fileRemoved, this, &CutSession::followFile);
    connect(&files, &ProjectFiles::filesChanged, this, &CutSession::followAllFiles);
    // Run once here to record the shots text and start the first load of takes.
    followOutline();
}

CutSession::~CutSession() = default;

QString CutSession::shotsPath() const
{
    return m_deliverable + u"/shots.yaml"_qs;
}

QString CutSession::shotsText() const
{
    return m_project.files().index().value(shotsPath()).contents;
}

const CutTimeline &CutSession::timeline()
{
    return m_outline.timeline(shotsText());
}

const QList<CutScene> &CutSession::scenes()
{
    return m_outline.scenes(shotsText());
}

const std::optional<QString> &CutSession::videoModel()
{
    return m_outline.videoModel(shotsText());
}

bool CutSession::isShipped() const
{
    return m_project.isShipped(m_deliverable);
}

// The lock file appears with the first pin and goes with the last.
void CutSession::followFile(const QString &path)
{
    if (path == shotsPath())
        followOutline();
    else if (path == ProjectLayout::lockFile) {
        // Dropping the cache makes the next pins() read the lock file again.
        m_pins.reset();
        emit pinsChanged();
    } else if (path == ProjectLayout::manifestFile)
        emit manifestChanged();
}

// Every file may have changed: the lock file's text among them.
void CutSession::followAllFiles()
{
    m_pins.reset();
    emit pinsChanged();
    followOutline();
}

// A new shot list stales every answer asked about the old one, and its takes are looked up anew.
void CutSession::followOutline()
{
    const QString text = shotsText();
    // A change notice that leaves the shots text as it was restarts nothing.
    if (m_outlineText == text)
        return;
    m_outlineText = text;
    // Invalidated before the new run takes its ticket, so answers of the old run fail isCurrent;
    // rolled takes of the old list are forgotten with it.
    m_tickets.invalidateAll();
    m_rolledTakeIds.clear();
    emit outlineChanged();
    startLoadingTakes();
}

// ---- Takes ---------------------------------------------------------------------------------

const QMap<QString, QString> &CutSession::pins() const
{
    // Read once and cached until a change to the lock file resets it; a missing lock file or a
    // group entry under its path gives no pins.
    if (!m_pins) {
        const auto lock = m_project.files().index().constFind(ProjectLayout::lockFile.toString());
        const bool plain = lock != m_project.files().index().cend() && !lock->isGroup();
        m_pins = plain ? LockFile::pins(lock->contents) : LockPins();
        ++m_lockReads;
    }
    return *m_pins;
}

CutTakes::PinnedCas CutSession::pinnedCas() const
{
    // Captures `this` and reads pins() on each call, so the predicate follows later lock file
    // changes.
    return [this](const QString &inputHash) -> std::optional<QString> {
        const QMap<QString, QString> &all = pins();
        const auto pin = all.constFind(inputHash);
        return pin == all.cend() ? std::nullopt : std::optional(*pin);
    };
}

void CutSession::setTakes(const QString &shotId, const QList<Take> &takes)
{
    // The old list is taken before it is replaced, so reportEndedRenders can see which takes
    // stopped rendering.
    const QList<Take> before = m_takesByShot.value(shotId);
    m_takesByShot.insert(shotId, takes);
    emit shotChanged(shotId);
    reportEndedRenders(shotId, before, takes);
}

std::optional<Take> CutSession::displayTake(const QString &shotId) const
{
    return CutTakes::displayTake(m_takesByShot.value(shotId), pinnedCas());
}

bool CutSession::isPinnedTake(const Take &take) const
{
    return CutTakes::isPinnedTake(take, pinnedCas());
}

ShotDisplayStatus CutSession::cardStatus(const QString &shotId) const
{
    return CutTakes::cardStatus(m_takesByShot.value(shotId), pinnedCas());
}

std::optional<QString> CutSession::message(const QString &shotId) const
{
    const auto found = m_messages.constFind(shotId);
    return found == m_messages.cend() ? std::nullopt : std::optional(*found);
}

void CutSession::setMessage(const QString &shotId, const std::optional<QString> &message)
{
    if (message)
        m_messages.insert(shotId, *message);
    else
        m_messages.remove(shotId);
    emit shotChanged(shotId);
}

// A take that was rendering in `before` and is done in `after` ended just now.
void CutSession::reportEndedRenders(const QString &shotId, const QList<Take> &before,
                                    const QList<Take> &after)
{
    for (const Take &take : after) {
        if (isRendering(take))
            continue;
        const bool wasRendering =
            std::any_of(before.cbegin(), before.cend(), [&take](const Take &earlier) {
                return earlier.id == take.id && isRendering(earlier);
            });
        if (wasRendering)
            reportEndedRender(shotId, take);
    }
}

void CutSession::reportEndedRender(const QString &shotId, const Take &take)
{
    if (take.status == u"succeeded")
        emit takeRendered(shotId, take);
    else
        emit renderFailed(shotId, TakeTexts::failure(take));
}

void CutSession::startLoadingTakes()
{
    m_loading = true;
    // The run's ticket and shot body are taken once; every worker's lookup of this run is checked
    // against them.
    m_lookupRun = m_tickets.take(TakesKey);
    m_lookupShots = currentLookupBody();
    m_runLookupsOut = 0;
    m_pendingLookups.clear();
    for (const CutTimeline::Entry &entry : timeline().entries())
        m_pendingLookups.append(entry.id());
    orderPendingLookups();
    // With no shots, takesLoaded is emitted here at once.
    finishLoadingIfDone();
    // Workers still running from an earlier run count against the limit and pick up the new run's
    // shots, so only the missing ones are started.
    while (m_lookupWorkers < LookupsInFlight && !m_pendingLookups.isEmpty()) {
        ++m_lookupWorkers;
        OwnedTask::start(this, lookUpPending(QPointer(this)), &CutSession::showFailure);
    }
}

// The shot list as the lookups send it, escaped again only when its text changed.
TakeLookupBody CutSession::currentLookupBody() const
{
    const QString text = shotsText();
    // Reusing the stored body when the text matches saves escaping the shot list again for every
    // lookup.
    return text == m_lookupShots.shots() ? m_lookupShots : TakeLookupBody(text);
}

void CutSession::setLookupFocus(const QString &shotId)
{
    if (m_lookupFocus == shotId)
        return;
    m_lookupFocus = shotId;
    orderPendingLookups();
}

// Distance from the focus in playing order; at equal distance the later shot goes first, as
// that is where playback heads.
void CutSession::orderPendingLookups()
{
    if (m_pendingLookups.size() < 2)
        return;
    const QList<CutTimeline::Entry> &entries = timeline().entries();
    QHash<QString, qsizetype> indexOf;
    indexOf.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i)
        indexOf.insert(entries.at(i).id(), i);
    // With no focus, or a focus not in the timeline, the first shot is the focus; a shot not found
    // also counts as index 0.
    const qsizetype focus = m_lookupFocus ? indexOf.value(*m_lookupFocus, 0) : 0;
    const auto rank = [&indexOf, focus](const QString &shotId) {
        const qsizetype index = indexOf.value(shotId, 0);
        // Each distance gives two ranks, the later shot the lower: focus 3 ranks index 3 as 0, 4
        // as 1, 2 as 2, 5 as 3, 1 as 4.
        return 2 * std::abs(index - focus) - (index > focus ? 1 : 0);
    };
    std::stable_sort(m_pendingLookups.begin(), m_pendingLookups.end(),
                     [&rank](const QString &a, const QString &b) { return rank(a) < rank(b); });
}

void CutSession::finishLoadingIfDone()
{
    // Done only when no shot waits and no lookup of the current run is still out.
    if (!m_loading || !m_pendingLookups.isEmpty() || m_runLookupsOut > 0)
        return;
    m_loading = false;
    emit takesLoaded();
}

// One of the `LookupsInFlight` workers: asks about the next waiting shot until none waits. A
// failed lookup keeps that shot's earlier takes; an answer about a shot list that changed
// meanwhile is dropped, and the worker goes on with the new list's shots.
QCoro::Task<void> CutSession::lookUpPending(QPointer<CutSession> cut)
{
    // The guard gives back the worker's slot on every exit, including a co_return after a failed
    // or dropped lookup.
    const auto release = qScopeGuard([cut] {
        if (cut)
            --cut->m_lookupWorkers;
    });
    while (cut && !cut->m_pendingLookups.isEmpty()) {
        const QString id = cut->m_pendingLookups.takeFirst();
        // Taken before the await, so an answer that arrives after a new run started is recognised
        // as stale.
        const AnswerTickets::Ticket ticket = cut->m_lookupRun;
        const SlateboxAPI api = cut->m_client.api();
        ++cut->m_lookupsInFlight;
        ++cut->m_runLookupsOut;
        std::optional<TakeLookup> found;
        // A failed lookup is swallowed: `found` stays empty and the shot keeps the takes it had.
        try {
            found = co_await api.lookupTakes(cut->m_lookupShots, id);
        } catch (const std::exception &) {
        }
        if (!cut)
            co_return;
        --cut->m_lookupsInFlight;
        // A stale lookup is not taken off m_runLookupsOut, which the new run set back to zero.
        if (!cut->m_tickets.isCurrent(ticket))
            continue;
        --cut->m_runLookupsOut;
        if (found) {
            // Takes rolled since the lookup went out are kept in front of the answer.
            cut->setTakes(id, keepingRolled(found->takes, cut->takes(id), cut->m_rolledTakeIds));
            cut->pollIfRendering(id);
        }
        cut->finishLoadingIfDone();
    }
}

void CutSession::refreshShot(const QString &shotId)
{
    clearFailure();
    OwnedTask::start(this, lookUpShot(QPointer(this), shotId, m_tickets.take(shotKey(shotId))),
                     &CutSession::showFailure);
}

QCoro::Task<void> CutSession::lookUpShot(QPointer<CutSession> cut, QString shotId,
                                         AnswerTickets::Ticket ticket)
{
    try {
        const TakeLookup found =
            co_await cut->m_client.api().lookupTakes(cut->currentLookupBody(), shotId);
        if (!cut || !cut->m_tickets.isCurrent(ticket))
            co_return;
        // A successful refresh clears the shot's earlier error, and setTakes emits the change.
        cut->m_messages.remove(shotId);
        cut->setTakes(shotId, keepingRolled(found.takes, cut->takes(shotId), cut->m_rolledTakeIds));
        cut->pollIfRendering(shotId);
    } catch (const std::exception &error) {
        if (cut && cut->m_tickets.isCurrent(ticket))
            cut->setMessage(shotId, UserFacingError::describe(error));
    }
}

// ---- Rolls and pins --------------------------------------------------------------------------

void CutSession::roll(const QString &shotId)
{
    // A second roll of the same shot waits for the first; a shipped deliverable takes no rolls.
    if (isRolling(shotId) || isShipped())
        return;
    clearFailure();
    m_rolling.insert(shotId);
    setMessage(shotId, std::nullopt);
    OwnedTask::start(this, rollShot(QPointer(this), shotId, m_tickets.take(rollKey(shotId))),
                     &CutSession::showFailure);
}

QCoro::Task<void> CutSession::rollShot(QPointer<CutSession> cut, QString shotId,
                                       AnswerTickets::Ticket ticket)
{
    // The body is built from the shots text as it is when the roll starts.
    const RenderBody body =
        ShotRenderBody::make(cut->m_project, cut->m_deliverable, cut->shotsText(), shotId);
    try {
        const Take take = co_await cut->m_client.api().createRender(body);
        if (!cut)
            co_return;
        // The shot stops rolling whatever the ticket says; shotChanged lets its view show that.
        cut->m_rolling.remove(shotId);
        // A take of a shot list that is gone is no candidate for the one there now.
        if (!cut->m_tickets.isCurrent(ticket)) {
            emit cut->shotChanged(shotId);
            co_return;
        }
        // Remembered so that lookups answering without this take still keep it.
        cut->m_rolledTakeIds.insert(take.id);
        emit cut->takeRolled(shotId, take);
        QList<Take> takes = cut->takes(shotId);
        takes.prepend(take);
        cut->setTakes(shotId, takes);
        // A render can end before the service answers the roll.
        if (!isRendering(take))
            cut->reportEndedRender(shotId, take);
        cut->pollIfRendering(shotId);
    } catch (const std::exception &error) {
        if (!cut)
            co_return;
        cut->m_rolling.remove(shotId);
        const QString message = UserFacingError::describe(error);
        cut->setMessage(shotId, message);
        emit cut->renderFailed(shotId, message);
    }
}

void CutSession::pin(const Take &take)
{
    // Only a take with an output can be pinned, and pins of a shipped deliverable do not change.
    if (take.outputCas && !isShipped())
        m_project.pin(take.inputHash, *take.outputCas);
}

void CutSession::unpin(const Take &take)
{
    if (!isShipped())
        m_project.unpin(take.inputHash);
}

void CutSession::pollIfRendering(const QString &shotId)
{
    // At most one poll loop per shot, started only while a take of it renders.
    if (m_polling.contains(shotId) || !anyRendering(takes(shotId)))
        return;
    m_polling.insert(shotId);
    emit shotChanged(shotId);
    OwnedTask::start(this, poll(QPointer(this), shotId), &CutSession::showFailure);
}

// The shot's list as it is now, with the answer in place of the take it is about.
void CutSession::updateTake(const Take &answer)
{
    // Only the first shot holding a changed take is updated; an answer equal to the take changes
    // nothing.
    for (auto it = m_takesByShot.cbegin(); it != m_takesByShot.cend(); ++it) {
        QList<Take> takes = it.value();
        bool changed = false;
        for (Take &current : takes) {
            if (current.id == answer.id && current != answer) {
                current = answer;
                changed = true;
            }
        }
        if (changed) {
            setTakes(it.key(), takes);
            return;
        }
    }
}

// Asks again for every rendering take of the shot every few seconds until none renders; a
// failed request is tried again on the next pass. One loop per shot at a time.
QCoro::Task<void> CutSession::poll(QPointer<CutSession> cut, QString shotId)
{
    while (cut && anyRendering(cut->takes(shotId))) {
        co_await QCoro::sleepFor(std::chrono::seconds(PollSeconds));
        if (!cut)
            co_return;
        // A copy, since updateTake replaces the shot's list while the loop awaits each answer.
        const QList<Take> snapshot = cut->takes(shotId);
        for (const Take &take : snapshot) {
            if (!isRendering(take))
                continue;
            try {
                const Take answer = co_await cut->m_client.api().render(take.id);
                if (!cut)
                    co_return;
                cut->updateTake(answer);
            } catch (const std::exception &) {
                if (!cut)
                    co_return;
            }
        }
    }
    if (cut) {
        // Clearing the flag lets a later pollIfRendering start a new loop for the shot.
        cut->m_polling.remove(shotId);
        emit cut->shotChanged(shotId);
    }
}

// ---- The render gate, the ship and the revision ------------------------------------------

void CutSession::setPricing(bool pricing)
{
    if (m_pricing == pricing)
        return;
    m_pricing = pricing;
    emit pricingChanged(pricing);
}

void CutSession::setShipping(bool shipping)
{
    if (m_shipping == shipping)
        return;
    m_shipping = shipping;
    emit shippingChanged(shipping);
}

void CutSession::priceGate()
{
    if (m_pricing)
        return;
    clearFailure();
    setPricing(true);
    OwnedTask::start(this, price(QPointer(this)), &CutSession::showFailure);
}

// A price of a shot list that changed meanwhile is no price of the cut: it is asked again.
QCoro::Task<void> CutSession::price(QPointer<CutSession> cut)
{
    // The ticket is taken before asking, so a shot list change during the request makes the price
    // stale.
    const AnswerTickets::Ticket ticket = cut->m_tickets.take(GateKey);
    const auto lock = cut->m_project.files().index().constFind(ProjectLayout::lockFile.toString());
    // Without a lock file the price is asked with no lock text.
    const std::optional<QString> lockText = lock == cut->m_project.files().index().cend()
                                                ? std::nullopt
                                                : std::optional(lock->contents);
    std::optional<CutDryRun> gate;
    std::optional<QString> error;
    try {
        gate = co_await cut->m_client.api().cutDryRun(cut->shotsText(), lockText);
    } catch (const std::exception &failure) {
        error = UserFacingError::describe(failure);
    }
    if (!cut)
        co_return;
    if (!cut->m_tickets.isCurrent(ticket)) {
        // Asked again with a fresh ticket; pricing stays on until a current answer arrives.
        OwnedTask::start(cut.data(), price(cut), &CutSession::showFailure);
        co_return;
    }
    cut->setPricing(false);
    emit cut->gatePriced(gate, error);
}

void CutSession::ship(const std::optional<QDate> &airDate)
{
    if (m_shipping)
        return;
    clearFailure();
    setShipping(true);
    OwnedTask::start(this, shipLater(QPointer(this), airDate), &CutSession::showFailure);
}

// The ship runs to its end even when no view shows it any more: the project session owns it.
QCoro::Task<void> CutSession::shipLater(QPointer<CutSession> cut, std::optional<QDate> airDate)
{
    std::optional<QString> error;
    try {
        // Errors of the ship are turned into text and reported through shipFinished, not through
        // showFailure.
        co_await cut->m_project.ship(cut->m_deliverable, airDate);
    } catch (const std::exception &failure) {
        error = UserFacingError::describe(failure);
    }
    if (!cut)
        co_return;
    cut->setShipping(false);
    emit cut->shipFinished(error);
}

bool CutSession::hasCommittedRelease() const
{
    return m_project.deliverables().hasCommittedRelease(deliverableSlug());
}

bool CutSession::hasUnfinishedShip() const
{
    return m_project.deliverables().hasUnfinishedShip(deliverableSlug());
}

std::optional<QDate> CutSession::committedAirDate() const
{
    if (!hasCommittedRelease())
        return std::nullopt;
    // An air day that is not in ISO form gives an invalid QDate rather than none.
    const std::optional<QString> day = m_project.deliverables().unfinishedAirDay(deliverableSlug());
    if (!day)
        return std::nullopt;
    return QDate::fromString(*day, Qt::ISODate);
}

QString CutSession::deliverableSlug() const
{
    // Empty when the deliverable's path yields no slug.
    return ProjectTree::deliverableSlug(m_deliverable).value_or(QString());
}

void CutSession::startRevision()
{
    OwnedTask::start(this, startRevisionLater(QPointer(this)), &CutSession::showFailure);
}

QCoro::Task<void> CutSession::startRevisionLater(QPointer<CutSession> cut)
{
    try {
        // Errors of starting a revision are dropped here.
        co_await cut->m_project.startRevision(cut->m_deliverable);
    } catch (const std::exception &) {
    }
}

// Only what no operation caught comes here, so whatever was under way is over: its busy state
// ends and the error is shown where that operation shows its own.
void CutSession::showFailure(std::exception_ptr error)
{
    // Kept when the exception is not a std::exception.
    QString text = u"Something went wrong."_qs;
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        text = UserFacingError::describe(failure);
    } catch (...) {
    }
    qWarning("A task of the cut failed: %s", qPrintable(text));
    // Each busy operation ends with the error, in the signal it reports through.
    if (m_pricing) {
        setPricing(false);
        emit gatePriced(std::nullopt, text);
    }
    if (m_shipping) {
        setShipping(false);
        emit shipFinished(text);
    }
    // The set is emptied before setMessage emits, so views see every shot as no longer rolling.
    const QSet<QString> rolling = std::exchange(m_rolling, {});
    for (const QString &shotId : rolling)
        setMessage(shotId, text);
    m_failure = text;
    emit failureChanged();
}

// A new operation of the user's puts the last unexpected failure behind it.
void CutSession::clearFailure()
{
    // No signal when there was no failure to clear.
    if (!m_failure)
        return;
    m_failure.reset();
    emit failureChanged();
}
