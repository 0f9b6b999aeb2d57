#pragma once

#include <optional>

#include <QUuid>
#include <QWidget>

class ProjectSession;
class PlainLabel;
class QPushButton;
struct TurnUndoOutcome;

// The strip under the transcript that offers to undo the last turn of the shown conversation
// that changed files ("Undo Turn"), or to redo it once undone ("Undone", "Redo Turn"), with a
// line on what the last undo or redo merged or left for the user. Hidden while a turn runs and
// when no turn of the conversation can be undone any more.
class TurnUndoBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TurnUndoBar)

public:
    explicit TurnUndoBar(ProjectSession &session, QWidget *parent = nullptr);

    // The reply whose turn the bar offers, if any.
    std::optional<QUuid> reply() const { return m_reply; }
    QPushButton *button() const { return m_button; }
    PlainLabel *stateLabel() const { return m_state; }
    PlainLabel *outcomeLabel() const { return m_outcome; }

private:
    void refresh();
    void press();
    void showOutcome(const QUuid &reply, const TurnUndoOutcome &outcome);
    std::optional<QUuid> lastUndoableReply() const;

    ProjectSession &m_session;
    PlainLabel *m_state;
    PlainLabel *m_outcome;
    QPushButton *m_button;
    std::optional<QUuid> m_reply;
};
