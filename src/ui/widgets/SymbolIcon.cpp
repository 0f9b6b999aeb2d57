#include "ui/widgets/SymbolIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The glyphs are laid out in a unit square; `at` maps a point of it into the box.
struct Square {
    QRectF box;

    QPointF at(qreal x, qreal y) const
    {
        return {box.left() + x * box.width(), box.top() + y * box.height()};
    }
    QRectF circle(qreal x, qreal y, qreal radius) const
    {
        const qreal r = radius * box.width();
        return {at(x, y) - QPointF(r, r), QSizeF(2 * r, 2 * r)};
    }
    QRectF rect(qreal left, qreal top, qreal right, qreal bottom) const
    {
        return {at(left, top), at(right, bottom)};
    }
};

QPainterPath xmark(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.2, 0.2));
    path.lineTo(s.at(0.8, 0.8));
    path.moveTo(s.at(0.8, 0.2));
    path.lineTo(s.at(0.2, 0.8));
    return path;
}

QPainterPath chevronDown(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.15, 0.33));
    path.lineTo(s.at(0.5, 0.68));
    path.lineTo(s.at(0.85, 0.33));
    return path;
}

QPainterPath photo(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.12;
    path.addRoundedRect(s.rect(0.08, 0.18, 0.92, 0.82), corner, corner);
    path.moveTo(s.at(0.16, 0.74));
    path.lineTo(s.at(0.4, 0.48));
    path.lineTo(s.at(0.58, 0.66));
    path.lineTo(s.at(0.7, 0.56));
    path.lineTo(s.at(0.86, 0.72));
    path.addEllipse(s.circle(0.68, 0.36, 0.06));
    return path;
}

QPainterPath bubbleLeft(const Square &s)
{
    const qreal corner = s.box.width() * 0.22;
    QPainterPath body;
    body.addRoundedRect(s.rect(0.08, 0.14, 0.92, 0.7), corner, corner);
    QPainterPath tail;
    tail.moveTo(s.at(0.24, 0.6));
    tail.lineTo(s.at(0.16, 0.9));
    tail.lineTo(s.at(0.46, 0.6));
    tail.closeSubpath();
    return body.united(tail);
}

QPainterPath infinity(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.5, 0.5));
    path.cubicTo(s.at(0.34, 0.14), s.at(0.02, 0.16), s.at(0.02, 0.5));
    path.cubicTo(s.at(0.02, 0.84), s.at(0.34, 0.86), s.at(0.5, 0.5));
    path.cubicTo(s.at(0.66, 0.14), s.at(0.98, 0.16), s.at(0.98, 0.5));
    path.cubicTo(s.at(0.98, 0.84), s.at(0.66, 0.86), s.at(0.5, 0.5));
    return path;
}

QPainterPath paperclip(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.66, 0.3));
    path.lineTo(s.at(0.66, 0.7));
    path.arcTo(s.circle(0.5, 0.7, 0.16), 0, -180);
    path.lineTo(s.at(0.34, 0.22));
    path.arcTo(s.circle(0.46, 0.22, 0.12), 180, -180);
    path.lineTo(s.at(0.58, 0.66));
    path.arcTo(s.circle(0.5, 0.66, 0.08), 0, -180);
    path.lineTo(s.at(0.42, 0.32));
    return path;
}

QPainterPath plus(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.5, 0.1));
    path.lineTo(s.at(0.5, 0.9));
    path.moveTo(s.at(0.1, 0.5));
    path.lineTo(s.at(0.9, 0.5));
    return path;
}

QPainterPath arrowUp(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.5, 0.92));
    path.lineTo(s.at(0.5, 0.1));
    path.moveTo(s.at(0.16, 0.44));
    path.lineTo(s.at(0.5, 0.1));
    path.lineTo(s.at(0.84, 0.44));
    return path;
}

QPainterPath stopFill(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.18;
    path.addRoundedRect(s.rect(0.1, 0.1, 0.9, 0.9), corner, corner);
    return path;
}

QPainterPath playFill(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.22, 0.12));
    path.lineTo(s.at(0.86, 0.5));
    path.lineTo(s.at(0.22, 0.88));
    path.closeSubpath();
    return path;
}

QPainterPath pauseFill(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.06;
    path.addRoundedRect(s.rect(0.2, 0.12, 0.4, 0.88), corner, corner);
    path.addRoundedRect(s.rect(0.6, 0.12, 0.8, 0.88), corner, corner);
    return path;
}

// A drawing pin seen from the side: round head, collar, needle.
QPainterPath pinFill(const Square &s)
{
    QPainterPath path;
    path.addEllipse(s.circle(0.5, 0.3, 0.2));
    path.addRect(s.rect(0.36, 0.46, 0.64, 0.56));
    path.moveTo(s.at(0.5, 0.56));
    path.lineTo(s.at(0.5, 0.92));
    return path;
}

// Two paths that join into one going up.
QPainterPath arrowTriangleMerge(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.22, 0.9));
    path.lineTo(s.at(0.22, 0.7));
    path.quadTo(s.at(0.22, 0.5), s.at(0.5, 0.42));
    path.moveTo(s.at(0.78, 0.9));
    path.lineTo(s.at(0.78, 0.7));
    path.quadTo(s.at(0.78, 0.5), s.at(0.5, 0.42));
    path.lineTo(s.at(0.5, 0.12));
    path.moveTo(s.at(0.32, 0.3));
    path.lineTo(s.at(0.5, 0.12));
    path.lineTo(s.at(0.68, 0.3));
    return path;
}

// Two overlapping pages.
QPainterPath docOnDoc(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.08;
    path.addRoundedRect(s.rect(0.34, 0.08, 0.88, 0.7), corner, corner);
    path.moveTo(s.at(0.24, 0.3));
    path.lineTo(s.at(0.12, 0.3));
    path.lineTo(s.at(0.12, 0.92));
    path.lineTo(s.at(0.66, 0.92));
    path.lineTo(s.at(0.66, 0.8));
    return path;
}

QPainterPath checkmark(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.14, 0.54));
    path.lineTo(s.at(0.4, 0.8));
    path.lineTo(s.at(0.86, 0.22));
    return path;
}

QPainterPath pencilLine(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.12, 0.72));
    path.lineTo(s.at(0.68, 0.12));
    path.lineTo(s.at(0.86, 0.3));
    path.lineTo(s.at(0.3, 0.88));
    path.lineTo(s.at(0.08, 0.92));
    path.closeSubpath();
    path.moveTo(s.at(0.5, 0.96));
    path.lineTo(s.at(0.96, 0.96));
    return path;
}

// A window with its right-hand column marked off.
QPainterPath sidebarTrailing(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.12;
    path.addRoundedRect(s.rect(0.06, 0.16, 0.94, 0.84), corner, corner);
    path.moveTo(s.at(0.64, 0.16));
    path.lineTo(s.at(0.64, 0.84));
    return path;
}

QPainterPath exclamationTriangle(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.5, 0.08));
    path.lineTo(s.at(0.96, 0.9));
    path.lineTo(s.at(0.04, 0.9));
    path.closeSubpath();
    path.moveTo(s.at(0.5, 0.38));
    path.lineTo(s.at(0.5, 0.62));
    path.addEllipse(s.circle(0.5, 0.76, 0.015));
    return path;
}

// A page with a folded corner; the document glyphs draw their lines on it.
QPainterPath page(const Square &s)
{
    QPainterPath path;
    path.moveTo(s.at(0.2, 0.06));
    path.lineTo(s.at(0.6, 0.06));
    path.lineTo(s.at(0.82, 0.28));
    path.lineTo(s.at(0.82, 0.94));
    path.lineTo(s.at(0.2, 0.94));
    path.closeSubpath();
    path.moveTo(s.at(0.6, 0.06));
    path.lineTo(s.at(0.6, 0.28));
    path.lineTo(s.at(0.82, 0.28));
    return path;
}

void addLine(QPainterPath &path, const Square &s, qreal x1, qreal x2, qreal y)
{
    path.moveTo(s.at(x1, y));
    path.lineTo(s.at(x2, y));
}

QPainterPath docRichText(const Square &s)
{
    QPainterPath path = page(s);
    addLine(path, s, 0.34, 0.5, 0.42);
    addLine(path, s, 0.34, 0.68, 0.58);
    addLine(path, s, 0.34, 0.6, 0.74);
    return path;
}

QPainterPath lockDoc(const Square &s)
{
    QPainterPath path = page(s);
    path.addRect(s.rect(0.36, 0.58, 0.66, 0.8));
    path.moveTo(s.at(0.41, 0.58));
    path.arcTo(s.rect(0.41, 0.4, 0.61, 0.66), 180, -180);
    return path;
}

QPainterPath textJustifyLeft(const Square &s)
{
    QPainterPath path;
    addLine(path, s, 0.1, 0.9, 0.2);
    addLine(path, s, 0.1, 0.9, 0.4);
    addLine(path, s, 0.1, 0.9, 0.6);
    addLine(path, s, 0.1, 0.55, 0.8);
    return path;
}

QPainterPath listBulletIndent(const Square &s)
{
    QPainterPath path;
    const qreal dot = 0.05;
    path.addEllipse(s.circle(0.14, 0.22, dot));
    addLine(path, s, 0.3, 0.9, 0.22);
    path.addEllipse(s.circle(0.34, 0.5, dot));
    addLine(path, s, 0.5, 0.9, 0.5);
    path.addEllipse(s.circle(0.34, 0.78, dot));
    addLine(path, s, 0.5, 0.9, 0.78);
    return path;
}

QPainterPath film(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.08;
    path.addRoundedRect(s.rect(0.14, 0.08, 0.86, 0.92), corner, corner);
    path.moveTo(s.at(0.3, 0.08));
    path.lineTo(s.at(0.3, 0.92));
    path.moveTo(s.at(0.7, 0.08));
    path.lineTo(s.at(0.7, 0.92));
    addLine(path, s, 0.3, 0.7, 0.5);
    for (const qreal y : {0.3, 0.5, 0.7}) {
        addLine(path, s, 0.14, 0.3, y);
        addLine(path, s, 0.7, 0.86, y);
    }
    return path;
}

QPainterPath circleFill(const Square &s)
{
    QPainterPath path;
    path.addEllipse(s.circle(0.5, 0.5, 0.32));
    return path;
}

QPainterPath lockFill(const Square &s)
{
    QPainterPath path;
    const qreal corner = s.box.width() * 0.08;
    path.addRoundedRect(s.rect(0.18, 0.44, 0.82, 0.92), corner, corner);
    path.moveTo(s.at(0.3, 0.44));
    path.lineTo(s.at(0.3, 0.3));
    path.arcTo(s.rect(0.3, 0.08, 0.7, 0.5), 180, -180);
    path.lineTo(s.at(0.7, 0.44));
    return path;
}

QPainterPath waveform(const Square &s)
{
    QPainterPath path;
    const qreal heights[] = {0.16, 0.36, 0.6, 0.3, 0.74, 0.44, 0.22};
    for (int i = 0; i < 7; ++i) {
        const qreal x = 0.14 + i * 0.12;
        path.moveTo(s.at(x, 0.5 - heights[i] / 2));
        path.lineTo(s.at(x, 0.5 + heights[i] / 2));
    }
    return path;
}

QPainterPath waveformSlash(const Square &s)
{
    QPainterPath path = waveform(s);
    path.moveTo(s.at(0.1, 0.1));
    path.lineTo(s.at(0.9, 0.9));
    return path;
}

QPainterPath outline(Symbol symbol, const Square &square)
{
    switch (symbol) {
    case Symbol::XMark:
        return xmark(square);
    case Symbol::ChevronDown:
        return chevronDown(square);
    case Symbol::Photo:
        return photo(square);
    case Symbol::BubbleLeft:
        return bubbleLeft(square);
    case Symbol::Infinity:
        return infinity(square);
    case Symbol::Paperclip:
        return paperclip(square);
    case Symbol::Plus:
        return plus(square);
    case Symbol::ArrowUp:
        return arrowUp(square);
    case Symbol::StopFill:
        return stopFill(square);
    case Symbol::PencilLine:
        return pencilLine(square);
    case Symbol::SidebarTrailing:
        return sidebarTrailing(square);
    case Symbol::ExclamationTriangle:
        return exclamationTriangle(square);
    case Symbol::Doc:
        return page(square);
    case Symbol::DocRichText:
        return docRichText(square);
    case Symbol::TextJustifyLeft:
        return textJustifyLeft(square);
    case Symbol::ListBulletIndent:
        return listBulletIndent(square);
    case Symbol::LockDoc:
        return lockDoc(square);
    case Symbol::Film:
        return film(square);
    case Symbol::CircleFill:
        return circleFill(square);
    case Symbol::LockFill:
        return lockFill(square);
    case Symbol::Waveform:
        return waveform(square);
    case Symbol::WaveformSlash:
        return waveformSlash(square);
    case Symbol::PlayFill:
        return playFill(square);
    case Symbol::PauseFill:
        return pauseFill(square);
    case Symbol::PinFill:
        return pinFill(square);
    case Symbol::ArrowTriangleMerge:
        return arrowTriangleMerge(square);
    case Symbol::DocOnDoc:
        return docOnDoc(square);
    case Symbol::Checkmark:
        return checkmark(square);
    }
    return {};
}

QPixmap pixmap(Symbol symbol, const QColor &colour, int size, qreal scale, qreal weight)
{
    QPixmap pixmap(QSize(size, size) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    SymbolIcon::paint(painter, symbol, QRectF(0, 0, size, size), colour, weight);
    return pixmap;
}

} // namespace

namespace SymbolIcon {

void paint(QPainter &painter, Symbol symbol, const QRectF &box, const QColor &colour, qreal weight)
{
    // The stroke stays inside the box.
    const QRectF inner = box.adjusted(weight / 2, weight / 2, -weight / 2, -weight / 2);
    const qreal side = std::min(inner.width(), inner.height());
    const QRectF square(inner.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Filled symbols are outlined too, so their corners match the stroked ones.
    const bool filled = symbol == Symbol::StopFill || symbol == Symbol::CircleFill ||
                        symbol == Symbol::PlayFill || symbol == Symbol::PauseFill ||
                        symbol == Symbol::PinFill;
    painter.setBrush(filled ? QBrush(colour) : QBrush(Qt::NoBrush));
    painter.setPen(QPen(colour, weight, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(outline(symbol, Square{square}));
    // The padlock's body is solid; its shackle stays a stroke.
    if (symbol == Symbol::LockFill)
        painter.fillRect(Square{square}.rect(0.18, 0.44, 0.82, 0.92), colour);
    painter.restore();
}

QIcon icon(Symbol symbol, const QColor &colour, int size, qreal weight)
{
    QIcon icon;
    for (const qreal scale : {1.0, 2.0})
        icon.addPixmap(pixmap(symbol, colour, size, scale, weight));
    return icon;
}

} // namespace SymbolIcon
