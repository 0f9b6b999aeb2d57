#pragma once

#include <QPoint>
#include <QString>

class QTextEdit;

// Where the link with this address is drawn in the view, in viewport coordinates; (-1, -1) when
// the view shows no such link.
QPoint linkPoint(const QTextEdit &view, const QString &href);
