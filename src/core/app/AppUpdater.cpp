#include "core/app/AppUpdater.h"

#include <chrono>
#include <exception>
#include <optional>

#include <QTimer>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/platform/SettingsStore.h"
#include "core/service/SlateboxAPI.h"

using namespace std::chrono_literals;

namespace {

const QString platform = u"linux"_qs;

// How one look at the feed ended: an update, none, or the failure's message.
struct CheckOutcome {
    std::optional<AppUpdate> update;
    std::optional<QString> failure;
};

// Never throws: the outcome carries the failure, so nothing escapes the task nobody awaits.
// (The awaited value goes into a local first: GCC 12 mishandles co_await inside a braced
// initialiser.)
QCoro::Task<CheckOutcome> fetchUpdate(QString currentVersion)
{
    CheckOutcome outcome;
    try {
        outcome.update = co_await SlateboxAPI::current().appUpdate(platform, currentVersion);
    } catch (const UserFacingError &error) {
        outcome.failure = error.message();
    } catch (const std::exception &error) {
        outcome.failure = QString::fromUtf8(error.what());
    }
    co_return outcome;
}

} // namespace

AppUpdater::AppUpdater(bool start, QString currentVersion, QObject *parent)
    : QObject(parent)
    , m_started(start)
    , m_currentVersion(std::move(currentVersion))
{
    if (!m_started)
        return;
    m_dailyTimer = new QTimer(this);
    m_dailyTimer->setInterval(24h);
    connect(m_dailyTimer, &QTimer::timeout, this, &AppUpdater::checkInBackground);
    if (automaticallyChecksForUpdates()) {
        m_dailyTimer->start();
        checkInBackground();
    }
}

bool AppUpdater::canCheckForUpdates() const
{
    return m_started && !m_checking;
}

bool AppUpdater::automaticallyChecksForUpdates() const
{
    const QVariant stored =
        SettingsStore::current()->value(QString::fromLatin1(automaticChecksKey));
    return !stored.isValid() || stored.toBool();
}

void AppUpdater::setAutomaticallyChecksForUpdates(bool on)
{
    SettingsStore::current()->setValue(QString::fromLatin1(automaticChecksKey), on);
    if (!m_dailyTimer)
        return;
    if (on && !m_dailyTimer->isActive())
        m_dailyTimer->start();
    else if (!on)
        m_dailyTimer->stop();
}

void AppUpdater::checkForUpdates()
{
    check(true);
}

void AppUpdater::checkInBackground()
{
    check(false);
}

void AppUpdater::check(bool userInitiated)
{
    // One check at a time: a second request while one runs (the launch check asked for twice,
    // the daily timer during a user's check) joins the running one.
    if (!canCheckForUpdates())
        return;
    setChecking(true);
    QCoro::connect(fetchUpdate(m_currentVersion), this,
                   [this, userInitiated](const CheckOutcome &outcome) {
                       setChecking(false);
                       report(outcome.update, outcome.failure, userInitiated);
                   });
}

void AppUpdater::report(const std::optional<AppUpdate> &update,
                        const std::optional<QString> &failure, bool userInitiated)
{
    if (update)
        emit updateFound(*update, userInitiated);
    else if (!userInitiated)
        return;
    else if (failure)
        emit checkFailed(*failure);
    else
        emit noUpdateFound();
}

void AppUpdater::setChecking(bool checking)
{
    const bool couldCheck = canCheckForUpdates();
    m_checking = checking;
    if (canCheckForUpdates() != couldCheck)
        emit canCheckForUpdatesChanged(canCheckForUpdates());
}
