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
//
// Tab and Shift+Tab go through the window as it reads: the toolbar, the sidebar, the editor's
// tabs, the editor or cut, the agent pane; each part's controls in their own order, whenever
// they were made (a page or card made later still comes in its part's turn). F6 and Shift+F6
// move to the next or previous pane (sidebar, editor, agent), back to where the focus was in it.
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

    // The controls Tab visits, in order.
    QList<QWidget *> tabStops() const;
    // Moves the focus `step` panes on (1 for F6, -1 for Shift+F6).
    void moveToPane(int step);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget *createToolBar();
    void addPaneKeys();
    QList<QWidget *> panes() const;
    QWidget *paneEntry(QWidget *pane) const;
    void showAgentVisibility();
    void restoreAgentWidth();
    void rememberAgentWidth();
    void drawToggleIcon();

    ProjectSession &m_session;
    QWidget *m_toolBar = nullptr;
    PlainLabel *m_subtitle = nullptr;
    QToolButton *m_agentToggle = nullptr;
    FileSidebarView *m_sidebar = nullptr;
    EditorPaneView *m_editor = nullptr;
    AgentPaneView *m_agent = nullptr;
    RecoveryBanner *m_recovery = nullptr;
    QSplitter *m_columns = nullptr;
    QSplitter *m_detail = nullptr;
};
