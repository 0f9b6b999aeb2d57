#include "ui/widgets/TabStrip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>

namespace {

constexpr int VerticalInset = 5;
// How far one notch of a wheel moves the row: about a third of a tab.
constexpr int PixelsPerNotch = 40;
constexpr int AnglePerNotch = 120;

// The wheel's larger movement, in pixels; a touchpad gives pixels, a wheel eighths of a degree.
int wheelPixels(const QWheelEvent &wheel)
{
    const auto larger = [](QPoint delta) {
        return qAbs(delta.x()) > qAbs(delta.y()) ? delta.x() : delta.y();
    };
    if (!wheel.pixelDelta().isNull())
        return larger(wheel.pixelDelta());
    return larger(wheel.angleDelta()) * PixelsPerNotch / AnglePerNotch;
}

} // namespace

TabStrip::TabStrip(int rowInset, int tabSpacing, QWidget *parent)
    : QWidget(parent)
    , m_stripLayout(new QHBoxLayout(this))
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
{
    m_stripLayout->setContentsMargins(0, 0, 0, 0);
    m_stripLayout->addWidget(m_scroll, 1);

    m_rowLayout->setContentsMargins(rowInset, VerticalInset, rowInset, VerticalInset);
    m_rowLayout->setSpacing(tabSpacing);
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    // The row has no vertical room to scroll, where a plain scroll area sends an upright wheel.
    m_scroll->viewport()->installEventFilter(this);
}

TabStrip::~TabStrip() = default;

int TabStrip::rowHeight(int tabHeight) const
{
    return VerticalInset + tabHeight + VerticalInset;
}

void TabStrip::placeTabs(const QList<QWidget *> &ordered, QWidget *focusBefore)
{
    // Before the trailing stretch, in order.
    for (int i = 0; i < ordered.size(); ++i) {
        m_rowLayout->removeWidget(ordered[i]);
        m_rowLayout->insertWidget(i, ordered[i]);
    }
    QWidget *previous = focusBefore;
    for (QWidget *tab : ordered) {
        if (previous)
            setTabOrder(previous, tab);
        previous = tab;
    }
}

void TabStrip::discardTab(QWidget *tab)
{
    // A closed tab may be the source of the drag in progress: delete it once that is over.
    tab->hide();
    tab->deleteLater();
}

void TabStrip::scrollToTab(QWidget *tab)
{
    if (!tab)
        return;
    // The layout places a new tab on the next pass; scroll once it has its geometry.
    QTimer::singleShot(0, tab, [this, tab] { m_scroll->ensureWidgetVisible(tab, 8, 0); });
}

bool TabStrip::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_scroll->viewport() || event->type() != QEvent::Wheel)
        return QWidget::eventFilter(watched, event);
    QScrollBar *bar = m_scroll->horizontalScrollBar();
    bar->setValue(bar->value() - wheelPixels(*static_cast<QWheelEvent *>(event)));
    return true;
}

void TabStrip::popUpMenu(QMenu *menu, const QPoint &globalPosition)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}
