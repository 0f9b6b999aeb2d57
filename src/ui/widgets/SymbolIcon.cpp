#include "ui/widgets/SymbolIcon.h"

#include <cmath>

#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

using namespace Qt::StringLiterals;

namespace {

// The drawings place the glyph's square from 1 to 23 of a 24-unit box and stroke it 2 units
// wide, which is how they read at 24 pixels. Drawn into any other box, the square keeps half a
// stroke clear of the box's edges, so a stroke is never cut off.
constexpr qreal drawingBox = 24;
constexpr qreal drawingSquare = 22;
constexpr QByteArrayView drawingStroke = "stroke-width=\"2\"";
// Where inside a device pixel a glyph starts is kept to this fraction of a pixel.
constexpr qreal placeSteps = 64;

// Drawings are read once; painting happens on the UI thread only.
const QByteArray &drawing(const QString &resource)
{
    static QHash<QString, QByteArray> drawings;
    auto found = drawings.constFind(resource);
    if (found == drawings.constEnd()) {
        QFile file(resource);
        QByteArray text = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        found = drawings.insert(resource, std::move(text));
    }
    return *found;
}

QRectF glyphSquare(const QRectF &box, qreal weight)
{
    const QRectF inner = box.adjusted(weight / 2, weight / 2, -weight / 2, -weight / 2);
    const qreal side = std::min(inner.width(), inner.height());
    return {inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side)};
}

// Where a drawing goes in a pixmap, in the pixmap's logical pixels.
struct Placement {
    QSizeF size;     // of the pixmap
    QRectF drawing;  // the drawing's view box
    qreal stroke{0}; // the stroke width in the drawing's units; 0 keeps the drawing's own
};

// The drawing in black, then tinted: the colour takes the place of every drawn pixel and keeps
// its coverage, so antialiased edges stay smooth in any colour.
QImage render(const QString &resource, const Placement &place, qreal scale, const QColor &colour)
{
    const QSize pixels(int(std::ceil(place.size.width() * scale)),
                       int(std::ceil(place.size.height() * scale)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::transparent);
    if (place.drawing.isEmpty())
        return image;
    QByteArray text = drawing(resource);
    if (place.stroke > 0) {
        const QByteArray stroke =
            "stroke-width=\"" + QByteArray::number(place.stroke, 'g', 8) + '"';
        text.replace(drawingStroke, stroke);
    }
    QSvgRenderer renderer(text);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    renderer.render(&painter, place.drawing);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRectF(QPointF(0, 0), QSizeF(pixels) / scale), colour);
    return image;
}

QPixmap tinted(const QString &resource, const Placement &place, qreal scale, const QColor &colour)
{
    const QRectF &at = place.drawing;
    const QString key = u"drawing:%1:%2x%3:%4,%5,%6,%7:%8:%9:"_s.arg(resource)
                            .arg(place.size.width())
                            .arg(place.size.height())
                            .arg(at.x())
                            .arg(at.y())
                            .arg(at.width())
                            .arg(at.height())
                            .arg(place.stroke)
                            .arg(scale) +
                        QString::number(colour.rgba64());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap::fromImage(render(resource, place, scale, colour));
        QPixmapCache::insert(key, pixmap);
    }
    return pixmap;
}

// A symbol's drawing placed so that its glyph square sits in `box`.
Placement symbolPlacement(const QRectF &box, qreal weight)
{
    const QRectF square = glyphSquare(box, weight);
    if (square.width() <= 0)
        return {QSizeF(box.right(), box.bottom()), {}, 0};
    const qreal unit = square.width() / drawingSquare;
    return {QSizeF(box.right(), box.bottom()),
            QRectF(square.topLeft() - QPointF(unit, unit),
                   QSizeF(drawingBox * unit, drawingBox * unit)),
            weight / unit};
}

QPixmap tinted(Symbol symbol, const QRectF &box, qreal weight, qreal scale, const QColor &colour)
{
    return tinted(SymbolIcon::resourcePath(symbol), symbolPlacement(box, weight), scale, colour);
}

qreal snapped(qreal value)
{
    return std::round(value * placeSteps) / placeSteps;
}

// Draws the pixmap `render(box, scale)` makes for a box placed in it at `box`'s offset within a
// device pixel, so its edges are antialiased as a path drawn straight into the box would be.
template<typename Render>
void place(QPainter &painter, const QRectF &box, Render render)
{
    if (box.isEmpty())
        return;
    // The device transform holds the screen's pixel ratio, and the target's when a widget is
    // rendered into a dense pixmap, where the painter's device is still the widget.
    const QTransform &device = painter.deviceTransform();
    const bool upright = device.type() <= QTransform::TxScale && device.m11() == device.m22();
    if (!upright || device.m11() <= 0) {
        // A turned or stretched painter: render at its scale and let it place the pixels.
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(box.topLeft(), render(QRectF(QPointF(0, 0), box.size()),
                                                 std::sqrt(std::abs(device.determinant()))));
        painter.restore();
        return;
    }
    const qreal scale = device.m11();
    const QPointF corner = device.map(box.topLeft());
    const QPointF within(snapped(corner.x() - std::floor(corner.x())) / scale,
                         snapped(corner.y() - std::floor(corner.y())) / scale);
    painter.drawPixmap(box.topLeft() - within, render(QRectF(within, box.size()), scale));
}

} // namespace

namespace SymbolIcon {

void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour, qreal weight)
{
    place(painter, box,
          [&](const QRectF &at, qreal scale) { return tinted(symbol, at, weight, scale, colour); });
}

void paintDrawing(QPainter &painter, const QString &resource, const QRectF &box,
                  const QColor &colour)
{
    place(painter, box, [&](const QRectF &at, qreal scale) {
        return tinted(resource, Placement{QSizeF(at.right(), at.bottom()), at}, scale, colour);
    });
}

QIcon icon(Symbol symbol, const QColor &colour, int size, qreal weight)
{
    const QString theme = themeName(symbol);
    if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
        return QIcon::fromTheme(theme);
    QIcon icon;
    for (const qreal scale : {1.0, 2.0})
        icon.addPixmap(tinted(symbol, QRectF(0, 0, size, size), weight, scale, colour));
    return icon;
}

QString resourcePath(Symbol symbol)
{
    return u":/symbols/"_s + symbolName(symbol) + u".svg"_s;
}

QString themeName(Symbol symbol)
{
    // Only actions the freedesktop icon names have a standard icon for; a symbol that shows a
    // state or a kind of file stays ours on every desktop.
    switch (symbol) {
    case Symbol::XMark:
        return u"window-close"_s;
    case Symbol::Plus:
        return u"list-add"_s;
    case Symbol::StopFill:
        return u"media-playback-stop"_s;
    case Symbol::PlayFill:
        return u"media-playback-start"_s;
    case Symbol::PauseFill:
        return u"media-playback-pause"_s;
    case Symbol::DocOnDoc:
        return u"edit-copy"_s;
    case Symbol::Paperclip:
        return u"mail-attachment"_s;
    default:
        return {};
    }
}

} // namespace SymbolIcon
