#pragma once

#include <QWidget>

class AppState;
class EmptyStateView;
class ErrorLabel;
class QPushButton;
class QListView;
class QMenu;
class QStackedWidget;
class ProjectRowButtons;
class ProjectRowDelegate;
class WelcomeProjects;

// The signed-in side of the welcome window: the list of projects (or "No projects yet"), and a
// bottom bar with the last error and "New Project…".
class ProjectPickerView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectPickerView)

public:
    ProjectPickerView(WelcomeProjects &projects, AppState &appState, QWidget *parent = nullptr);

    QListView *listView() const { return m_list; }
    ProjectRowButtons *rowButtons() const { return m_rowButtons; }
    // The context menu of the selection; nullptr when no listed project is selected.
    QMenu *makeContextMenu();

private:
    QWidget *makeBottomBar(AppState &appState);
    void showListOrEmptyState();
    void selectRowOfSelectedId();
    void publishSelection();
    void openSelection();

    WelcomeProjects &m_projects;
    QStackedWidget *m_stack;
    // The list and the row buttons over it.
    QWidget *m_listPage;
    QListView *m_list;
    ProjectRowDelegate *m_delegate;
    ProjectRowButtons *m_rowButtons = nullptr;
    EmptyStateView *m_emptyState;
    // In place of "No projects yet" when the listing failed: there may well be projects.
    EmptyStateView *m_unreachable;
    QPushButton *m_tryAgain = nullptr;
    ErrorLabel *m_error;
};
