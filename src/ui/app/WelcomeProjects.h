#pragma once

#include <optional>

#include <QObject>

#include "core/service/CreatedProject.h"

class AppWindows;
class ProjectListModel;
class ServiceClient;

// The welcome window's projects and what can be done with them: list them, open one (cloning it
// first when there is no clone yet, one at a time), and delete one — on the service first, then
// its window (which writes what it holds as it closes), then the local clone and its saved chats.
// UI thread only; the clone runs off it.
class WelcomeProjects final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WelcomeProjects)

public:
    // Talks to the service through `service`, which outlives this object.
    WelcomeProjects(AppWindows &windows, const ServiceClient &service, QObject *parent = nullptr);
    ~WelcomeProjects() override;

    ProjectListModel &model() const { return *m_model; }

    bool isLoading() const { return m_loading; }
    // The last listing failed (the service unreachable, say); what is listed may be stale or
    // missing. Changes only together with loading, so loadingChanged announces it.
    bool listingFailed() const { return m_listingFailed; }
    const std::optional<QString> &errorMessage() const { return m_errorMessage; }
    void setErrorMessage(const std::optional<QString> &message);
    const std::optional<QString> &openingSlug() const;

    const std::optional<QString> &selectedId() const { return m_selectedId; }
    void setSelectedId(const std::optional<QString> &id);
    // The listed project whose id is selected, if any.
    std::optional<CreatedProject> selectedProject() const;

    const std::optional<CreatedProject> &pendingDelete() const { return m_pendingDelete; }
    void setPendingDelete(const std::optional<CreatedProject> &project);
    // The delete command: asks to delete the selected project; nothing without a selection.
    void requestDeleteOfSelection();

    // Lists the projects again; a listing already running is superseded.
    void refresh();
    // Forgets any listing still running, so its answer is dropped.
    void cancelRefresh();
    // Opens the project's window and closes the welcome window, cloning it first when its
    // clone is missing. Does nothing while another open runs.
    void open(const CreatedProject &project);
    // Deletes the project on the service, then locally; `pendingDelete` is cleared.
    void remove(const CreatedProject &project);

signals:
    void loadingChanged();
    void errorMessageChanged();
    void openingSlugChanged();
    void selectedIdChanged();
    void pendingDeleteChanged();

private:
    void setLoading(bool loading);
    void setOpeningSlug(const std::optional<QString> &slug);
    void openWindow(const CreatedProject &project);
    void removeLocalCopy(const CreatedProject &project);

    AppWindows &m_windows;
    const ServiceClient &m_service;
    ProjectListModel *m_model;
    bool m_loading = false;
    bool m_listingFailed = false;
    std::optional<QString> m_errorMessage;
    std::optional<QString> m_selectedId;
    std::optional<CreatedProject> m_pendingDelete;
    // Bumped by each refresh and cancel; a listing whose number is no longer current is dropped.
    quint64 m_listGeneration = 0;
};
