#include "ui/widgets/ProminentButton.h"

#include <QStyleOptionButton>
#include <QStylePainter>

ProminentButton::ProminentButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
{
}

void ProminentButton::paintEvent(QPaintEvent *)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QPalette &current = palette();
    // Fusion lightens a button's fill into a gradient; starting darker than the highlight keeps
    // white text readable on it.
    const QColor fill = isEnabled() ? current.color(QPalette::Highlight).darker(135)
                                    : current.color(QPalette::Disabled, QPalette::Button);
    option.palette.setColor(QPalette::Button, fill);
    option.palette.setColor(QPalette::ButtonText,
                            isEnabled() ? current.color(QPalette::HighlightedText)
                                        : current.color(QPalette::Disabled, QPalette::ButtonText));
    painter.drawControl(QStyle::CE_PushButton, option);
}
