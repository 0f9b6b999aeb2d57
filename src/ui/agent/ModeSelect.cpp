/*
 * Implements the composer's mode pull-down. Its menu holds one exclusive checkable action per
 * AgentMode, each carrying the mode's raw value as data. The button paints as a capsule holding
 * the current mode's symbol and a chevron. setMode and a menu pick both go through showMode to
 * sync the check marks, tooltip and accessible description. Only a menu pick of a different mode
 * emits modeChosen.
 */
#include "ui/agent/ModeSelect.h"

#include <QActionGroup>
#include <QEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

constexpr qreal insetX = 8;
constexpr qreal insetY = 5;
constexpr qreal spacing = 4;
constexpr qreal symbolSize = 11;
constexpr qreal chevronSize = 8;
constexpr qreal fillOpacity = 0.7;

Symbol modeSymbol(AgentMode mode)
{
    // Modes whose symbol name is not recognised fall back to the BubbleLeft symbol.
    return symbolNamed(AgentModes::symbol(mode)).value_or(Symbol::BubbleLeft);
}

} // namespace

ModeSelect::ModeSelect(QWidget *parent)
    : PullDownButton(parent)
    , m_modes(new QActionGroup(this))
{
    setObjectName(u"agent-mode"_qs);
    setAccessibleName(tr("Mode"));
    buildMenu();
    showMode();
}

void ModeSelect::buildMenu()
{
    menu()->addSection(tr("Mode"));
    m_modes->setExclusive(true);
    for (const AgentMode mode : AgentModes::all()) {
        QAction *action = menu()->addAction(AgentModes::title(mode));
        action->setCheckable(true);
        // The raw value stored here is what showMode and drawMenuIcons read back to map an action
        // to its mode.
        action->setData(AgentModes::rawValue(mode));
        m_modes->addAction(action);
        connect(action, &QAction::triggered, this, [this, mode] {
            // Picking the mode already in force emits nothing, so listeners hear only real
            // changes.
            if (mode == m_mode)
                return;
            // The mode is updated before modeChosen, so a slot reading the selector sees the new
            // mode.
            setMode(mode);
            emit modeChosen(mode);
        });
    }
    drawMenuIcons();
}

void ModeSelect::setMode(AgentMode mode)
{
    if (mode == m_mode)
        return;
    m_mode = mode;
    showMode();
}

void ModeSelect::showMode()
{
    for (QAction *action : m_modes->actions())
        action->setChecked(action->data().toString() == AgentModes::rawValue(m_mode));
    const QString title = AgentModes::title(m_mode);
    setToolTip(tr("Mode: %1").arg(title));
    setAccessibleDescription(title);
    update();
}

void ModeSelect::drawMenuIcons()
{
    const QColor ink = palette().color(QPalette::WindowText);
    for (QAction *action : m_modes->actions()) {
        // value() relies on the data having been set from AgentModes::rawValue in buildMenu, so
        // parsing it back always yields a mode.
        const AgentMode mode = AgentModes::fromRaw(action->data().toString()).value();
        action->setIcon(SymbolIcon::icon(modeSymbol(mode), ink, 16));
    }
}

QSize ModeSelect::sizeHint() const
{
    // Example: width 2×8 + 11 + 4 + 8 = 39 and height 2×5 + 11 = 21, before rounding to an integer
    // size.
    return QSizeF(2 * insetX + symbolSize + spacing + chevronSize, 2 * insetY + symbolSize)
        .toSize();
}

void ModeSelect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF capsule = rect();
    const qreal radius = capsule.height() / 2;
    QPainterPath shape;
    shape.addRoundedRect(capsule, radius, radius);
    painter.fillPath(shape, LabelColours::faded(LabelColours::quaternary(palette()), fillOpacity));
    const QRectF symbol(insetX, (height() - symbolSize) / 2, symbolSize, symbolSize);
    SymbolIcon::paint(painter, modeSymbol(m_mode), symbol, palette().color(QPalette::WindowText),
                      1.3);
    paintChevron(painter, symbol.right() + spacing, chevronSize,
                 LabelColours::secondary(palette()));
    paintFocus(painter, capsule, radius);
}

void ModeSelect::changeEvent(QEvent *event)
{
    // The menu icons are baked in the palette's WindowText colour, so they are redrawn whenever
    // the palette changes.
    if (event->type() == QEvent::PaletteChange)
        drawMenuIcons();
    PullDownButton::changeEvent(event);
}
