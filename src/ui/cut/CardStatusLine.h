#pragma once

#include <QColor>
#include <QString>

class QPainter;
class QPalette;

// The line under a filmstrip card: a small dot in the status colour and the status label.
namespace CardStatusLine {

inline constexpr int Height = 14;

void paint(QPainter &painter, qreal top, qreal width, const QColor &dot, const QString &label,
           const QPalette &palette);

} // namespace CardStatusLine
