/*
 * Exposes one AppUpdater as two Qt properties. The automatic-check flag is copied once at
 * construction and afterwards written through by the setter. The can-check flag follows the
 * updater's signal, but only when the updater started.
 */
#include "core/app/UpdaterModel.h"

#include "core/app/AppUpdater.h"

UpdaterModel &UpdaterModel::shared()
{
    // The model is never deleted, so it and the updater it parents live until the process exits.
    static UpdaterModel *model = new UpdaterModel(shouldStartUpdater());
    return *model;
}

bool UpdaterModel::shouldStartUpdater()
{
    return qEnvironmentVariable("SLATEBOX_TESTING") != u"1";
}

UpdaterModel::UpdaterModel(bool start, QObject *parent)
    : QObject(parent)
    , m_updater(new AppUpdater(start, QStringLiteral(SLATEBOX_VERSION), this))
{
    m_automaticallyChecksForUpdates = m_updater->automaticallyChecksForUpdates();
    // An unstarted updater leaves canCheckForUpdates false and runs no check.
    if (!m_updater->isStarted())
        return;
    setCanCheckForUpdates(m_updater->canCheckForUpdates());
    connect(m_updater, &AppUpdater::canCheckForUpdatesChanged, this,
            &UpdaterModel::setCanCheckForUpdates);
    // The launch's check; the updater joins it to its own start-up check, so only one runs.
    if (m_automaticallyChecksForUpdates)
        m_updater->checkInBackground();
}

void UpdaterModel::setAutomaticallyChecksForUpdates(bool on)
{
    if (m_automaticallyChecksForUpdates == on)
        return;
    m_automaticallyChecksForUpdates = on;
    emit automaticallyChecksForUpdatesChanged();
    m_updater->setAutomaticallyChecksForUpdates(on);
}

void UpdaterModel::checkForUpdates()
{
    m_updater->checkForUpdates();
}

void UpdaterModel::setCanCheckForUpdates(bool canCheck)
{
    if (m_canCheckForUpdates == canCheck)
        return;
    m_canCheckForUpdates = canCheck;
    emit canCheckForUpdatesChanged();
}
