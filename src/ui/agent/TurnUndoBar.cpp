/*
 * Keeps a one-row strip in step with the newest assistant reply of the active conversation that
 * has a turn checkpoint, and lets the user undo or redo that turn. refresh recomputes the offered
 * reply into m_reply whenever the checkpoints or the agent pane change, then sets the bar's
 * visibility, the state label and the button title from it. press asks TurnCheckpoints to undo or
 * redo m_reply; its reverted signal reaches showOutcome, which fills the outcome line only while
 * that reply is still the one offered.
 */
#include "ui/agent/TurnUndoBar.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/agent/AgentConversation.h"
#include "core/session/AgentPaneState.h"
#include "core/session/ProjectSession.h"
#include "core/session/TurnCheckpoints.h"
#include "ui/widgets/PlainLabel.h"

using namespace Qt::StringLiterals;

TurnUndoBar::TurnUndoBar(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_state(new PlainLabel(this))
    , m_outcome(new PlainLabel(this))
    , m_button(new QPushButton(this))
{
    setObjectName(u"agent-turn-undo"_s);
    m_button->setObjectName(u"agent-undo-turn"_s);
    m_state->setObjectName(u"agent-turn-state"_s);
    m_outcome->setObjectName(u"agent-turn-outcome"_s);
    m_outcome->setWordWrap(true);
    m_state->setForegroundRole(QPalette::PlaceholderText);
    m_outcome->setForegroundRole(QPalette::PlaceholderText);
    QFont caption = m_state->font();
    // Both labels share the state label's font at 90 percent of its size, so a 13 pt font becomes
    // 11.7 pt.
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    m_state->setFont(caption);
    m_outcome->setFont(caption);
    m_outcome->hide();

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    row->addWidget(m_state, 1);
    row->addWidget(m_button);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(14, 6, 10, 6);
    column->setSpacing(4);
    column->addLayout(row);
    column->addWidget(m_outcome);

    connect(m_button, &QPushButton::clicked, this, &TurnUndoBar::press);
    TurnCheckpoints &checkpoints = session.turnCheckpoints();
    connect(&checkpoints, &TurnCheckpoints::checkpointsChanged, this, &TurnUndoBar::refresh);
    connect(&checkpoints, &TurnCheckpoints::reverted, this, &TurnUndoBar::showOutcome);
    const AgentPaneState *pane = &session.agentPane();
    // Switching conversations, changing the conversation list and starting or finishing a turn can
    // each change which reply is offered, so all three refresh the bar.
    for (auto notice : {&AgentPaneState::activeConversationIdChanged,
                        &AgentPaneState::conversationsChanged, &AgentPaneState::agentBusyChanged})
        connect(pane, notice, this, &TurnUndoBar::refresh);
    refresh();
}

// Walks the messages newest first and returns the first assistant message that has a checkpoint,
// so a later reply that left no checkpoint does not hide an earlier one: for [user, reply A with
// checkpoint, user, reply B without] it returns A. Returns nothing when no conversation is active
// or no reply has a checkpoint.
std::optional<QUuid> TurnUndoBar::lastUndoableReply() const
{
    const AgentConversation *conversation = m_session.agentPane().activeConversation();
    if (!conversation)
        return std::nullopt;
    const QList<AgentMessage> &messages = conversation->messages();
    const TurnCheckpoints &checkpoints = m_session.turnCheckpoints();
    for (auto it = messages.crbegin(); it != messages.crend(); ++it) {
        if (it->isAssistant() && checkpoints.find(it->id))
            return it->id;
    }
    return std::nullopt;
}

void TurnUndoBar::refresh()
{
    const std::optional<QUuid> reply =
        m_session.agentPane().agentBusy() ? std::nullopt : lastUndoableReply();
    // The outcome line describes one reply: it is hidden when the offered reply changes and kept
    // across refreshes for the same reply.
    if (reply != m_reply)
        m_outcome->hide();
    m_reply = reply;
    setVisible(reply.has_value());
    if (!reply)
        return;
    // Not null here: the reply came from lastUndoableReply in this same call, which only returns
    // ids that find resolves.
    const TurnCheckpoint *checkpoint = m_session.turnCheckpoints().find(*reply);
    const qsizetype files = checkpoint->paths().size();
    const AgentConversation *conversation = m_session.agentPane().activeConversation();
    // The message list is not empty because the reply was found in it; this picks the last-turn or
    // earlier-turn wording.
    const bool last = conversation->messages().last().id == *reply;
    if (checkpoint->undone)
        m_state->setText(tr("Undone"));
    else if (last)
        m_state->setText(files == 1 ? tr("The last turn changed 1 file")
                                    : tr("The last turn changed %1 files").arg(files));
    else
        m_state->setText(files == 1 ? tr("An earlier turn changed 1 file")
                                    : tr("An earlier turn changed %1 files").arg(files));
    m_state->setAccessibleName(m_state->text());
    m_button->setText(checkpoint->undone ? tr("Redo Turn") : tr("Undo Turn"));
}

void TurnUndoBar::press()
{
    if (!m_reply)
        return;
    TurnCheckpoints &checkpoints = m_session.turnCheckpoints();
    if (checkpoints.canUndo(*m_reply))
        checkpoints.undo(*m_reply);
    else if (checkpoints.canRedo(*m_reply))
        checkpoints.redo(*m_reply);
}

void TurnUndoBar::showOutcome(const QUuid &reply, const TurnUndoOutcome &outcome)
{
    // Outcomes for any other reply are ignored; an empty summary hides the line.
    if (reply != m_reply)
        return;
    const QString summary = outcome.summary();
    m_outcome->setText(summary);
    m_outcome->setAccessibleName(summary);
    m_outcome->setVisible(!summary.isEmpty());
}
