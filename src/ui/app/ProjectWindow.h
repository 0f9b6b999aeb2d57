#pragma once

#include <QWidget>

#include "core/service/ServiceClient.h"

class AgentPaneView;
class EditorPaneView;
class FileSidebarView;
class PlainLabel;
class ProjectSession;
class RecoveryBanner;
class QSplitter;
class QToolButton;

// A loaded project laid out in three columns: the file sidebar, the editor pane, and the agent
// pane, which the toolbar's "Agent" button (or the session's agentVisible) hides and shows.
// The agent pane's width is one setting shared by all project windows: every change of it is
// written there, and the pane starts from it each time it is shown.
class ProjectWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectWindow)

public:
    static constexpr int sidebarMinimumWidth = 200;
    static constexpr int sidebarIdealWidth = 240;
    static constexpr int sidebarMaximumWidth = 360;
    static constexpr int editorMinimumWidth = 380;

    // The cut views it makes call the service through `service`.
    explicit ProjectWindow(ProjectSession &session, QWidget *parent = nullptr,
                           ServiceClient service = {});

    ProjectSession &session() const { return m_session; }
    FileSidebarView *sidebar() const { return m_sidebar; }
    EditorPaneView *editorPane() const { return m_editor; }
    AgentPaneView *agentPane() const { return m_agent; }
    RecoveryBanner *recoveryBanner() const { return m_recovery; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QWidget *createToolBar();
    void showAgentVisibility();
    void restoreAgentWidth();
    void rememberAgentWidth();
    void drawToggleIcon();

    ProjectSession &m_session;
    PlainLabel *m_subtitle = nullptr;
    QToolButton *m_agentToggle = nullptr;
    FileSidebarView *m_sidebar = nullptr;
    EditorPaneView *m_editor = nullptr;
    AgentPaneView *m_agent = nullptr;
    RecoveryBanner *m_recovery = nullptr;
    QSplitter *m_columns = nullptr;
    QSplitter *m_detail = nullptr;
};
