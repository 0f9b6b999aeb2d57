/*
 * Assembles the composer box as one column: the busy-elsewhere banner, the scrolling chip strip,
 * the refusal line, the editing banner, the slash suggestions, the message field and the control
 * row. It stores no draft or settings of its own: edits, sends, stops and mode or model choices go
 * straight to the session or its agent pane, and `refresh` reads everything back from them.
 * `bindConversation` moves its connections to whichever conversation the pane names as active and
 * rebuilds the chips. The attach button, offered images and the context ring's button are passed
 * on as signals for the owner to handle.
 */
#include "ui/agent/ComposerView.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/agent/AgentConversation.h"
#include "core/agent/ContextUsageText.h"
#include "core/session/ProjectSession.h"
#include "ui/agent/AttachmentChip.h"
#include "ui/agent/ComposerTextEdit.h"
#include "ui/agent/ContextUsageRing.h"
#include "ui/agent/ModeSelect.h"
#include "ui/agent/ModelSelect.h"
#include "ui/agent/SlashSuggestionList.h"
#include "ui/widgets/ErrorLabel.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/MiniSpinner.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/RoundSymbolButton.h"
#include "ui/widgets/SymbolButton.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qreal CornerRadius = 10;

PlainLabel *captionLabel(const QString &text, QWidget *parent)
{
    auto *label = new PlainLabel(text, parent);
    QFont caption = label->font();
    caption.setPointSizeF(caption.pointSizeF() - 1.5);
    label->setFont(caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

// `m_chips` stays null until the chip row is built in the body, and the control-row members are
// only set by `makeControlRow`.
ComposerView::ComposerView(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_busyBanner(makeBusyBanner())
    , m_attachments(new QScrollArea(this))
    , m_chips(nullptr)
    , m_refusal(new ErrorLabel(this))
    , m_editingBanner(makeEditingBanner())
    , m_suggestions(new SlashSuggestionList(this))
    , m_field(new ComposerTextEdit(this))
{
    setObjectName(u"agent-composer-box"_s);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 8);
    column->setSpacing(8);
    column->addWidget(m_busyBanner);

    auto *chipRow = new QWidget;
    m_chips = new QHBoxLayout(chipRow);
    m_chips->setContentsMargins(0, 0, 0, 0);
    m_chips->setSpacing(6);
    // The stretch stays the row's last item: chips are inserted before it, and `showAttachments`
    // removes every item but it.
    m_chips->addStretch(1);
    m_attachments->setObjectName(u"agent-attachments"_s);
    m_attachments->setAccessibleName(tr("Attachments"));
    m_attachments->setWidget(chipRow);
    m_attachments->setWidgetResizable(true);
    m_attachments->setFrameShape(QFrame::NoFrame);
    m_attachments->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_attachments->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The chips' own buttons take the focus; the strip around them is no stop of its own.
    m_attachments->setFocusPolicy(Qt::NoFocus);
    m_attachments->viewport()->setAutoFillBackground(false);
    chipRow->setAutoFillBackground(false);
    column->addWidget(m_attachments);
    m_refusal->setObjectName(u"agent-attach-refused"_s);
    m_refusal->setMaximumLines(3);
    QFont caption = m_refusal->font();
    caption.setPointSizeF(caption.pointSizeF() - 1.5);
    m_refusal->setFont(caption);
    m_refusal->setMessage(std::nullopt);
    column->addWidget(m_refusal);
    column->addWidget(m_editingBanner);
    column->addWidget(m_suggestions);
    column->addWidget(m_field);
    // `makeControlRow` must run before `bindConversation` below, because `refresh` uses the
    // selects and buttons it creates.
    column->addWidget(makeControlRow());

    // Only the user's own edits arrive here, since `showText` emits no `edited`, so text the view
    // puts in from the conversation is never written back to it.
    connect(m_field, &ComposerTextEdit::edited, this, [this](const QString &text) {
        // With no active conversation, the typed text is stored nowhere.
        if (m_conversation)
            m_conversation->setComposer(text);
    });
    // Return in the field and the Send button both end in the same session call.
    connect(m_field, &ComposerTextEdit::submitRequested, this,
            [this] { m_session.sendComposer(); });
    connect(m_field, &ComposerTextEdit::imagesOffered, this, &ComposerView::imagesOffered);
    connect(m_suggestions, &SlashSuggestionList::commandChosen, this, [this](const QString &name) {
        m_session.completeSlashCommand(name);
        // After a command is picked from the list, focus goes back to the field so typing can
        // continue.
        m_field->setFocus(Qt::OtherFocusReason);
    });

    // Both changes rebind; `bindConversation` compares pointers, so a call that finds the same
    // conversation only shows its chips and state again.
    connect(&session.agentPane(), &AgentPaneState::activeConversationIdChanged, this,
            &ComposerView::bindConversation);
    connect(&session.agentPane(), &AgentPaneState::conversationsChanged, this,
            &ComposerView::bindConversation);
    // These settings only change what `refresh` reads; the bound conversation stays as it is.
    connect(&session.agentPane(), &AgentPaneState::agentBusyChanged, this, &ComposerView::refresh);
    connect(&session.agentPane(), &AgentPaneState::busyConversationIdChanged, this,
            &ComposerView::refresh);
    connect(&session.agentPane(), &AgentPaneState::agentModeChanged, this, &ComposerView::refresh);
    connect(&session.agentPane(), &AgentPaneState::agentAutoChanged, this, &ComposerView::refresh);
    connect(&session.agentPane(), &AgentPaneState::agentModelIdChanged, this,
            &ComposerView::refresh);
    bindConversation();
}

QWidget *ComposerView::makeBusyBanner()
{
    auto *banner = new QWidget(this);
    banner->setObjectName(u"agent-busy-elsewhere"_s);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    row->addWidget(new MiniSpinner(banner));
    PlainLabel *text =
        captionLabel(tr("Agent is running in another tab — one run at a time."), banner);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    banner->setAccessibleName(text->text());
    return banner;
}

QWidget *ComposerView::makeEditingBanner()
{
    auto *banner = new QWidget(this);
    banner->setObjectName(u"agent-editing"_s);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    // The pencil is a button used as an icon: it takes no focus, and clicks pass through it.
    auto *pencil = new SymbolButton(Symbol::PencilLine, 11, 1.3, 14, tr("Editing"), banner);
    pencil->setFocusPolicy(Qt::NoFocus);
    pencil->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(pencil);
    PlainLabel *text =
        captionLabel(tr("Editing an earlier message — sending re-runs from there."), banner);
    text->setWordWrap(true);
    row->addWidget(text, 1);
    auto *cancel = new QPushButton(tr("Cancel"), banner);
    cancel->setObjectName(u"agent-edit-cancel"_s);
    cancel->setFlat(true);
    cancel->setFont(text->font());
    cancel->setForegroundRole(QPalette::PlaceholderText);
    connect(cancel, &QPushButton::clicked, this, [this] { m_session.cancelEditing(); });
    row->addWidget(cancel);
    return banner;
}

QWidget *ComposerView::makeControlRow()
{
    auto *controls = new QWidget(this);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    m_mode = new ModeSelect(controls);
    connect(m_mode, &ModeSelect::modeChosen, this,
            [this](AgentMode mode) { m_session.agentPane().setAgentMode(mode); });
    row->addWidget(m_mode);
    m_model = new ModelSelect(controls);
    connect(m_model, &ModelSelect::autoChosen, this,
            [this](bool on) { m_session.agentPane().setAgentAuto(on); });
    connect(m_model, &ModelSelect::modelIdChosen, this,
            [this](const QString &id) { m_session.agentPane().setAgentModelId(id); });
    row->addWidget(m_model);
    row->addStretch(1);

    auto *context = new QPushButton(controls);
    context->setObjectName(u"agent-context-usage"_s);
    context->setAccessibleName(tr("Context usage"));
    context->setFlat(true);
    context->setFixedSize(22, 22);
    m_ring = new ContextUsageRing(context);
    // Clicks pass through the ring to the button underneath it, which emits the toggle.
    m_ring->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Centres the ring in the 22 × 22 button; for example, a ring with a 16 × 16 hint sits at (3,
    // 3).
    m_ring->move((22 - m_ring->sizeHint().width()) / 2, (22 - m_ring->sizeHint().height()) / 2);
    connect(context, &QPushButton::clicked, this, &ComposerView::contextUsageToggled);
    m_context = context;
    row->addWidget(context);

    m_attach = new SymbolButton(Symbol::Paperclip, 17, 1.4, 22,
                                tr("Attach images — e.g. what a character looks like"), controls);
    m_attach->setObjectName(u"agent-attach"_s);
    connect(m_attach, &SymbolButton::clicked, this, &ComposerView::attachRequested);
    row->addWidget(m_attach);

    m_send = new RoundSymbolButton(Symbol::ArrowUp, 11, 2, 22, tr("Send"), controls);
    m_send->setObjectName(u"agent-send"_s);
    connect(m_send, &RoundSymbolButton::clicked, this, [this] { m_session.sendComposer(); });
    // Both round buttons are watched for double clicks; see `eventFilter`.
    m_send->installEventFilter(this);
    row->addWidget(m_send);
    m_stop = new RoundSymbolButton(Symbol::StopFill, 9, 1.5, 22, tr("Stop"), controls);
    m_stop->setObjectName(u"agent-stop"_s);
    connect(m_stop, &RoundSymbolButton::clicked, this, [this] { m_session.stopAgent(); });
    m_stop->installEventFilter(this);
    row->addWidget(m_stop);
    return controls;
}

void ComposerView::setContextUsage(double usage)
{
    m_ring->setUsage(usage);
    m_context->setToolTip(ContextUsageText::ringHelp(usage));
    // The ring is drawn; a screen reader hears the same words as the tooltip.
    m_context->setAccessibleDescription(ContextUsageText::ringHelp(usage));
}

void ComposerView::setAttachmentRefusal(const QString &message)
{
    // An empty message becomes no message, which clears the refusal line.
    m_refusal->setMessage(message.isEmpty() ? std::nullopt : std::make_optional(message));
}

// Follows the active conversation: its draft, attachments and editing state.
void ComposerView::bindConversation()
{
    AgentConversation *active = m_session.agentPane().activeConversation();
    if (active != m_conversation) {
        // `disconnect(this)` removes every connection from the old conversation to this view, so a
        // conversation left behind no longer refreshes it.
        if (m_conversation)
            m_conversation->disconnect(this);
        m_conversation = active;
        // Said of another conversation's attachments.
        setAttachmentRefusal(QString());
        if (active) {
            connect(active, &AgentConversation::composerChanged, this, &ComposerView::refresh);
            connect(active, &AgentConversation::pendingAttachmentsChanged, this,
                    &ComposerView::showAttachments);
            connect(active, &AgentConversation::editingMessageIdChanged, this,
                    &ComposerView::refresh);
        }
    }
    // Runs even when the conversation is the same, so a changed list of conversations also shows
    // fresh chips.
    showAttachments();
    refresh();
}

void ComposerView::showAttachments()
{
    // Takes from the front until only the trailing stretch is left; the stretch is never taken, so
    // every item removed here holds a chip.
    while (m_chips->count() > 1) {
        QLayoutItem *item = m_chips->takeAt(0);
        delete item->widget();
        delete item;
    }
    // An empty list, so the reference below has something to bind to when there is no
    // conversation.
    const QList<ChatAttachment> none;
    const QList<ChatAttachment> &attachments =
        m_conversation ? m_conversation->pendingAttachments() : none;
    for (const ChatAttachment &attachment : attachments) {
        auto *chip = new AttachmentChip(attachment, m_attachments->widget());
        connect(chip, &AttachmentChip::removeRequested, this, [this](const QUuid &id) {
            if (!m_conversation)
                return;
            // Reads the conversation's list at click time and drops the entry by id, so the
            // removal still works after the list has changed since the chips were made; the strip
            // is rebuilt when the conversation signals the change.
            QList<ChatAttachment> kept = m_conversation->pendingAttachments();
            kept.removeIf([&](const ChatAttachment &each) { return each.id == id; });
            m_conversation->setPendingAttachments(kept);
        });
        // `count() - 1` is the stretch's index: with two chips and the stretch, the count is 3 and
        // the new chip goes to index 2, just before the stretch.
        m_chips->insertWidget(m_chips->count() - 1, chip);
        // Tab reaches a chip's buttons just before the message field, not after the whole
        // window as a late-made widget would be.
        for (QAbstractButton *button : chip->findChildren<QAbstractButton *>()) {
            // Each call puts the button straight before the field; that button then becomes the
            // field's previous widget, so the buttons follow one another in the order they were
            // made, all ahead of the field.
            QWidget::setTabOrder(m_field->previousInFocusChain(), button);
        }
    }
    m_attachments->setVisible(!attachments.isEmpty());
    // Both scroll bars are off, so the strip is sized to the chip row's height hint.
    if (!attachments.isEmpty())
        m_attachments->setFixedHeight(m_attachments->widget()->sizeHint().height());
}

void ComposerView::refresh()
{
    const QString composer = m_conversation ? m_conversation->composer() : QString();
    // `showText` skips equal text, so an edit that comes back through `composerChanged` and this
    // method leaves the caret where it was.
    m_field->showText(composer);
    m_field->setPlaceholderText(AgentModes::promptPlaceholder(m_session.agentPane().agentMode()));
    m_suggestions->setCommands(m_session.composerSlashSuggestions());
    m_busyBanner->setVisible(busyElsewhere());
    m_editingBanner->setVisible(m_conversation && m_conversation->editingMessageId());
    m_mode->setMode(m_session.agentPane().agentMode());
    m_model->setAuto(m_session.agentPane().agentAuto());
    m_model->setModelId(m_session.agentPane().agentModelId());
    // When the active conversation is running, Stop is shown in Send's place; otherwise Send is
    // shown, so exactly one of the two is visible.
    m_send->setVisible(!busyHere());
    m_send->setEnabled(canSend());
    m_stop->setVisible(busyHere());
}

bool ComposerView::busyHere() const
{
    // While idle, both this and `busyElsewhere` are false; during a run, exactly one of them is
    // true.
    return m_session.agentPane().agentBusy() && m_session.agentPane().busyConversationId() ==
                                                    m_session.agentPane().activeConversationId();
}

bool ComposerView::busyElsewhere() const
{
    return m_session.agentPane().agentBusy() && m_session.agentPane().busyConversationId() !=
                                                    m_session.agentPane().activeConversationId();
}

bool ComposerView::canSend() const
{
    // Sending is blocked while any conversation runs, not only this one, and a draft of nothing
    // but spaces does not count as text.
    return !m_session.agentPane().agentBusy() && m_conversation &&
           !m_conversation->composer().trimmed().isEmpty();
}

void ComposerView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(LabelColours::faded(LabelColours::quaternary(palette()), 0.4));
    // Paints the box's rounded background at 0.4 of the quaternary label colour; the children draw
    // over it.
    painter.drawRoundedRect(QRectF(rect()), CornerRadius, CornerRadius);
}

// Escape anywhere in the composer leaves the editing of an earlier message.
void ComposerView::keyPressEvent(QKeyEvent *event)
{
    // Escape is consumed here; every other key goes to `QWidget`'s default handling.
    if (event->key() == Qt::Key_Escape) {
        m_session.cancelEditing();
        return;
    }
    QWidget::keyPressEvent(event);
}

// Send and Stop share one place and swap at once: the second press of a double click lands on
// the other one. Neither takes it, so a double click on Stop sends no draft and one on Send does
// not stop the turn it started.
bool ComposerView::eventFilter(QObject *watched, QEvent *event)
{
    // Returning true drops the double click on both buttons before either of them sees it.
    if ((watched == m_send || watched == m_stop) && event->type() == QEvent::MouseButtonDblClick)
        return true;
    return QWidget::eventFilter(watched, event);
}
