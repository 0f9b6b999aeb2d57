#pragma once

#include <QMainWindow>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "core/project/ProjectRef.h"

class AppCommands;
class ProjectSession;
class QLabel;
class QStackedWidget;
class QTreeWidget;
struct ProjectFile;

// The window of one project: it brings the clone up to date and reads it in the background,
// then shows the project's title and its sidebar (read-only for now). A ref that is not valid is
// never read; the window says why instead. Closing it writes the dirty files into the clone and
// stores the chats, so nothing typed is lost.
class ProjectWindow final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectWindow)

public:
    ProjectWindow(ProjectRef ref, AppCommands &commands, QWidget *parent = nullptr);
    ~ProjectWindow() override;

    const ProjectRef &ref() const { return m_ref; }
    // The session the window publishes for the project commands; null until it is loaded.
    ProjectSession *session() const;
    bool isLoading() const { return m_loading; }

signals:
    void sessionChanged();
    // The load ended, with a session or with an error shown.
    void loadFinished();
    // The window accepted its close; it is deleted soon after.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    static QCoro::Task<void> load(QPointer<ProjectWindow> window, ProjectRef ref);
    void showLoading();
    void showError(const QString &message);
    void showSession(ProjectSession *session);
    void fillSidebar();
    void showActiveFile();
    void addSidebarItem(const ProjectFile &file, class QTreeWidgetItem *parent);
    void applyStatusColour();
    void finishLoading();

    ProjectRef m_ref;
    QPointer<ProjectSession> m_session;
    bool m_loading = false;
    bool m_failed = false;
    QStackedWidget *m_pages = nullptr;
    QLabel *m_status = nullptr;
    QTreeWidget *m_sidebar = nullptr;
    QLabel *m_activeFile = nullptr;
};
