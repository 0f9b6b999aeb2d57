#pragma once

#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/agent/ChatAttachment.h"
#include "ui/agent/AttachmentSource.h"

class AgentConversation;
class ComposerView;
class ContextUsagePanel;
class ConversationTabStrip;
class ProjectSession;
class QMimeData;
class TranscriptTabs;

// The agent column of a project window: the conversation tabs, the active conversation's
// transcript, the context-usage panel when asked for, and the composer. Everything it shows is
// read from the session and every action is a session operation; it keeps only what is its
// own (whether the panel is open, the tab being renamed or dragged).
class AgentPaneView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AgentPaneView)

public:
    explicit AgentPaneView(ProjectSession &session, QWidget *parent = nullptr);

    ProjectSession &session() const { return m_session; }
    ConversationTabStrip *tabStrip() const { return m_tabs; }
    TranscriptTabs *transcripts() const { return m_transcripts; }
    ComposerView *composer() const { return m_composer; }
    bool showContextUsage() const { return m_showContextUsage; }
    void setShowContextUsage(bool shown);
    void setFilePicker(AttachmentSource::FilePicker picker);

    // Asks for image files and adds each one that reads as an image to the active
    // conversation's pending attachments, once encoded; files that do not are skipped.
    void pickAttachments();
    void attachImages(const QMimeData *data);

private:
    void showActiveConversation();
    void showTurnInputs();
    void showContextFigures();
    // Adds what `loading` gives to the conversation active now, when it is done, and says
    // which files it refused.
    void appendAttachments(QCoro::Task<AttachmentBatch> loading);

    ProjectSession &m_session;
    ConversationTabStrip *m_tabs;
    TranscriptTabs *m_transcripts;
    ContextUsagePanel *m_contextPanel;
    QWidget *m_contextPanelBox;
    ComposerView *m_composer;
    bool m_showContextUsage = false;
    AttachmentSource m_attachments;
    QPointer<AgentConversation> m_usageSource;
    // Streamed activity and reasoning reach the transcript at most once per frame; the
    // context figures once a burst of changes is over.
    QTimer m_turnInputsTimer;
    QTimer *m_contextTimer;
};
