/*
 * Lays out a project window: a toolbar with the session subtitle and the Agent toggle, the
 * recovery banner, and three columns (file sidebar, editor, agent pane) in two nested splitters.
 * Whether the agent pane shows is held by the session's AgentPaneState: the toggle flips that
 * state, and agentVisibleChanged drives showAgentVisibility, which brings the button and the pane
 * in line. The agent pane's width is kept in SettingsStore: an event filter on the pane saves it
 * on each resize, and restoreAgentWidth reads it back at construction and whenever the pane is
 * shown again.
 */
#include "ui/app/ProjectWindow.h"

#include <algorithm>

#include <QEvent>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariant>

#include "core/app/AgentPaneWidth.h"
#include "core/platform/SettingsStore.h"
#include "core/session/ProjectSession.h"
#include "core/session/RecoveryJournal.h"
#include "ui/agent/AgentPaneView.h"
#include "ui/app/FileSidebarView.h"
#include "ui/app/RecoveryBanner.h"
#include "ui/cut/CutView.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolIcon.h"

ProjectWindow::ProjectWindow(ProjectSession &session, QWidget *parent, ServiceClient service)
    : QWidget(parent)
    , m_session(session)
{
    setObjectName(u"project-content"_qs);
    // Built first: it creates m_subtitle and m_agentToggle, which the connections and
    // showAgentVisibility below use.
    m_toolBar = createToolBar();

    m_sidebar = new FileSidebarView(session, this);
    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_sidebar->setMaximumWidth(sidebarMaximumWidth);

    m_editor = new EditorPaneView(session, this);
    m_editor->setCutViewFactory(
        [&session, service](const QString &deliverable, QWidget *parent) -> QWidget * {
            return new CutView(session, deliverable, service, parent);
        });
    m_editor->setMinimumWidth(editorMinimumWidth);

    m_agent = new AgentPaneView(session, this);
    m_agent->setMinimumWidth(AgentPaneWidth::minimum);
    m_agent->setMaximumWidth(AgentPaneWidth::maximum);
    // Each resize of the agent pane reaches eventFilter, which stores the new width.
    m_agent->installEventFilter(this);

    // The editor takes whatever the other two columns leave; they keep their widths as the
    // window grows or shrinks.
    m_detail = new QSplitter(Qt::Horizontal, this);
    m_detail->setObjectName(u"project-detail"_qs);
    // Panes cannot be dragged down to nothing; each column stays at or above its minimum width.
    m_detail->setChildrenCollapsible(false);
    m_detail->addWidget(m_editor);
    m_detail->addWidget(m_agent);
    m_detail->setStretchFactor(0, 1);
    m_detail->setStretchFactor(1, 0);

    m_columns = new QSplitter(Qt::Horizontal, this);
    m_columns->setObjectName(u"project-columns"_qs);
    m_columns->setChildrenCollapsible(false);
    m_columns->addWidget(m_sidebar);
    m_columns->addWidget(m_detail);
    m_columns->setStretchFactor(0, 0);
    m_columns->setStretchFactor(1, 1);
    // Before the first layout these are only the columns' preferred widths: the splitter keeps
    // the fixed columns at them and gives the rest to the editor.
    m_columns->setSizes({sidebarIdealWidth, editorMinimumWidth + AgentPaneWidth::maximum});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolBar);
    m_recovery = new RecoveryBanner(session.recoveryJournal(), this);
    layout->addWidget(m_recovery);
    layout->addWidget(m_columns, 1);

    connect(&session.agentPane(), &AgentPaneState::agentVisibleChanged, this,
            &ProjectWindow::showAgentVisibility);
    connect(&session, &ProjectSession::windowSubtitleChanged, this,
            [this] { m_subtitle->setText(m_session.windowSubtitle()); });
    // The pane's visibility is set first, so the showAgentVisibility call below finds it already
    // matching and only updates the toggle; the stored width is applied by restoreAgentWidth.
    m_agent->setVisible(session.agentPane().agentVisible());
    restoreAgentWidth();
    showAgentVisibility();
    addPaneKeys();
}

QWidget *ProjectWindow::createToolBar()
{
    auto *bar = new QToolBar(this);
    bar->setObjectName(u"project-toolbar"_qs);
    bar->setAccessibleName(u"Project"_qs);
    bar->setMovable(false);
    bar->setFloatable(false);

    m_subtitle = new PlainLabel(m_session.windowSubtitle(), bar);
    m_subtitle->setObjectName(u"project-subtitle"_qs);
    m_subtitle->setForegroundRole(QPalette::PlaceholderText);
    m_subtitle->setContentsMargins(8, 0, 8, 0);
    bar->addWidget(m_subtitle);

    auto *spacer = new QWidget(bar);
    spacer->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(spacer);

    m_agentToggle = new QToolButton(bar);
    m_agentToggle->setObjectName(u"agent-toggle"_qs);
    m_agentToggle->setText(u"Agent"_qs);
    m_agentToggle->setAccessibleName(u"Agent"_qs);
    m_agentToggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_agentToggle->setCheckable(true);
    m_agentToggle->setAutoRaise(true);
    connect(m_agentToggle, &QToolButton::clicked, this, [this] {
        // The click only changes the session's state; the button's checked state and tooltip are
        // then set from agentVisibleChanged.
        m_session.agentPane().setAgentVisible(!m_session.agentPane().agentVisible());
    });
    drawToggleIcon();
    bar->addWidget(m_agentToggle);
    return bar;
}

void ProjectWindow::showAgentVisibility()
{
    const bool visible = m_session.agentPane().agentVisible();
    m_agentToggle->setChecked(visible);
    const QString help = visible ? u"Hide agent pane"_qs : u"Show agent pane"_qs;
    m_agentToggle->setToolTip(help);
    m_agentToggle->setAccessibleDescription(help);
    // Returns when the pane is already as wanted, so a repeated signal does not reapply the stored
    // width over one the user just dragged.
    if (visible == !m_agent->isHidden())
        return;
    m_agent->setVisible(visible);
    // When hidden its space went to the editor; showing it again gives back the stored width.
    if (visible)
        restoreAgentWidth();
}

void ProjectWindow::restoreAgentWidth()
{
    const int width = AgentPaneWidth::stored(*SettingsStore::current());
    // Until the splitter has been laid out its own width means nothing; the editor's share is
    // then only a placeholder that the first layout replaces.
    const int rest =
        std::max(m_detail->width() - width - m_detail->handleWidth(), editorMinimumWidth);
    m_detail->setSizes({rest, width});
}

void ProjectWindow::rememberAgentWidth()
{
    // Only a width the user can see counts; a hidden pane or a window not yet shown has none.
    if (!m_agent->isVisible())
        return;
    // Resized widths are clamped to the agent pane's bounds before they are compared or stored.
    const int width = AgentPaneWidth::clamped(m_agent->width());
    SettingsStore &settings = *SettingsStore::current();
    // Compared with what is stored as it is, so a stored width out of bounds is replaced by
    // the one laid out.
    bool isNumber = false;
    const double stored =
        settings.value(QString::fromLatin1(AgentPaneWidth::settingsKey)).toDouble(&isNumber);
    // The setting is written only when the width changed or the stored value is missing or not a
    // number, not on every resize event with the same width.
    if (!isNumber || stored != width)
        AgentPaneWidth::store(settings, width);
}

void ProjectWindow::drawToggleIcon()
{
    // Drawn in the palette's button text colour; changeEvent draws it again when the palette
    // changes so it follows the theme.
    m_agentToggle->setIcon(
        SymbolIcon::icon(Symbol::SidebarTrailing, palette().color(QPalette::ButtonText), 16));
}

bool ProjectWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_agent && event->type() == QEvent::Resize)
        rememberAgentWidth();
    return QWidget::eventFilter(watched, event);
}

void ProjectWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Skipped while the toggle does not exist yet.
    if (event->type() == QEvent::PaletteChange && m_agentToggle)
        drawToggleIcon();
}
