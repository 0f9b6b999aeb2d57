#include "ui/widgets/FilmSymbol.h"

#include <QPainter>
#include <QPainterPath>

FilmSymbol::FilmSymbol(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FilmSymbol::sizeHint() const
{
    return {56, 48};
}

void FilmSymbol::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF area = QRectF(rect()).adjusted(4, 4, -4, -4);
    if (m_kind == Kind::Film) {
        paintFrame(painter, area);
        return;
    }
    // Two outlined frames behind a solid one read as a stack; the window colour around the
    // front frame keeps their edges from running into it.
    const qreal step = 5;
    const QRectF front = area.adjusted(0, 2 * step, -2 * step, 0);
    painter.setPen(QPen(palette().color(QPalette::PlaceholderText), 1.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(front.translated(2 * step, -2 * step), 4, 4);
    painter.setBrush(palette().color(QPalette::Window));
    painter.drawRoundedRect(front.translated(step, -step), 4, 4);
    painter.setPen(QPen(palette().color(QPalette::Window), 3));
    painter.drawRoundedRect(front, 4, 4);
    paintFrame(painter, front);
}

void FilmSymbol::paintFrame(QPainter &painter, const QRectF &frame) const
{
    const QColor ink = palette().color(QPalette::PlaceholderText);
    QPainterPath strip;
    strip.addRoundedRect(frame, 4, 4);
    // Sprocket holes along both edges, cut out of the strip.
    const qreal hole = qMax<qreal>(2.5, frame.height() / 9);
    const int holes = qMax(3, int(frame.width() / (hole * 2.2)));
    const qreal pitch = frame.width() / holes;
    for (int i = 0; i < holes; ++i) {
        const qreal x = frame.left() + pitch * (i + 0.5) - hole / 2;
        strip.addRect(QRectF(x, frame.top() + hole * 0.6, hole, hole));
        strip.addRect(QRectF(x, frame.bottom() - hole * 1.6, hole, hole));
    }
    // The picture area in the middle stays open too.
    strip.addRoundedRect(frame.adjusted(hole * 0.8, hole * 2.4, -hole * 0.8, -hole * 2.4), 2, 2);
    strip.setFillRule(Qt::OddEvenFill);
    painter.fillPath(strip, ink);
}
