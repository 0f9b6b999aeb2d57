#pragma once

#include <QMimeData>
#include <QPointer>
#include <QWidget>

class AgentConversation;
class ComposerTextEdit;
class ContextUsageRing;
class ErrorLabel;
class RoundSymbolButton;
class SymbolButton;
class ModeSelect;
class ModelSelect;
class ProjectSession;
class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class SlashSuggestionList;

// The agent pane's composer for the active conversation: the busy-elsewhere banner, the pending
// attachments, the editing banner, the slash suggestions, the message field and the row of
// mode, model, context, attach and send/stop. Reads everything from the session each time it
// changes and writes every edit straight back, so switching tabs switches drafts.
class ComposerView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComposerView)

public:
    explicit ComposerView(ProjectSession &session, QWidget *parent = nullptr);

    ComposerTextEdit *field() const { return m_field; }
    // Re-reads the context figures (the pane calls it when they may have changed).
    void setContextUsage(double usage);
    // Says which files were not attached, under the attachments; an empty text hides it.
    void setAttachmentRefusal(const QString &message);

signals:
    void contextUsageToggled();
    void attachRequested();
    void imagesOffered(const QMimeData *data);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeBusyBanner();
    QWidget *makeEditingBanner();
    QWidget *makeControlRow();
    void bindConversation();
    void showAttachments();
    void refresh();
    bool busyHere() const;
    bool busyElsewhere() const;
    bool canSend() const;

    ProjectSession &m_session;
    QPointer<AgentConversation> m_conversation;
    QWidget *m_busyBanner;
    QScrollArea *m_attachments;
    QHBoxLayout *m_chips;
    ErrorLabel *m_refusal;
    QWidget *m_editingBanner;
    SlashSuggestionList *m_suggestions;
    ComposerTextEdit *m_field;
    ModeSelect *m_mode = nullptr;
    ModelSelect *m_model = nullptr;
    QAbstractButton *m_context = nullptr;
    ContextUsageRing *m_ring = nullptr;
    SymbolButton *m_attach = nullptr;
    RoundSymbolButton *m_send = nullptr;
    RoundSymbolButton *m_stop = nullptr;
};
