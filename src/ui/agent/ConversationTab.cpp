#include "ui/agent/ConversationTab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>

#include "ui/widgets/AccessibleRole.h"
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

ConversationTab::ConversationTab(const QUuid &conversationId, QWidget *parent)
    : QWidget(parent)
    , m_conversationId(conversationId)
    , m_spinner(new MiniSpinner(this))
    , m_title(new PlainLabel(this))
    , m_rename(new QLineEdit(this))
    , m_close(new SymbolButton(Symbol::XMark, 8, 1.8, 14, tr("Close chat"), this))
{
    setObjectName(u"agent-tab"_s);
    setFocusPolicy(Qt::StrongFocus);
    AccessibleRole::set(this, QAccessible::PageTab, AccessibleRole::Action::Press);
    setAcceptDrops(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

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
    m_rename->installEventFilter(this);
    m_rename->hide();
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
    m_rename->setFocus(Qt::OtherFocusReason);
}

void ConversationTab::endRename()
{
    const bool hadFocus = m_rename->hasFocus();
    m_renaming = false;
    updateLook();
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
    m_close->setVisible(m_active && !m_busy && !m_renaming);
    QPalette palette = m_title->palette();
    palette.setColor(QPalette::WindowText, m_active ? this->palette().color(QPalette::Text)
                                                    : LabelColours::secondary(this->palette()));
    m_title->setPalette(palette);
    update();
}

void ConversationTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(hasFocus() ? QPen(palette().color(QPalette::Highlight), 1.5) : Qt::NoPen);
    painter.setBrush(m_active ? LabelColours::faded(LabelColours::quaternary(palette()), 0.8)
                              : Qt::transparent);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), CornerRadius,
                            CornerRadius);
}

void ConversationTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateLook();
}

void ConversationTab::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
}

void ConversationTab::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_pressed || m_renaming)
        return;
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() >=
        QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
    }
}

void ConversationTab::mouseReleaseEvent(QMouseEvent *event)
{
    if (std::exchange(m_pressed, false) && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit clicked();
}

void ConversationTab::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        emit doubleClicked();
}

void ConversationTab::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    case Qt::Key_F2:
        emit doubleClicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ConversationTab::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}

QMimeData *ConversationTab::makeDragData() const
{
    return TabDragMime::make(TabDragMime::conversationTab,
                             m_conversationId.toString(QUuid::WithoutBraces));
}

void ConversationTab::startDrag()
{
    emit dragStarted();
    auto *drag = new QDrag(this);
    drag->setMimeData(makeDragData());
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
    emit dragFinished();
}

void ConversationTab::dragEnterEvent(QDragEnterEvent *event)
{
    if (!TabDragMime::carries(event->mimeData(), TabDragMime::conversationTab)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit dragEntered();
}

void ConversationTab::dragMoveEvent(QDragMoveEvent *event)
{
    if (!TabDragMime::carries(event->mimeData(), TabDragMime::conversationTab)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void ConversationTab::dropEvent(QDropEvent *event)
{
    if (!TabDragMime::carries(event->mimeData(), TabDragMime::conversationTab)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    emit dropped();
}

// Escape in the rename field cancels; focus leaving it keeps the field open.
bool ConversationTab::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_rename && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
        emit renameCancelled();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
