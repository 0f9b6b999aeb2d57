/*
 * Implements one conversation tab. A horizontal row holds a spinner, the title label, a hidden
 * rename field and a close button. updateLook derives which of them show from three flags: active,
 * busy and renaming. The tab only emits signals (double click, F2, Return, Escape, close) and
 * leaves the decisions to its owner. That includes calling endRename after a commit or cancel,
 * since the tab never leaves rename mode on its own.
 */
#include "ui/agent/ConversationTab.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>

#include "core/agent/UuidText.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/LiteralText.h"
#include "ui/widgets/MiniSpinner.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"
#include "ui/widgets/TabDragMime.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int RenameWidth = 110;
constexpr qreal CornerRadius = 6;

} // namespace

// The base tab gets the conversation id as text, which is the payload a drag of this tab carries.
ConversationTab::ConversationTab(const QUuid &conversationId, QWidget *parent)
    : DraggableTab(TabDragMime::conversationTab, UuidText::toString(conversationId), parent)
    , m_conversationId(conversationId)
    , m_spinner(new MiniSpinner(this))
    , m_title(new PlainLabel(this))
    , m_rename(new QLineEdit(this))
    , m_close(new SymbolButton(Symbol::XMark, 8, 1.8, 14, tr("Close chat"), this))
{
    setObjectName(u"agent-tab"_s);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(9, 4, 9, 4);
    row->setSpacing(5);
    row->addWidget(m_spinner);
    row->addWidget(m_title);
    row->addWidget(m_rename);
    row->addWidget(m_close);

    m_rename->setObjectName(u"agent-tab-rename"_s);
    m_rename->setPlaceholderText(tr("Name"));
    m_rename->setAccessibleName(tr("Chat name"));
    m_rename->setFixedWidth(RenameWidth);
    // The filter lets the tab see the field's key presses so that Escape can be caught in
    // eventFilter.
    m_rename->installEventFilter(this);
    m_rename->hide();
    // Return only reports the typed text. The field stays open until the owner calls endRename.
    connect(m_rename, &QLineEdit::returnPressed, this,
            [this] { emit renameCommitted(m_rename->text()); });

    m_close->setObjectName(u"agent-tab-close"_s);
    m_close->setFocusPolicy(Qt::TabFocus);
    connect(m_close, &SymbolButton::clicked, this, &ConversationTab::closeClicked);
    m_spinner->hide();
    updateLook();
}

void ConversationTab::setTitle(const QString &title)
{
    m_title->setText(title);
    setToolTip(LiteralText::toolTip(title));
    setAccessibleName(title);
}

QString ConversationTab::title() const
{
    return m_title->text();
}

void ConversationTab::setActive(bool active)
{
    setAccessibleSelected(active);
    // std::exchange returns the old flag, so the look is redrawn only when the value really
    // changes. The accessible selected state is still set on every call.
    if (std::exchange(m_active, active) != active)
        updateLook();
}

void ConversationTab::setBusy(bool busy)
{
    if (std::exchange(m_busy, busy) != busy)
        updateLook();
}

void ConversationTab::beginRename(const QString &draft)
{
    m_renaming = true;
    m_rename->setText(draft);
    m_rename->selectAll();
    updateLook();
    // Focus is given after updateLook, because the field must be visible to accept focus.
    m_rename->setFocus(Qt::OtherFocusReason);
}

void ConversationTab::endRename()
{
    // Focus is sampled before the field is hidden. Once updateLook hides it, the field can no
    // longer report having had focus.
    const bool hadFocus = m_rename->hasFocus();
    m_renaming = false;
    updateLook();
    // This returns keyboard focus to the tab itself only if the user was typing in the field, so
    // closing a rename elsewhere does not steal focus.
    if (hadFocus)
        setFocus(Qt::OtherFocusReason);
}

bool ConversationTab::isRenaming() const
{
    return m_renaming;
}

void ConversationTab::updateLook()
{
    m_spinner->setVisible(m_busy);
    m_title->setVisible(!m_renaming);
    m_rename->setVisible(m_renaming);
    // The close button shows only on the active tab, and only while it is neither running a turn
    // nor being renamed.
    m_close->setVisible(m_active && !m_busy && !m_renaming);
    tintTitle(m_title, m_active);
    update();
}

void ConversationTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A 1.5-pixel highlight ring marks keyboard focus. The 0.75 inset below is half that pen
    // width, which keeps the ring inside the widget.
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1.5) : Qt::NoPen);
    painter.setBrush(m_active ? LabelColours::faded(LabelColours::quaternary(palette()), 0.8)
                              : Qt::transparent);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), CornerRadius,
                            CornerRadius);
}

void ConversationTab::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ConversationTab::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2)
        emit doubleClicked();
    else
        DraggableTab::keyPressEvent(event);
}

// Escape in the rename field cancels; focus leaving it keeps the field open.
bool ConversationTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rename && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit renameCancelled();
        // Returning true consumes the Escape press, so the line edit never sees it.
        return true;
    }
    return DraggableTab::eventFilter(watched, event);
}
