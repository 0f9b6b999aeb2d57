/*
 * Builds one open file's tab from a type icon, a title label and a fixed square close area that
 * holds two overlapping buttons. Every change to hovering, selection or dirtiness goes through
 * updateLook, which asks EditorPaneRules::closeArea which of the cross or the filled circle to
 * show, if either. paintEvent then draws the capsule background, the focus ring, and either a
 * backdrop under the clickable button or a dot. The setters repaint only when their value actually
 * changes.
 */
#include "ui/editor/EditorTab.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "core/editor/EditorPaneRules.h"
#include "ui/editor/FileTypeIcon.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/LiteralText.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"
#include "ui/widgets/TabDragMime.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int TabHeight = 28;
constexpr int CloseSide = 14;
constexpr qreal DotDiameter = 6;

SymbolButton *makeCloseButton(Symbol symbol, QWidget *parent)
{
    auto *button = new SymbolButton(symbol, 8, 1.8, CloseSide, QObject::tr("Close"), parent);
    button->setFocusPolicy(Qt::NoFocus);
    // Both buttons sit at the same spot in the close area, so at most one of them is visible at a
    // time.
    button->move(0, 0);
    return button;
}

} // namespace

EditorTab::EditorTab(const QString &path, const FileTypeStyle &style, QWidget *parent)
    : DraggableTab(TabDragMime::editorTab, path, parent)
    , m_path(path)
    , m_icon(new FileTypeIcon(style, this))
    , m_title(new PlainLabel(this))
    , m_closeArea(new QWidget(this))
    , m_cross(makeCloseButton(Symbol::XMark, m_closeArea))
    , m_circle(makeCloseButton(Symbol::CircleFill, m_closeArea))
{
    setObjectName(u"editor-tab"_s);
    setFixedHeight(TabHeight);

    m_closeArea->setFixedSize(CloseSide, CloseSide);
    m_cross->setObjectName(u"editor-tab-close"_s);
    m_circle->setObjectName(u"editor-tab-close-dirty"_s);
    // Clicking either the cross or the filled circle asks to close the tab.
    for (SymbolButton *button : {m_cross, m_circle})
        connect(button, &SymbolButton::clicked, this, &EditorTab::closeRequested);

    QFont callout = m_title->font();
    // The title is drawn at 95% of the label's default point size.
    callout.setPointSizeF(callout.pointSizeF() * 0.95);
    m_title->setFont(callout);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(9, 0, 6, 0);
    row->setSpacing(6);
    row->addWidget(m_icon);
    row->addWidget(m_title);
    row->addWidget(m_closeArea);
    updateLook();
}

void EditorTab::setTitle(const QString &title)
{
    m_title->setText(title);
    // The tooltip is built from the tab's path rather than its title, so two tabs with the same
    // title can still be told apart.
    setToolTip(LiteralText::toolTip(m_path));
    setAccessibleName(title);
}

QString EditorTab::title() const
{
    return m_title->text();
}

void EditorTab::setDirty(bool dirty)
{
    // std::exchange returns the old value, so the look is refreshed only when the flag actually
    // changes.
    if (std::exchange(m_dirty, dirty) != dirty)
        updateLook();
}

void EditorTab::setSelected(bool selected)
{
    // The accessible selection is set on every call, even when the value is unchanged.
    setAccessibleSelected(selected);
    if (std::exchange(m_selected, selected) != selected)
        updateLook();
}

TabCloseArea EditorTab::closeArea() const
{
    return EditorPaneRules::closeArea(m_hovering, m_selected, m_dirty);
}

SymbolButton *EditorTab::closeButton() const
{
    // isVisibleTo(this) still answers correctly while the tab itself is hidden. When neither
    // button is shown, this returns the circle.
    return m_cross->isVisibleTo(this) ? m_cross : m_circle;
}

void EditorTab::updateLook()
{
    const TabCloseArea area = closeArea();
    // For the Dot and None areas both buttons stay hidden; the dot is painted in paintEvent
    // instead.
    m_cross->setVisible(area == TabCloseArea::Cross);
    m_circle->setVisible(area == TabCloseArea::FilledCircle);
    tintTitle(m_title, m_selected);
    setAccessibleDescription(m_dirty ? tr("Edited") : QString());
    update();
}

QRectF EditorTab::closeBox() const
{
    return QRectF(m_closeArea->geometry());
}

void EditorTab::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor primary = palette().color(QPalette::Text);
    // The radius is half the capsule's height, so its ends are fully round. For example, a
    // 28-point tab gives a capsule 24.5 high with a radius of 12.25.
    const QRectF capsule = QRectF(rect()).adjusted(1, 1.5, -1, -2);
    const qreal radius = capsule.height() / 2;
    if (m_selected) {
        // A soft shadow half a point below the filled capsule.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 46));
        painter.drawRoundedRect(capsule.translated(0, 0.5).adjusted(-0.5, 0, 0.5, 1), radius,
                                radius);
        painter.setBrush(palette().color(QPalette::Base));
        painter.drawRoundedRect(capsule, radius, radius);
    } else if (m_hovering) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(LabelColours::faded(primary, 0.05));
        painter.drawRoundedRect(capsule, radius, radius);
    }
    // The focus ring is drawn after any fill, so it stays visible on top of the selected or
    // hovered background.
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(capsule, radius, radius);
    }
    const TabCloseArea area = closeArea();
    painter.setPen(Qt::NoPen);
    // A faint rounded backdrop goes under a clickable button. For the Dot area, a 6-point circle
    // is drawn at the close area's centre.
    if (EditorPaneRules::closesOnClick(area)) {
        painter.setBrush(LabelColours::faded(primary, 0.08));
        painter.drawRoundedRect(closeBox(), 3, 3);
    } else if (area == TabCloseArea::Dot) {
        painter.setBrush(LabelColours::secondary(palette()));
        const QPointF centre = closeBox().center();
        painter.drawEllipse(centre, DotDiameter / 2, DotDiameter / 2);
    }
}

void EditorTab::enterEvent(QEnterEvent *event)
{
    // The base class handles the event first; then the hover flag changes and updateLook decides
    // which close button to show.
    QWidget::enterEvent(event);
    m_hovering = true;
    updateLook();
}

void EditorTab::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    m_hovering = false;
    updateLook();
}

void EditorTab::keyPressEvent(QKeyEvent *event)
{
    // Delete only asks to close the tab; every other key goes on to the draggable tab's own
    // handling.
    if (event->key() == Qt::Key_Delete)
        emit closeRequested();
    else
        DraggableTab::keyPressEvent(event);
}
