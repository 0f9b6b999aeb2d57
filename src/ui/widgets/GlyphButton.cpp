/*
 * Paints a fixed-size button by hand, drawing its look, hover and pressed states around a glyph
 * from GlyphPainter. The setters only store a value and call update(), so the next paintEvent
 * applies it. enterEvent and leaveEvent keep m_hovered for the Plain look's hover fill.
 */
#include "ui/widgets/GlyphButton.h"

#include <QPainter>

#include "ui/widgets/SystemColours.h"

GlyphButton::GlyphButton(Glyph glyph, int frame, qreal glyphSize, const QString &accessibleName,
                         QWidget *parent)
    : QAbstractButton(parent)
    , m_glyph(glyph)
    , m_frame(frame)
    , m_glyphSize(glyphSize)
{
    setAccessibleName(accessibleName);
    setToolTip(accessibleName);
    setFocusPolicy(Qt::StrongFocus);
    // An explicit cursor keeps the arrow even over a parent that sets another.
    setCursor(Qt::ArrowCursor);
    // The frame is both the fixed size and the sizeHint, so layouts never stretch the button.
    setFixedSize(frame, frame);
}

void GlyphButton::setGlyph(Glyph glyph, qreal glyphSize)
{
    m_glyph = glyph;
    m_glyphSize = glyphSize;
    update();
}

void GlyphButton::setLook(Look look)
{
    m_look = look;
    update();
}

void GlyphButton::setStrokeWeight(qreal weight)
{
    m_weight = weight;
    update();
}

QSize GlyphButton::sizeHint() const
{
    return {m_frame, m_frame};
}

void GlyphButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Insetting half a pixel keeps antialiased edges inside the widget's rectangle.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor glyphColour = SystemColours::secondary(palette());
    if (m_look == Look::Circle) {
        const bool live = isEnabled();
        painter.setPen(Qt::NoPen);
        painter.setBrush(live ? SystemColours::accent(palette())
                              : SystemColours::quaternary(palette()));
        painter.drawEllipse(box);
        glyphColour = live ? QColor(Qt::white) : SystemColours::secondary(palette());
    } else if (m_hovered && isEnabled()) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(SystemColours::quaternary(palette(), 0.6));
        painter.drawRoundedRect(box, 4, 4);
    }
    if (isDown())
        glyphColour.setAlphaF(glyphColour.alphaF() * 0.6f);
    GlyphPainter::paint(painter, m_glyph, box, m_glyphSize, glyphColour, m_weight);
    if (hasFocus()) {
        // The ring is inset another half pixel, so its 1.5-point pen, reaching 0.75 either side,
        // stays inside the widget.
        painter.setPen(QPen(SystemColours::accent(palette()), 1.5));
        painter.setBrush(Qt::NoBrush);
        if (m_look == Look::Circle)
            painter.drawEllipse(box.adjusted(0.5, 0.5, -0.5, -0.5));
        else
            painter.drawRoundedRect(box.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
    }
}

void GlyphButton::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void GlyphButton::leaveEvent(QEvent *event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}
