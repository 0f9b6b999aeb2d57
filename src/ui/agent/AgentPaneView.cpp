/*
 * Lays out the agent pane as one column (conversation tabs, transcript, turn undo bar, an optional
 * context-usage panel, composer) and wires it to the project session. Session state reaches
 * TranscriptTabs through showActiveConversation and showTurnInputs. It reaches the composer's ring
 * and the panel through showContextFigures. Turn updates are throttled to one per transcript frame
 * and context updates are debounced by 150 ms; each timer is stopped when its handler runs
 * directly. Requests from the transcript, composer and shortcut go back to the session as calls,
 * and attachments load asynchronously onto the conversation that was active when loading began.
 */
#include "ui/agent/AgentPaneView.h"

#include <QFrame>
#include <QMimeData>
#include <QShortcut>
#include <QVBoxLayout>

#include "core/agent/AgentConversation.h"
#include "core/session/ProjectSession.h"
#include "ui/agent/ComposerTextEdit.h"
#include "ui/agent/ComposerView.h"
#include "ui/agent/ContextUsagePanel.h"
#include "ui/agent/ConversationTabStrip.h"
#include "ui/agent/TranscriptTabs.h"
#include "ui/agent/TranscriptTextView.h"
#include "ui/agent/TurnUndoBar.h"

using namespace Qt::StringLiterals;

namespace {

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

constexpr int ContextDebounce = 150; // ms

} // namespace

AgentPaneView::AgentPaneView(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_tabs(new ConversationTabStrip(session, this))
    , m_transcripts(new TranscriptTabs(this))
    , m_contextPanel(new ContextUsagePanel(this))
    , m_contextPanelBox(new QWidget(this))
    , m_composer(new ComposerView(session, this))
    , m_contextTimer(new QTimer(this))
{
    setObjectName(u"agent-pane"_s);
    setAccessibleName(tr("Agent"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabs);
    column->addWidget(divider(this));
    // Stretch factor 1 gives the transcript all the height the other rows leave.
    column->addWidget(m_transcripts, 1);
    column->addWidget(new TurnUndoBar(session, this));
    column->addWidget(divider(this));
    auto *panelInset = new QVBoxLayout(m_contextPanelBox);
    // No bottom margin: the composer's own 10-pixel top inset provides the gap below the panel.
    panelInset->setContentsMargins(10, 10, 10, 0);
    panelInset->addWidget(m_contextPanel);
    m_contextPanelBox->hide();
    column->addWidget(m_contextPanelBox);
    auto *composerInset = new QVBoxLayout;
    composerInset->setContentsMargins(10, 10, 10, 10);
    composerInset->addWidget(m_composer);
    column->addLayout(composerInset);

    connect(m_transcripts, &TranscriptTabs::editMessageRequested, this,
            [this](const QUuid &id) { m_session.beginEditing(id); });
    connect(m_transcripts, &TranscriptTabs::thoughtToggleRequested, this,
            [this](const QUuid &id, int index) { m_session.toggleThought(id, index); });
    connect(m_transcripts, &TranscriptTabs::liveThinkingToggleRequested, this,
            [this] { m_session.toggleLiveThinking(); });
    m_transcripts->setFileOpener([this](const QString &path) { m_session.open(path); });
    const auto followCloneRoot = [this] { m_transcripts->setCloneRoot(m_session.localURL()); };
    followCloneRoot();
    connect(&session, &ProjectSession::localURLChanged, this, followCloneRoot);
    connect(m_contextPanel, &ContextUsagePanel::closeRequested, this,
            [this] { setShowContextUsage(false); });
    connect(m_composer, &ComposerView::contextUsageToggled, this,
            [this] { setShowContextUsage(!m_showContextUsage); });
    // The file dialog runs an event loop of its own: queued, so the press that asked for it is
    // over first, and an assistive tool's Press gets its answer rather than waiting for the
    // dialog to close.
    connect(m_composer, &ComposerView::attachRequested, this, &AgentPaneView::pickAttachments,
            Qt::QueuedConnection);
    connect(m_composer, &ComposerView::imagesOffered, this, &AgentPaneView::attachImages);

    // Coalesces bursts of turn changes: turnInputsChanged starts the timer only when it is idle,
    // so a flurry of activity and reasoning updates yields one refresh per frame interval, counted
    // from the first change.
    m_turnInputsTimer.setSingleShot(true);
    m_turnInputsTimer.setInterval(TranscriptTextView::FrameInterval);
    connect(&m_turnInputsTimer, &QTimer::timeout, this, &AgentPaneView::showTurnInputs);
    m_contextTimer->setObjectName(u"agent-context-refresh"_s);
    m_contextTimer->setSingleShot(true);
    m_contextTimer->setInterval(ContextDebounce);
    connect(m_contextTimer, &QTimer::timeout, this, &AgentPaneView::showContextFigures);

    const auto turnInputsChanged = [this] {
        if (!m_turnInputsTimer.isActive())
            m_turnInputsTimer.start();
    };
    // Unlike the turn timer, this one restarts on each change, so the figures are recomputed 150
    // ms after the last change in a burst.
    const auto contextChanged = [this] { m_contextTimer->start(); };
    connect(&session.agentPane(), &AgentPaneState::conversationsChanged, this,
            &AgentPaneView::showActiveConversation);
    connect(&session.agentPane(), &AgentPaneState::activeConversationIdChanged, this,
            &AgentPaneView::showActiveConversation);
    const AgentPaneState *pane = &session.agentPane();
    for (auto notice :
         {&AgentPaneState::agentBusyChanged, &AgentPaneState::busyConversationIdChanged,
          &AgentPaneState::agentActivityChanged, &AgentPaneState::agentReasoningChanged,
          &AgentPaneState::liveThinkingCollapsedChanged, &AgentPaneState::expandedThoughtsChanged})
        connect(pane, notice, this, turnInputsChanged);
    // agentBusyChanged is in this list as well as the turn list, so the start or end of a turn
    // refreshes both.
    for (auto notice :
         {&AgentPaneState::activeConversationIdChanged, &AgentPaneState::conversationsChanged,
          &AgentPaneState::agentAutoChanged, &AgentPaneState::agentModelIdChanged,
          &AgentPaneState::agentModeChanged, &AgentPaneState::agentBusyChanged})
        connect(pane, notice, this, contextChanged);
    // The draft is no part of the estimate: typing never recomputes it.
    connect(&session.files(), &ProjectFiles::filesChanged, this, contextChanged);

    // Sends from wherever the focus is in the pane: a tab, the transcript, the selectors.
    auto *sendShortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return), this);
    // WidgetWithChildrenShortcut lets the shortcut fire while focus is anywhere inside this pane,
    // not only in the composer.
    sendShortcut->setContext(Qt::WidgetWithChildrenShortcut);
    connect(sendShortcut, &QShortcut::activated, this, [this] { m_session.sendComposer(); });

    // Fills the views from the session's current state, since the signals above only report later
    // changes.
    showActiveConversation();
    showContextFigures();
}

void AgentPaneView::setShowContextUsage(bool shown)
{
    // The panel is not updated while hidden, so showing it refreshes the figures at once.
    m_showContextUsage = shown;
    m_contextPanelBox->setVisible(shown);
    if (shown)
        showContextFigures();
}

void AgentPaneView::setFilePicker(AttachmentSource::FilePicker picker)
{
    m_attachments.setFilePicker(std::move(picker));
}

void AgentPaneView::showActiveConversation()
{
    // Calling this directly also stops a pending turn refresh, so the newly shown tab gets current
    // inputs at once.
    showTurnInputs();
    m_transcripts->showConversation(m_session.agentPane().conversations(),
                                    m_session.agentPane().activeConversation());
    // The ring follows the last turn's usage of whichever conversation is shown.
    AgentConversation *active = m_session.agentPane().activeConversation();
    // Nothing needs rewiring while the same conversation stays active, which avoids a second
    // lastUsageChanged connection.
    if (active == m_usageSource)
        return;
    // Drops every connection from the old conversation to this view, including its
    // lastUsageChanged one.
    if (m_usageSource)
        m_usageSource->disconnect(this);
    m_usageSource = active;
    if (active)
        connect(active, &AgentConversation::lastUsageChanged, this,
                [this] { m_contextTimer->start(); });
}

// The activity line and live reasoning belong to the running turn's own tab only.
void AgentPaneView::showTurnInputs()
{
    m_turnInputsTimer.stop();
    // True only when a turn is running and belongs to the conversation on screen; another tab's
    // activity and reasoning are not shown here.
    const bool busyHere =
        m_session.agentPane().agentBusy() &&
        m_session.agentPane().busyConversationId() == m_session.agentPane().activeConversationId();
    // Editing is disabled while any conversation is busy, not only the shown one.
    m_transcripts->setEditable(!m_session.agentPane().agentBusy());
    m_transcripts->setActivity(busyHere ? m_session.agentPane().agentActivity() : std::nullopt);
    m_transcripts->setReasoning(busyHere ? m_session.agentPane().agentReasoning() : std::nullopt);
    m_transcripts->setThinkingCollapsed(m_session.agentPane().liveThinkingCollapsed());
    m_transcripts->setExpandedThoughts(m_session.agentPane().expandedThoughts());
}

void AgentPaneView::showContextFigures()
{
    // Stopping the timer keeps a pending debounce from recomputing the same figures again.
    m_contextTimer->stop();
    const double usage = m_session.contextUsage();
    m_composer->setContextUsage(usage);
    if (m_showContextUsage) {
        m_contextPanel->setUsage(usage, m_session.contextBreakdown(), m_session.contextTokensUsed(),
                                 m_session.contextWindowTokens());
    }
}

void AgentPaneView::pickAttachments()
{
    const QStringList paths = m_attachments.pickFiles(this);
    // A cancelled dialog returns no paths and leaves any earlier refusal message in place.
    if (!paths.isEmpty()) {
        m_composer->setAttachmentRefusal(QString());
        appendAttachments(AttachmentSource::load(paths));
    }
}

void AgentPaneView::attachImages(const QMimeData *data)
{
    m_composer->setAttachmentRefusal(QString());
    appendAttachments(AttachmentSource::fromMimeData(*data));
}

void AgentPaneView::appendAttachments(QCoro::Task<AttachmentBatch> loading)
{
    // Captured as a QPointer: if the conversation is destroyed before loading finishes, target
    // becomes null and the batch is dropped.
    QPointer<AgentConversation> target = m_session.agentPane().activeConversation();
    QCoro::connect(std::move(loading), this, [this, target](const AttachmentBatch &batch) {
        // The batch goes to the conversation that was active when loading began, even if the user
        // has since switched tabs. New attachments are appended after those already pending.
        if (target && !batch.attachments.isEmpty())
            target->setPendingAttachments(target->pendingAttachments() + batch.attachments);
        // The composer shows the active conversation, so the refusal message is set only when that
        // conversation is still the target.
        if (target && target == m_session.agentPane().activeConversation())
            m_composer->setAttachmentRefusal(AttachmentSource::refusalMessage(batch.refused));
    });
}
