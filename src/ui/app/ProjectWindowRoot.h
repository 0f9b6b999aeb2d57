#pragma once

#include <exception>

#include <QList>
#include <QMainWindow>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include "core/project/ProjectRef.h"
#include "core/service/ServiceClient.h"
#include "core/session/ProjectOpener.h"

class AppCommands;
class ProjectLoadErrorView;
class ProjectSession;
class ProjectWindow;
class QProgressBar;
class QStackedWidget;

// The window of one project: it opens the clone through ProjectOpener in the background (an
// indeterminate progress bar meanwhile, whose description names the step), then lays the project
// out in a ProjectWindow. A project that cannot be opened, or a ref that is not valid, shows
// "Can’t open org/slug" and the reason instead. Closing it writes the dirty files into the clone
// and then stores the chats, so nothing typed is lost.
class ProjectWindowRoot final : public QMainWindow {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectWindowRoot)

public:
    // The project's views call the service through `service`.
    ProjectWindowRoot(ProjectRef ref, AppCommands &commands, QWidget *parent = nullptr,
                      ServiceClient service = {});
    ~ProjectWindowRoot() override;

    const ProjectRef &ref() const { return m_ref; }
    // The session the window publishes for the project commands; null until it is loaded.
    ProjectSession *session() const;
    // The three columns; null until the session is loaded.
    ProjectWindow *projectWindow() const { return m_content; }
    bool isLoading() const { return m_loading; }
    // The steps ProjectOpener has begun for this window, in order; the progress indicator
    // describes the last one.
    const QList<ProjectOpener::Step> &openingSteps() const { return m_openingSteps; }
    // What closing the window does before it goes, for every other way the app ends: writes
    // the dirty files into the clone and stores the chats.
    void storeUnsavedWork();

signals:
    void sessionChanged();
    // The load ended, with a session or with an error shown.
    void loadFinished();
    // The window accepted its close; it is deleted soon after.
    void closed();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    static QCoro::Task<void> load(QPointer<ProjectWindowRoot> window, ProjectRef ref);
    void loadFailed(std::exception_ptr error);
    void showLoading();
    void showStep(ProjectOpener::Step step);
    void showError(const QString &message);
    void showSession(ProjectSession *session);
    void finishLoading();

    ProjectRef m_ref;
    ServiceClient m_service;
    QPointer<ProjectSession> m_session;
    bool m_loading = false;
    QList<ProjectOpener::Step> m_openingSteps;
    QStackedWidget *m_pages = nullptr;
    QProgressBar *m_progress = nullptr;
    ProjectLoadErrorView *m_error = nullptr;
    ProjectWindow *m_content = nullptr;
};
