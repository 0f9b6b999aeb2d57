#include "ui/widgets/PlainLabel.h"

PlainLabel::PlainLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

PlainLabel::PlainLabel(const QString &text, QWidget *parent)
    : PlainLabel(parent)
{
    // Set after the format, so the text is never taken for markup, not even for a moment.
    setText(text);
}
