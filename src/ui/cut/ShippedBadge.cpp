/*
 * Draws a fixed-size capsule badge: a translucent yellow fill, a padlock glyph and the text given
 * to setText. The size hint follows the text, so layouts widen the badge as the text grows.
 */
#include "ui/cut/ShippedBadge.h"

#include <QPainter>

#include "ui/cut/CutFonts.h"
#include "ui/widgets/AppPalette.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

// Pixel metrics shared by sizeHint and paintEvent, so the painted padlock and text fit the size
// the layout was given.
constexpr int SideInset = 8;
constexpr int VerticalInset = 3;
constexpr int LockSize = 9;
constexpr int Gap = 4;

// The platform yellow, a little deeper on the light ground so the text stays legible.
QColor yellow(const QPalette &palette)
{
    return AppPalette::isDark(palette) ? QColor(0xff, 0xd6, 0x0a) : QColor(0xb2, 0x8a, 0x00);
}

} // namespace

ShippedBadge::ShippedBadge(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(u"cut-shipped-badge"_qs);
    setFont(CutFonts::caption(QFont::DemiBold));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ShippedBadge::setText(const QString &text)
{
    m_text = text;
    setAccessibleName(text);
    // The size hint depends on the text, so the layout has to be told before the repaint.
    updateGeometry();
    update();
}

QSize ShippedBadge::sizeHint() const
{
    // An 8-pixel inset on each side, a 9-pixel lock and a 4-pixel gap give 29 pixels plus the
    // text's advance. The height is the font height plus 3 pixels above and below.
    return {SideInset * 2 + LockSize + Gap + fontMetrics().horizontalAdvance(m_text),
            VerticalInset * 2 + fontMetrics().height()};
}

void ShippedBadge::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = yellow(palette());
    QColor fill = colour;
    fill.setAlphaF(0.15);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A corner radius of half the height turns both ends into full semicircles.
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    SymbolIcon::paint(painter, Symbol::LockFill,
                      QRectF(SideInset, (height() - LockSize) / 2.0, LockSize, LockSize), colour,
                      1.2);
    painter.setPen(colour);
    painter.drawText(QRectF(SideInset + LockSize + Gap, 0, width(), height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_text);
}
