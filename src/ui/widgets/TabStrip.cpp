#include "ui/widgets/TabStrip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

namespace {

constexpr int VerticalInset = 5;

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

void TabStrip::popUpMenu(QMenu *menu, const QPoint &globalPosition)
{
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(globalPosition);
}
