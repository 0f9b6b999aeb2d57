#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "core/service/AppUpdate.h"

class QTimer;

// The application's own small updater: it reads the service's update feed
// ("v1/app/update?platform=linux&version=…") and tells what it found. It never installs: the
// package manager does. Its automatic-check setting lives under its own settings key. Started
// only when asked; a started updater checks silently at once when automatic checks are on, and
// then once a day. UI thread only.
class AppUpdater final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppUpdater)

public:
    static constexpr const char *automaticChecksKey = "updater/automaticChecks";

    // `currentVersion` is the running program's version ("0.1.0").
    AppUpdater(bool start, QString currentVersion, QObject *parent = nullptr);

    bool isStarted() const { return m_started; }
    // Whether a user-initiated check may start now: started and no check running.
    bool canCheckForUpdates() const;
    // Read from the settings; on unless turned off.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);

    // A check the user asked for: ends in exactly one of updateFound, noUpdateFound or
    // checkFailed, each with `userInitiated` true.
    void checkForUpdates();
    // A silent check: only updateFound is ever emitted for it.
    void checkInBackground();

signals:
    void canCheckForUpdatesChanged(bool canCheck);
    void updateFound(const AppUpdate &update, bool userInitiated);
    void noUpdateFound();
    void checkFailed(const QString &message);

private:
    void check(bool userInitiated);
    void report(const std::optional<AppUpdate> &update, const std::optional<QString> &failure,
                bool userInitiated);
    void setChecking(bool checking);

    bool m_started = false;
    bool m_checking = false;
    QString m_currentVersion;
    QTimer *m_dailyTimer = nullptr;
};
