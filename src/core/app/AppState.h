#pragma once

#include <QObject>

// State the whole application shares between its windows, for the life of the process. UI
// thread only.
class AppState final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AppState)
    // Asks the welcome window to present the new-project sheet; the sheet sets it back to false
    // when it closes.
    Q_PROPERTY(bool showNewProject READ showNewProject WRITE setShowNewProject NOTIFY
                   showNewProjectChanged)

public:
    explicit AppState(QObject *parent = nullptr);

    bool showNewProject() const { return m_showNewProject; }
    void setShowNewProject(bool show);

signals:
    void showNewProjectChanged();

private:
    bool m_showNewProject = false;
};
