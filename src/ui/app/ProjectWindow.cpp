#include "ui/app/ProjectWindow.h"

#include <exception>
#include <utility>

#include <QCloseEvent>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QSplitter>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <qcoro/qcorotask.h>

#include "core/base/UserFacingError.h"
#include "core/git/GitTasks.h"
#include "core/project/LoadedProject.h"
#include "core/project/ProjectLoader.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "core/tasks/OffThread.h"
#include "ui/app/AppCommands.h"
#include "ui/widgets/AppPalette.h"

namespace {

// A plain function, so the work lambda is never a temporary of a co_await expression.
QCoro::Task<LoadedProject> readOffThread(const ProjectRef &ref)
{
    return OffThread::run([root = ref.localURL(), org = ref.org, slug = ref.slug] {
        return ProjectLoader::read(root, org, slug);
    });
}

} // namespace

ProjectWindow::ProjectWindow(ProjectRef ref, AppCommands &commands, QWidget *parent)
    : QMainWindow(parent)
    , m_ref(std::move(ref))
{
    setObjectName(u"project-window"_qs);
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1280, 800);
    setWindowTitle(m_ref.slug);
    commands.installMenuBar(*this);

    m_status = new QLabel(this);
    m_status->setObjectName(u"project-status"_qs);
    m_status->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_status->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_status->setMargin(24);

    m_sidebar = new QTreeWidget(this);
    m_sidebar->setObjectName(u"file-sidebar"_qs);
    m_sidebar->setAccessibleName(u"Files"_qs);
    m_sidebar->setHeaderHidden(true);
    m_sidebar->setEditTriggers(QAbstractItemView::NoEditTriggers);

    // Where the editor will go: for now it names the file that would be open.
    m_activeFile = new QLabel(this);
    m_activeFile->setObjectName(u"active-file"_qs);
    m_activeFile->setAlignment(Qt::AlignCenter);
    m_activeFile->setForegroundRole(QPalette::PlaceholderText);
    m_activeFile->setAutoFillBackground(true);
    m_activeFile->setBackgroundRole(QPalette::Base);

    auto *project = new QSplitter(Qt::Horizontal, this);
    project->addWidget(m_sidebar);
    project->addWidget(m_activeFile);
    project->setStretchFactor(1, 1);
    project->setSizes({280, 1000});

    m_pages = new QStackedWidget(this);
    m_pages->addWidget(m_status);
    m_pages->addWidget(project);
    setCentralWidget(m_pages);

    if (!m_ref.isValid()) {
        showError(m_ref.validationError());
        return;
    }
    showLoading();
    QCoro::connect(load(QPointer<ProjectWindow>(this), m_ref), this, [] {});
}

ProjectWindow::~ProjectWindow() = default;

ProjectSession *ProjectWindow::session() const
{
    return m_session.data();
}

QCoro::Task<void> ProjectWindow::load(QPointer<ProjectWindow> window, ProjectRef ref)
{
    try {
        co_await GitTasks::fastForwardFromOrigin(ref.localURL());
    } catch (...) {
        // Offline, diverged or blocked by local edits: the clone is read as it is.
    }
    if (!window)
        co_return;
    try {
        LoadedProject project = co_await readOffThread(ref);
        if (window)
            window->showSession(ProjectLoader::fromLoaded(std::move(project), window));
    } catch (const UserFacingError &error) {
        if (window)
            window->showError(error.message());
    } catch (const std::exception &error) {
        if (window)
            window->showError(QString::fromLocal8Bit(error.what()));
    }
}

void ProjectWindow::showLoading()
{
    m_loading = true;
    m_failed = false;
    m_status->setText(u"Opening "_qs + m_ref.org + u'/' + m_ref.slug + u"…"_qs);
    m_status->setAccessibleName(m_status->text());
    applyStatusColour();
    m_pages->setCurrentWidget(m_status);
}

void ProjectWindow::showError(const QString &message)
{
    m_failed = true;
    m_status->setText(message);
    m_status->setAccessibleName(message);
    applyStatusColour();
    m_pages->setCurrentWidget(m_status);
    finishLoading();
}

void ProjectWindow::showSession(ProjectSession *session)
{
    m_session = session;
    setWindowTitle(session->windowTitle());
    connect(session, &ProjectSession::titleChanged, this,
            [this] { setWindowTitle(m_session->windowTitle()); });
    connect(session, &ProjectSession::sectionsChanged, this, &ProjectWindow::fillSidebar);
    connect(session, &ProjectSession::activeTabChanged, this, &ProjectWindow::showActiveFile);
    fillSidebar();
    showActiveFile();
    m_pages->setCurrentIndex(1);
    emit sessionChanged();
    finishLoading();
}

void ProjectWindow::finishLoading()
{
    m_loading = false;
    emit loadFinished();
}

void ProjectWindow::fillSidebar()
{
    m_sidebar->clear();
    for (const SidebarSection &section : m_session->sections()) {
        auto *heading = new QTreeWidgetItem(m_sidebar, {section.title});
        QFont font = heading->font(0);
        font.setBold(true);
        heading->setFont(0, font);
        for (const ProjectFile &file : section.items)
            addSidebarItem(file, heading);
    }
    m_sidebar->expandAll();
}

void ProjectWindow::showActiveFile()
{
    const std::optional<QString> &tab = m_session->activeTab();
    m_activeFile->setText(tab ? m_session->tabTitle(*tab) : QString());
    m_activeFile->setAccessibleName(m_activeFile->text());
}

void ProjectWindow::addSidebarItem(const ProjectFile &file, QTreeWidgetItem *parent)
{
    const QString text = file.labelPrefix ? *file.labelPrefix + u' ' + file.name : file.name;
    auto *item = new QTreeWidgetItem(parent, {text});
    item->setData(0, Qt::UserRole, file.path);
    for (const ProjectFile &child : file.children)
        addSidebarItem(child, item);
}

void ProjectWindow::applyStatusColour()
{
    // Read from the palette in force, so a switch between light and dark re-colours it.
    const QPalette current = palette();
    const QColor colour = !m_failed                     ? current.color(QPalette::PlaceholderText)
                          : AppPalette::isDark(current) ? QColor(0xff, 0x6b, 0x6b)
                                                        : QColor(0xc6, 0x28, 0x28);
    QPalette own = m_status->palette();
    own.setColor(QPalette::WindowText, colour);
    m_status->setPalette(own);
}

void ProjectWindow::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_status)
        applyStatusColour();
}

void ProjectWindow::closeEvent(QCloseEvent *event)
{
    if (m_session) {
        // Unsaved edits stay on disk for the next save; the chats are written now rather than
        // after a debounce that would never fire.
        m_session->autosaveToDisk();
        m_session->persistChatNow();
    }
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}
