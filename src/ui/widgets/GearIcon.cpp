/*
 * Paints the gear drawing into transparent square pixmaps of 16, 24, 32 and 48 pixels and gathers
 * them into one QIcon, which picks among them by requested size.
 */
#include "ui/widgets/GearIcon.h"

#include <QPainter>
#include <QPixmap>

#include "ui/widgets/SymbolIcon.h"

using namespace Qt::StringLiterals;

namespace GearIcon {

QIcon draw(const QColor &colour)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        SymbolIcon::paintDrawing(painter, u":/symbols/gear.svg"_s, QRectF(0, 0, size, size),
                                 colour);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace GearIcon
