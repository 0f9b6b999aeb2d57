#include "ui/widgets/GearIcon.h"

#include <cmath>
#include <numbers>

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

constexpr int teeth = 8;

QPixmap gear(int size, const QColor &colour)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(size / 2.0, size / 2.0);
    const double outer = size * 0.47;
    const double inner = size * 0.36;
    QPainterPath outline;
    // Each tooth is a plateau at the outer radius between two valleys at the inner one.
    for (int i = 0; i < teeth * 4; ++i) {
        const double angle = 2 * std::numbers::pi * i / (teeth * 4);
        const double radius = (i % 4 == 1 || i % 4 == 2) ? outer : inner;
        const QPointF point = centre + QPointF(std::cos(angle), std::sin(angle)) * radius;
        if (i == 0)
            outline.moveTo(point);
        else
            outline.lineTo(point);
    }
    outline.closeSubpath();
    outline.addEllipse(centre, size * 0.15, size * 0.15);
    outline.setFillRule(Qt::OddEvenFill);
    painter.fillPath(outline, colour);
    return pixmap;
}

} // namespace

namespace GearIcon {

QIcon draw(const QColor &colour)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48})
        icon.addPixmap(gear(size, colour));
    return icon;
}

} // namespace GearIcon
