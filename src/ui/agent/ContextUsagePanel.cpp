/*
 * Builds the context-usage popover as a column: a bold title with a close button, a percentage and
 * token summary, a ContextUsageBar, and one legend row per slice. setUsage pushes each new set of
 * figures to the labels and the bar on every call. It rebuilds the legend only when the slice list
 * differs from the one last shown in m_slices. The panel paints its own rounded, outlined
 * background.
 */
#include "ui/agent/ContextUsagePanel.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/agent/ContextUsageText.h"
#include "core/agent/TokenCount.h"
#include "ui/agent/ContextUsageBar.h"
#include "ui/agent/SliceDot.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"

namespace {

constexpr qreal cornerRadius = 10;

// Makes a label in the placeholder-text colour. It is used for the percentage, the token summary
// and each legend row's token count.
PlainLabel *secondaryLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new PlainLabel(parent);
    label->setObjectName(objectName);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

ContextUsagePanel::ContextUsagePanel(QWidget *parent)
    : QWidget(parent)
    , m_percent(secondaryLabel(this, u"agent-context-percent"_qs))
    , m_tokens(secondaryLabel(this, u"agent-context-tokens"_qs))
    , m_bar(new ContextUsageBar(this))
    , m_legend(new QVBoxLayout)
{
    setObjectName(u"agent-context-panel"_qs);
    setAccessibleName(tr("Context Usage"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(10);
    column->addWidget(header());
    column->addWidget(summary());
    column->addWidget(m_bar);
    m_legend->setContentsMargins(0, 0, 0, 0);
    m_legend->setSpacing(6);
    column->addLayout(m_legend);
    // Fills the labels with their zero figures. The slices are empty, just like the initial
    // m_slices, so no legend rows are built yet.
    setUsage(0, {}, 0, std::nullopt);
}

QWidget *ContextUsagePanel::header()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *title = new PlainLabel(tr("Context Usage"), row);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    layout->addWidget(title);
    layout->addStretch();
    auto *close = new SymbolButton(Symbol::XMark, 10, 2, 18, tr("Close"), row);
    close->setObjectName(u"agent-context-close"_qs);
    // The panel does not hide itself. It only forwards the click as closeRequested.
    connect(close, &QToolButton::clicked, this, &ContextUsagePanel::closeRequested);
    layout->addWidget(close);
    return row;
}

QWidget *ContextUsagePanel::summary()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Both labels were created with the panel as parent in the initializer list and are moved into
    // this row here.
    m_percent->setParent(row);
    m_tokens->setParent(row);
    layout->addWidget(m_percent);
    layout->addWidget(m_tokens);
    layout->addStretch();
    return row;
}

void ContextUsagePanel::setUsage(double fraction, const QList<ContextSlice> &slices, qint64 used,
                                 std::optional<qint64> window)
{
    m_percent->setText(ContextUsageText::percentFull(fraction));
    m_tokens->setText(ContextUsageText::tokenSummary(used, window));
    m_bar->setUsage(fraction, slices);
    // This comparison avoids tearing down and recreating every legend row when only the fraction
    // or counts change.
    if (slices != m_slices)
        showLegend(slices);
}

void ContextUsagePanel::showLegend(const QList<ContextSlice> &slices)
{
    m_slices = slices;
    // Each item is taken out of the layout and then both its row widget and the layout item are
    // deleted. This runs until takeAt returns null, leaving the legend empty before the new rows
    // are added.
    while (QLayoutItem *item = m_legend->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (qsizetype i = 0; i < slices.size(); ++i) {
        auto *row = new QWidget(this);
        auto *layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(8);
        // The dot colour comes from the same ContextUsageText::colour call the bar uses, so a
        // legend row matches its segment.
        layout->addWidget(new SliceDot(ContextUsageText::colour(slices, i), row));
        layout->addWidget(new PlainLabel(slices[i].label, row));
        layout->addStretch();
        PlainLabel *tokens = secondaryLabel(row, u"agent-context-slice-tokens"_qs);
        tokens->setText(TokenCount::label(slices[i].tokens));
        layout->addWidget(tokens);
        m_legend->addWidget(row);
    }
}

void ContextUsagePanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath outline;
    // The half-pixel inset puts the centre of the 1-pixel outline on pixel centres, so the stroke
    // stays sharp and inside the widget.
    outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius,
                           cornerRadius);
    painter.fillPath(outline, palette().color(QPalette::Base));
    painter.setPen(QPen(LabelColours::quaternary(palette()), 1));
    painter.drawPath(outline);
}
