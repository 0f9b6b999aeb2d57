/*
 * Keeps the whole message in m_message and shows a copy cut to fit: each new message, resize,
 * line-limit or font change runs showFittingText, which lays the message out at the current width
 * and, past the limit, ends the last allowed line in "…" with the whole message in the tooltip.
 * The red is set at construction and on each palette change.
 */
#include "ui/widgets/ErrorLabel.h"

#include <QEvent>
#include <QTextLayout>

#include "ui/widgets/AppPalette.h"
#include "ui/widgets/LiteralText.h"

ErrorLabel::ErrorLabel(QWidget *parent)
    : PlainLabel(parent)
{
    setWordWrap(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    QFont callout = font();
    callout.setPointSizeF(callout.pointSizeF() * 0.92);
    setFont(callout);
    applyColour();
    // Hidden until setMessage gets a non-empty message.
    hide();
}

void ErrorLabel::setMessage(const std::optional<QString> &message)
{
    // An absent message becomes empty, which hides the label, as an empty string does.
    m_message = message.value_or(QString());
    setAccessibleName(m_message);
    showFittingText();
    setVisible(!m_message.isEmpty());
}

void ErrorLabel::setMaximumLines(int lines)
{
    m_maximumLines = lines;
    applyLineLimit();
    showFittingText();
}

void ErrorLabel::resizeEvent(QResizeEvent *event)
{
    PlainLabel::resizeEvent(event);
    showFittingText();
}

void ErrorLabel::showFittingText()
{
    const QString fitting = fittingText();
    setText(fitting);
    // No tooltip while the whole message fits.
    setToolTip(fitting == m_message ? QString() : LiteralText::toolTip(m_message));
}

// The message cut after its last whole line within the limit, that line ending in "…".
QString ErrorLabel::fittingText() const
{
    const int width = contentsRect().width();
    if (m_maximumLines <= 0 || width <= 0)
        return m_message;
    QTextLayout layout(m_message, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lastStart = 0;
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (++lines == m_maximumLines)
            lastStart = line.textStart();
    }
    layout.endLayout();
    if (lines <= m_maximumLines)
        return m_message;
    const QString last =
        fontMetrics().elidedText(m_message.mid(lastStart).simplified(), Qt::ElideRight, width);
    return m_message.left(lastStart) + last;
}

void ErrorLabel::changeEvent(QEvent *event)
{
    PlainLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        applyColour();
    } else if (event->type() == QEvent::FontChange) {
        applyLineLimit();
        showFittingText();
    }
}

void ErrorLabel::applyColour()
{
    // One fixed red is either too dark on the dark window or too light on the light one.
    const QColor red =
        AppPalette::isDark(palette()) ? QColor(0xff, 0x6b, 0x61) : QColor(0xc4, 0x1e, 0x1e);
    // Returning once the red is in place ends the round, since setPalette raises a PaletteChange
    // that calls this again.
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
