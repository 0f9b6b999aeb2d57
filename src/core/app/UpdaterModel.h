#pragma once

#include <QObject>

class AppUpdater;

// The one updater of the process as the settings tab and the "Check for Updates…" command see
// it: two observable flags mirroring the updater's. The updater is started unless the process is
// a test (SLATEBOX_TESTING=1). UI thread only.
class UpdaterModel final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterModel)
    Q_PROPERTY(bool canCheckForUpdates READ canCheckForUpdates NOTIFY canCheckForUpdatesChanged)
    Q_PROPERTY(bool automaticallyChecksForUpdates READ automaticallyChecksForUpdates WRITE
                   setAutomaticallyChecksForUpdates NOTIFY automaticallyChecksForUpdatesChanged)

public:
    // Created on first use, for the life of the process.
    static UpdaterModel &shared();
    // Whether this process may start an updater: not when SLATEBOX_TESTING is "1".
    static bool shouldStartUpdater();

    // Makes the updater (started when `start` is true), mirrors its flags, and when started with
    // automatic checks on, runs the launch's silent check.
    explicit UpdaterModel(bool start, QObject *parent = nullptr);

    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    bool automaticallyChecksForUpdates() const { return m_automaticallyChecksForUpdates; }
    // Stores the value, then writes it through to the updater.
    void setAutomaticallyChecksForUpdates(bool on);

    void checkForUpdates();
    // The updater itself, whose results the update windows show.
    AppUpdater &updater() const { return *m_updater; }

signals:
    void canCheckForUpdatesChanged();
    void automaticallyChecksForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool canCheck);

    AppUpdater *m_updater = nullptr;
    bool m_canCheckForUpdates = false;
    bool m_automaticallyChecksForUpdates = false;
};
