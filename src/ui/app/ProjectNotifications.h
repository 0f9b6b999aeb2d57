#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QUuid>

class DesktopNotifier;
class ProjectNotifier;
class ProjectSession;
class ProjectWindowRoot;
class CutView;
struct NotificationTarget;

// Connects one project window to the desktop's notifications: the ends of its work (a take's
// render, a failed save, an agent turn) go to a ProjectNotifier, which decides what to show, and
// a click on a notification brings the window forward on the tab it names. Every connection
// between the window's objects and the notifier is made here.
class ProjectNotifications final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectNotifications)

public:
    // Follows `window` from the moment its session is loaded, as the window's child.
    static ProjectNotifications *attach(ProjectWindowRoot &window,
                                        std::shared_ptr<DesktopNotifier> desktop);

    ProjectNotifier *notifier() const { return m_notifier; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    ProjectNotifications(ProjectWindowRoot &window, std::shared_ptr<DesktopNotifier> desktop);

    void followSession(ProjectSession &session);
    void followAgentTurns(ProjectSession &session);
    // The cut's takes are polled by the inspector of its selected shot, made and dropped as the
    // selection changes: each new one is followed as it appears under the editor pane.
    void followNewChildren(QObject *parent);
    void followChild(QObject *child);
    void followCut(CutView &cut);
    void open(const NotificationTarget &target);

    ProjectWindowRoot &m_window;
    std::shared_ptr<DesktopNotifier> m_desktop;
    ProjectNotifier *m_notifier = nullptr;
    std::optional<QUuid> m_turnConversation;
};
