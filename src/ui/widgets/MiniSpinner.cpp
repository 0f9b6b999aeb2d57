/*
 * Draws a faint full ring and a 100-degree arc that a 50 ms timer advances by 30 degrees, making
 * one turn in 600 ms; showEvent and hideEvent start and stop the timer.
 */
#include "ui/widgets/MiniSpinner.h"

#include <QPainter>

#include "ui/widgets/LabelColours.h"

MiniSpinner::MiniSpinner(QWidget *parent, int diameter)
    : QWidget(parent)
    , m_diameter(diameter)
{
    setFixedSize(diameter, diameter);
    setAccessibleName(tr("Working"));
    m_timer.setInterval(50);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

QSize MiniSpinner::sizeHint() const
{
    return {m_diameter, m_diameter};
}

void MiniSpinner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(LabelColours::quaternary(palette()), 2));
    painter.drawEllipse(box);
    // The arc starts 90 - m_angle degrees anticlockwise from three o'clock and spans 100
    // clockwise: at m_angle 30 it runs from 60 down to -40, so the arc turns clockwise over time.
    painter.setPen(QPen(LabelColours::secondary(palette()), 2, Qt::SolidLine, Qt::RoundCap));
    // Qt counts angles anticlockwise in sixteenths of a degree.
    painter.drawArc(box, (90 - m_angle) * 16, -100 * 16);
}

void MiniSpinner::showEvent(QShowEvent *event)
{
    m_timer.start();
    QWidget::showEvent(event);
}

void MiniSpinner::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
