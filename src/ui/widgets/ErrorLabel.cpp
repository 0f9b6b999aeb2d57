#include "ui/widgets/ErrorLabel.h"

#include <QEvent>

#include "ui/widgets/AppPalette.h"

ErrorLabel::ErrorLabel(QWidget *parent)
    : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() * 0.92);
    setFont(callout);
    applyColour();
    hide();
}

void ErrorLabel::setMessage(const std::optional<QString> &message)
{
    setText(message.value_or(QString()));
    setAccessibleName(text());
    setVisible(message.has_value() && !message->isEmpty());
}

void ErrorLabel::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    applyLineLimit();
}

void ErrorLabel::changeEvent(QEvent *event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColour();
    else if (event->type() == QEvent::FontChange)
        applyLineLimit();
}

void ErrorLabel::applyColour()
{
    // One fixed red is either too dark on the dark window or too light on the light one.
    const QColor red =
        AppPalette::isDark(palette()) ? QColor(0xff, 0x6b, 0x61) : QColor(0xc4, 0x1e, 0x1e);
    if (palette().color(QPalette::WindowText) == red)
        return;
    QPalette recoloured = palette();
    recoloured.setColor(QPalette::WindowText, red);
    recoloured.setColor(QPalette::Text, red);
    setPalette(recoloured);
}

void ErrorLabel::applyLineLimit()
{
    setMaximumHeight(m_maximumLines > 0 ? fontMetrics().lineSpacing() * m_maximumLines + 2
                                        : QWIDGETSIZE_MAX);
}
