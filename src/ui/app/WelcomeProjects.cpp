/*
 * Drives the welcome window's project list: listing it, opening a project (cloning it first when
 * needed) and deleting one. The service and git work runs in free coroutines that turn any
 * std::exception into user-facing text and return plain values; the members attach handlers with
 * QCoro::connect, using this object as context. m_listGeneration decides which listing may update
 * the model, and the model's opening slug, set only while a clone runs, keeps opens to one at a
 * time. Each setter emits its signal only when the value changes.
 */
#include "ui/app/WelcomeProjects.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <qcoro/qcorotask.h>

#include "core/base/ProjectError.h"
#include "core/base/UserFacingError.h"
#include "core/git/GitTasks.h"
#include "core/platform/Trash.h"
#include "core/project/ProjectRef.h"
#include "core/service/ServiceClient.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ChatStore.h"
#include "ui/app/AppWindows.h"
#include "ui/app/ProjectListModel.h"

namespace {

// On success projects is set; on failure it stays empty and error holds the text.
struct ListOutcome {
    std::optional<QList<CreatedProject>> projects;
    QString error;
};

// These touch no window, so they may outlive the one that started them. No co_await inside
// braces other than the try block's: GCC 12 mis-compiles it.
QCoro::Task<ListOutcome> listProjects(SlateboxAPI api)
{
    ListOutcome outcome;
    try {
        QList<CreatedProject> projects = co_await api.listProjects();
        outcome.projects = std::move(projects);
    } catch (const std::exception &error) {
        outcome.error = UserFacingError::describe(error);
    }
    co_return outcome;
}

// An error text, or nothing when the clone is in place.
QCoro::Task<std::optional<QString>> cloneInto(QString url, QString path)
{
    std::optional<QString> error;
    try {
        // The folder above the clone path is made first: for a/b/c that is a/b.
        const QString parent = QFileInfo(path).absolutePath();
        if (!QDir().mkpath(parent))
            throw ProjectError(u"Could not create the folder “"_qs + parent + u"”."_qs);
        co_await GitTasks::cloneFromService(url, path);
    } catch (const std::exception &failure) {
        error = UserFacingError::describe(failure);
    }
    co_return error;
}

QCoro::Task<std::optional<QString>> deleteOnService(SlateboxAPI api, QString org, QString slug)
{
    std::optional<QString> error;
    try {
        co_await api.deleteProject(org, slug);
    } catch (const std::exception &failure) {
        error = UserFacingError::describe(failure);
    }
    co_return error;
}

} // namespace

WelcomeProjects::WelcomeProjects(AppWindows &windows, const ServiceClient &service, QObject *parent)
    : QObject(parent)
    , m_windows(windows)
    , m_service(service)
    , m_model(new ProjectListModel(this))
{
}

WelcomeProjects::~WelcomeProjects() = default;

const std::optional<QString> &WelcomeProjects::openingSlug() const
{
    return m_model->openingSlug();
}

void WelcomeProjects::setErrorMessage(const std::optional<QString> &message)
{
    // Equal values return early, here and in the other setters, so no signal fires without a
    // change.
    if (message == m_errorMessage)
        return;
    m_errorMessage = message;
    emit errorMessageChanged();
}

void WelcomeProjects::setSelectedId(const std::optional<QString> &id)
{
    if (id == m_selectedId)
        return;
    m_selectedId = id;
    emit selectedIdChanged();
}

std::optional<CreatedProject> WelcomeProjects::selectedProject() const
{
    if (!m_selectedId)
        return std::nullopt;
    // Looked up in the current model, so the answer follows the latest listing.
    return m_model->project(m_model->indexOfId(*m_selectedId));
}

void WelcomeProjects::setPendingDelete(const std::optional<CreatedProject> &project)
{
    if (project == m_pendingDelete)
        return;
    m_pendingDelete = project;
    emit pendingDeleteChanged();
}

void WelcomeProjects::requestDeleteOfSelection()
{
    if (const std::optional<CreatedProject> project = selectedProject())
        setPendingDelete(project);
}

void WelcomeProjects::refresh()
{
    // Each refresh takes a new number: refresh A gets 1, refresh B gets 2; when A answers, 1 is
    // not 2 and its result is dropped, so only B updates the list.
    const quint64 generation = ++m_listGeneration;
    setLoading(true);
    QCoro::Task<ListOutcome> listing = listProjects(m_service.api());
    QCoro::connect(std::move(listing), this, [this, generation](const ListOutcome &outcome) {
        if (generation != m_listGeneration)
            return;
        // Set before setLoading(false), so those who follow loadingChanged see it already updated.
        m_listingFailed = !outcome.projects;
        if (outcome.projects) {
            m_model->setProjects(*outcome.projects);
            setErrorMessage(std::nullopt);
        } else {
            // A failed listing leaves the model's previous projects in place; only the error
            // changes.
            setErrorMessage(outcome.error);
        }
        setLoading(false);
    });
}

void WelcomeProjects::cancelRefresh()
{
    // Bumping the number makes the running listing's answer fail the generation check when it
    // arrives.
    ++m_listGeneration;
    setLoading(false);
}

void WelcomeProjects::open(const CreatedProject &project)
{
    // The slug is set only while a clone runs, so a second open during it is ignored.
    if (openingSlug())
        return;
    const ProjectRef ref{project.org, project.slug};
    // Slugs come from the service: one that cannot name a folder is never cloned or opened.
    if (!ref.isValid()) {
        setErrorMessage(ref.validationError());
        return;
    }
    // An existing clone opens at once, without setting the opening slug.
    if (ref.isCloned()) {
        openWindow(project);
        return;
    }
    // Set before the clone starts, so further opens are blocked and openingSlugChanged tells
    // observers a clone runs.
    setOpeningSlug(project.slug);
    setErrorMessage(std::nullopt);
    QCoro::connect(cloneInto(project.cloneUrl, ref.localURL()), this,
                   [this, project](const std::optional<QString> &error) {
                       if (error) {
                           setErrorMessage(error);
                           setOpeningSlug(std::nullopt);
                           return;
                       }
                       // The window opens before the slug is cleared, so whoever reacts to
                       // openingSlugChanged already finds it.
                       openWindow(project);
                       setOpeningSlug(std::nullopt);
                   });
}

void WelcomeProjects::remove(const CreatedProject &project)
{
    // The request ends at once, whether or not the service then refuses.
    setPendingDelete(std::nullopt);
    setErrorMessage(std::nullopt);
    QCoro::connect(deleteOnService(m_service.api(), project.org, project.slug), this,
                   [this, project](const std::optional<QString> &error) {
                       // A refusal leaves everything local alone.
                       if (error) {
                           setErrorMessage(error);
                           return;
                       }
                       // The window goes first: closing it writes its edits and chats,
                       // which would otherwise outlive their removal.
                       m_windows.closeProjectWindow(ProjectRef{project.org, project.slug});
                       removeLocalCopy(project);
                       // Lists again so the deleted project leaves the list.
                       refresh();
                   });
}

void WelcomeProjects::setLoading(bool loading)
{
    if (loading == m_loading)
        return;
    m_loading = loading;
    emit loadingChanged();
}

void WelcomeProjects::setOpeningSlug(const std::optional<QString> &slug)
{
    if (slug == openingSlug())
        return;
    // The slug lives in the model; openingSlug() reads it back from there.
    m_model->setOpeningSlug(slug);
    emit openingSlugChanged();
}

void WelcomeProjects::openWindow(const CreatedProject &project)
{
    m_windows.openProjectWindow(ProjectRef{project.org, project.slug});
    // The project window opens before the welcome window closes.
    m_windows.closeWelcomeWindow();
}

void WelcomeProjects::removeLocalCopy(const CreatedProject &project)
{
    const ProjectRef ref{project.org, project.slug};
    // An invalid ref names no folder of ours; its chats file would be outside the chats root.
    if (!ref.isValid())
        return;
    // Only an existing clone is trashed; a failure to trash is swallowed.
    if (QFileInfo::exists(ref.localURL())) {
        try {
            Trash::current()->moveToTrash(ref.localURL());
        } catch (const std::exception &) {
            // The service copy is gone already; a clone that cannot be trashed just stays.
        }
    }
    // The chats file is removed even when no clone existed; a missing file makes the call fail
    // quietly.
    QFile::remove(ChatStore::chatFile(project.org, project.slug));
}
