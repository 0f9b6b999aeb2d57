/*
 * Builds the signed-in half of the welcome window: a stacked area that shows the project list, "No
 * projects yet" or the unreachable notice, above a bottom bar with the error label, Try Again and
 * New Project. Rows are painted by ProjectRowDelegate, and ProjectRowButtons lays real buttons
 * over them; clicks on either, activation of the list and the context menu's Open all end in
 * WelcomeProjects::open. The selection goes both ways: publishSelection stores the list's selected
 * row as an id in WelcomeProjects, and after each model reset selectRowOfSelectedId finds that
 * id's row again or clears it. The shown page is chosen again on every reset and every change of
 * loading state.
 */
#include "ui/app/ProjectPickerView.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/app/AppState.h"
#include "ui/app/ProjectListModel.h"
#include "ui/app/ProjectRowButtons.h"
#include "ui/app/ProjectRowDelegate.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/widgets/EmptyStateView.h"
#include "ui/widgets/ErrorLabel.h"

ProjectPickerView::ProjectPickerView(WelcomeProjects &projects, AppState &appState, QWidget *parent)
    : QWidget(parent)
    , m_projects(projects)
    , m_stack(new QStackedWidget(this))
    , m_listPage(new QWidget(m_stack))
    , m_list(new QListView(m_listPage))
    , m_delegate(new ProjectRowDelegate(m_list))
    , m_emptyState(
          new EmptyStateView(FilmSymbol::Kind::FilmStack, QStringLiteral("No projects yet"),
                             QStringLiteral("Create your first project to get started."), m_stack))
    , m_unreachable(new EmptyStateView(
          FilmSymbol::Kind::FilmStack, QStringLiteral("Your projects could not be listed"),
          QStringLiteral("Check the connection to the service, or sign in again, then try again."),
          m_stack))
    , m_error(new ErrorLabel(this))
{
    setObjectName(QStringLiteral("project-picker"));
    m_list->setObjectName(QStringLiteral("project-list"));
    m_list->setAccessibleName(QStringLiteral("Projects"));
    m_list->setModel(&m_projects.model());
    m_list->setItemDelegate(m_delegate);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSpacing(2);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_emptyState->setObjectName(QStringLiteral("no-projects"));
    auto *listLayout = new QVBoxLayout(m_listPage);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->addWidget(m_list);
    // Must follow setModel: the row buttons read the list's model and selection model in their
    // constructor, and the selection model exists only once a model is set.
    m_rowButtons = new ProjectRowButtons(m_list, m_listPage, this);
    m_stack->addWidget(m_listPage);
    m_unreachable->setObjectName(QStringLiteral("projects-unreachable"));
    m_stack->addWidget(m_emptyState);
    m_stack->addWidget(m_unreachable);

    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_stack, 1);
    layout->addWidget(divider);
    // The bar also creates m_tryAgain, which showListOrEmptyState dereferences, so it is built
    // before any connection or call that can reach that method.
    layout->addWidget(makeBottomBar(appState));

    // The model yields no project for an index it cannot resolve, and then nothing opens.
    const auto openRow = [this](const QModelIndex &index) {
        if (const auto project = m_projects.model().project(index))
            m_projects.open(*project);
    };
    connect(m_delegate, &ProjectRowDelegate::buttonClicked, this, openRow);
    connect(m_rowButtons, &ProjectRowButtons::openRequested, this, openRow);
    // Opens the project stored in WelcomeProjects, not the activated index; publishSelection keeps
    // the two in step.
    connect(m_list, &QListView::activated, this, &ProjectPickerView::openSelection);
    connect(m_list, &QWidget::customContextMenuRequested, this, [this](const QPoint &position) {
        if (QMenu *menu = makeContextMenu())
            menu->popup(m_list->viewport()->mapToGlobal(position));
    });
    // A widget shortcut fires only while the list itself has focus, so Delete typed elsewhere in
    // the window never deletes a project.
    auto *deleteKey =
        new QShortcut(QKeySequence::Delete, m_list, nullptr, nullptr, Qt::WidgetShortcut);
    connect(deleteKey, &QShortcut::activated, &m_projects,
            &WelcomeProjects::requestDeleteOfSelection);
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ProjectPickerView::publishSelection);
    // Both slots follow modelReset and run in the order connected: the selection is restored
    // before the page is chosen.
    connect(&m_projects.model(), &QAbstractItemModel::modelReset, this,
            &ProjectPickerView::selectRowOfSelectedId);
    connect(&m_projects.model(), &QAbstractItemModel::modelReset, this,
            &ProjectPickerView::showListOrEmptyState);
    connect(&m_projects, &WelcomeProjects::loadingChanged, this,
            &ProjectPickerView::showListOrEmptyState);
    connect(&m_projects, &WelcomeProjects::errorMessageChanged, this,
            [this] { m_error->setMessage(m_projects.errorMessage()); });
    // Made when first needed, possibly after the projects have reported an error.
    m_error->setMessage(m_projects.errorMessage());
    // Picks the first page now, since no reset or loading signal may come before the window shows.
    showListOrEmptyState();
}

QWidget *ProjectPickerView::makeBottomBar(AppState &appState)
{
    auto *bar = new QWidget(this);
    // Created with this view as parent in the initializer list; moved into the bar so the bar's
    // layout places it.
    m_error->setParent(bar);
    m_error->setObjectName(QStringLiteral("welcome-error"));
    m_error->setMaximumLines(2);
    m_tryAgain = new QPushButton(QStringLiteral("Try Again"), bar);
    m_tryAgain->setObjectName(QStringLiteral("projects-try-again"));
    m_tryAgain->setToolTip(QStringLiteral("List your projects again"));
    connect(m_tryAgain, &QPushButton::clicked, &m_projects, &WelcomeProjects::refresh);
    auto *newProject = new QPushButton(QStringLiteral("New Project…"), bar);
    newProject->setObjectName(QStringLiteral("new-project"));
    // The lambda captures appState by reference; with appState as the context object the
    // connection ends when appState is destroyed.
    connect(newProject, &QPushButton::clicked, &appState,
            [&appState] { appState.setShowNewProject(true); });

    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(12);
    layout->addWidget(m_error, 1);
    layout->addStretch();
    layout->addWidget(m_tryAgain, 0, Qt::AlignVCenter);
    layout->addWidget(newProject, 0, Qt::AlignVCenter);
    return bar;
}

QMenu *ProjectPickerView::makeContextMenu()
{
    // The lambdas below capture this optional by value, so the menu acts on the project selected
    // when it opened even if the selection moves before an action is chosen.
    const std::optional<CreatedProject> project = m_projects.selectedProject();
    if (!project)
        return nullptr;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("project-context-menu"));
    // A new menu is made for each request and deletes itself once closed, so popups do not pile up
    // under the view.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->addAction(QStringLiteral("Open"), this, [this, project] { m_projects.open(*project); });
    menu->addSeparator();
    // Deletion is not done here: the project is only handed to WelcomeProjects as the pending one.
    menu->addAction(QStringLiteral("Delete Project…"), this,
                    [this, project] { m_projects.setPendingDelete(project); });
    return menu;
}

void ProjectPickerView::showListOrEmptyState()
{
    // While the first listing runs the list shows, empty, rather than "No projects yet".
    const bool showList = m_projects.model().rowCount() > 0 || m_projects.isLoading();
    // Four cases: rows present or a listing running shows the list; no rows, not loading and a
    // failed listing shows the unreachable notice with Try Again; no rows, not loading and no
    // failure shows "No projects yet". Try Again also shows above stale rows when a later listing
    // failed.
    const bool failed = m_projects.listingFailed() && !m_projects.isLoading();
    QWidget *empty = failed ? m_unreachable : m_emptyState;
    m_stack->setCurrentWidget(showList ? m_listPage : empty);
    m_tryAgain->setVisible(failed);
}

// After a reset the row positions are new, so the stored id is looked up again; an id whose
// project is gone is cleared rather than left pointing at nothing.
void ProjectPickerView::selectRowOfSelectedId()
{
    const std::optional<QString> id = m_projects.selectedId();
    const QModelIndex row = id ? m_projects.model().indexOfId(*id) : QModelIndex();
    if (row.isValid())
        m_list->setCurrentIndex(row);
    else
        m_projects.setSelectedId(std::nullopt);
}

void ProjectPickerView::publishSelection()
{
    // Single selection mode leaves at most one selected row.
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty()) {
        m_projects.setSelectedId(std::nullopt);
        return;
    }
    // Return opens the current row: a row chosen without moving the cursor (by an assistive
    // tool, say) becomes the current one, or Return would open nothing.
    if (m_list->currentIndex() != rows.first())
        m_list->selectionModel()->setCurrentIndex(rows.first(), QItemSelectionModel::NoUpdate);
    m_projects.setSelectedId(rows.first().data(ProjectListModel::IdRole).toString());
}

void ProjectPickerView::openSelection()
{
    if (const std::optional<CreatedProject> project = m_projects.selectedProject())
        m_projects.open(*project);
}
