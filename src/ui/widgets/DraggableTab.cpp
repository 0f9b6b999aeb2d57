/*
 * Turns mouse, key, context-menu and drag events into the tab's signals. A left press records its
 * point; a move past the drag distance clears the press and runs a blocking drag between
 * dragStarted and dragFinished; a release inside the tab that still holds the press emits clicked.
 * Incoming drags are taken only when they carry this tab's drag type.
 */
#include "ui/widgets/DraggableTab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QKeyEvent>
#include <QMimeData>

#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/TabDragMime.h"

DraggableTab::DraggableTab(const QString &dragType, const QString &dragKey, QWidget *parent)
    : QWidget(parent)
    , m_dragType(dragType)
    , m_dragKey(dragKey)
{
    // Strong focus, so both Tab and a click focus the tab and Space or Return can then work it.
    setFocusPolicy(Qt::StrongFocus);
    AccessibleRole::set(this, QAccessible::PageTab, AccessibleRole::Action::Press);
    setAcceptDrops(true);
    // Qt repaints the tab as the pointer enters and leaves it.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QMimeData *DraggableTab::makeDragData() const
{
    return TabDragMime::make(m_dragType, m_dragKey);
}

void DraggableTab::setAccessibleSelected(bool selected)
{
    AccessibleRole::setSelected(this, selected);
}

void DraggableTab::tintTitle(PlainLabel *title, bool current) const
{
    QPalette colours = title->palette();
    colours.setColor(QPalette::WindowText, current ? palette().color(QPalette::Text)
                                                   : LabelColours::secondary(palette()));
    title->setPalette(colours);
}

void DraggableTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        updateLook();
}

void DraggableTab::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_pressPosition = event->position().toPoint();
}

void DraggableTab::mouseMoveEvent(QMouseEvent *event)
{
    // With canStartDrag false the press stays set, so a release inside the tab still clicks.
    if (!m_pressed || !canStartDrag())
        return;
    // Manhattan distance: with a drag distance of 10, a move of (6, 5) gives 11 and starts the
    // drag. Clearing the press first keeps the later release from clicking.
    if ((event->position().toPoint() - m_pressPosition).manhattanLength() >=
        QApplication::startDragDistance()) {
        m_pressed = false;
        startDrag();
    }
}

void DraggableTab::mouseReleaseEvent(QMouseEvent *event)
{
    // The press is cleared on every release, so a release after a drag, or one with no press on
    // this tab, emits nothing.
    if (std::exchange(m_pressed, false) && event->button() == Qt::LeftButton &&
        rect().contains(event->position().toPoint()))
        emit clicked();
}

void DraggableTab::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit clicked();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void DraggableTab::contextMenuEvent(QContextMenuEvent *event)
{
    emit menuRequested(event->globalPos());
}

void DraggableTab::startDrag()
{
    emit dragStarted();
    auto *drag = new QDrag(this);
    drag->setMimeData(makeDragData());
    drag->setPixmap(grab());
    // exec blocks until the drag is dropped or cancelled, so dragFinished follows the whole drag.
    drag->exec(Qt::MoveAction);
    emit dragFinished();
}

bool DraggableTab::acceptTabDrag(QDropEvent *event) const
{
    if (!TabDragMime::carries(event->mimeData(), m_dragType)) {
        event->ignore();
        return false;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    return true;
}

void DraggableTab::dragEnterEvent(QDragEnterEvent *event)
{
    if (acceptTabDrag(event))
        emit dragEntered();
}

void DraggableTab::dragMoveEvent(QDragMoveEvent *event)
{
    acceptTabDrag(event);
}

void DraggableTab::dropEvent(QDropEvent *event)
{
    if (acceptTabDrag(event))
        emit dropped();
}
