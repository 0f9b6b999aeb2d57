#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QUuid>

#include "core/app/NotificationTarget.h"

class DesktopNotifier;

// Decides when a project window tells the desktop that its work ended, and what it says: a take
// rendered or failed, a save failed, an agent turn ended. Only while the window is not the active
// one and the setting is on; one notification per event, except that takes of one deliverable
// ending within RollWindow of each other share one notification, which grows in place. A click
// on one of them comes back as openRequested with where it leads.
class ProjectNotifier final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectNotifier)

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using ActiveCheck = std::function<bool()>;

    // A roll's takes finish a few seconds apart; a take ending later than this after the
    // previous one of its deliverable starts a notification of its own.
    static constexpr std::chrono::seconds RollWindow{30};
    // Notifications whose click is still answered; older ones are forgotten.
    static constexpr int MaxRemembered = 64;

    // `scope` makes this window's tags its own among all windows sharing `desktop`.
    ProjectNotifier(std::shared_ptr<DesktopNotifier> desktop, QString scope,
                    ActiveCheck isWindowActive, QObject *parent = nullptr);
    ~ProjectNotifier() override;

    void setProjectName(const QString &name) { m_project = name; }
    void setClock(Clock clock) { m_clock = std::move(clock); }

    // A take of `shot` in the deliverable folder `deliverable` stopped rendering.
    void renderEnded(const QString &deliverable, const QString &shot, bool succeeded);
    // A save failed; `unsaved` are the paths it left dirty (the first in order is opened).
    void saveFailed(const QStringList &unsaved, const QString &message);
    void turnEnded(const QUuid &conversationId, const QString &conversationTitle);
    // The window became the active one: what was shown has been seen, so the next take starts
    // a notification of its own.
    void windowActivated();

signals:
    void openRequested(const NotificationTarget &target);

private:
    struct Roll {
        QString tag;
        QStringList shots;
        int succeeded = 0;
        int failed = 0;
        std::chrono::steady_clock::time_point last;
    };

    bool shouldNotify() const;
    QString nextTag();
    void show(const QString &tag, const QString &summary, const QString &body,
              const NotificationTarget &target);
    void activate(const QString &tag);

    std::shared_ptr<DesktopNotifier> m_desktop;
    QString m_scope;
    ActiveCheck m_isWindowActive;
    Clock m_clock;
    QString m_project;
    quint64 m_sequence = 0;
    // The roll being told of, per deliverable folder.
    QHash<QString, Roll> m_rolls;
    // Tags shown, oldest first, with where each leads.
    QList<QPair<QString, NotificationTarget>> m_targets;
};
