/*
 * Lays out a warning glyph, a wrapped selectable message in a scroll area and a copy button in one
 * row, all top-aligned. setMessage and each resize refit the scroll area's height to the text, up
 * to the maximum; a palette change recolours glyph, text and copy icon; a copy swaps the icon to a
 * checkmark that a single-shot timer restores.
 */
#include "ui/widgets/ErrorCallout.h"

#include <algorithm>

#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "ui/widgets/AppPalette.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolGlyph.h"
#include "ui/widgets/SymbolIcon.h"

ErrorCallout::ErrorCallout(int maximumHeight, QWidget *parent)
    : QWidget(parent)
    , m_maximumHeight(maximumHeight)
    , m_glyph(new SymbolGlyph(Symbol::ExclamationTriangle, 12, 1.3, this))
    , m_scroll(new QScrollArea(this))
    , m_text(new PlainLabel(m_scroll))
    , m_copy(new QToolButton(this))
{
    setObjectName(u"error-callout"_qs);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_glyph, 0, Qt::AlignTop);
    layout->addWidget(m_scroll, 1, Qt::AlignTop);
    layout->addWidget(m_copy, 0, Qt::AlignTop);

    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_text->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_scroll->setWidget(m_text);
    // Resizable with horizontal scrolling off, so the label takes the viewport's width and wraps
    // to it instead of scrolling sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Neither fills its background, so the callout shows the colour behind it.
    m_scroll->viewport()->setAutoFillBackground(false);
    m_text->setAutoFillBackground(false);

    m_copy->setAutoRaise(true);
    m_copy->setFixedSize(16, 16);
    m_copy->setIconSize(QSize(12, 12));
    m_copy->setToolTip(u"Copy the full error"_qs);
    m_copy->setAccessibleName(u"Copy the full error"_qs);
    connect(m_copy, &QToolButton::clicked, this, &ErrorCallout::copy);
    m_copiedTimer.setSingleShot(true);
    m_copiedTimer.setInterval(CopiedMilliseconds);
    connect(&m_copiedTimer, &QTimer::timeout, this, [this] { showCopied(false); });
    showCopied(false);
    m_glyph->setColour(red());
}

QString ErrorCallout::message() const
{
    return m_text->text();
}

void ErrorCallout::setMessage(const QString &message)
{
    m_text->setText(message);
    m_text->setAccessibleName(message);
    QPalette palette = m_text->palette();
    palette.setColor(QPalette::WindowText, red());
    m_text->setPalette(palette);
    fitHeight();
}

QColor ErrorCallout::red() const
{
    // The same two reds ErrorLabel uses, chosen by AppPalette::isDark on this widget's palette.
    return AppPalette::isDark(palette()) ? QColor(0xff, 0x6b, 0x61) : QColor(0xc4, 0x1e, 0x1e);
}

// As tall as the message, up to the maximum; a longer message scrolls.
void ErrorCallout::fitHeight()
{
    // At least 40 wide, so a viewport not yet laid out doesn't give the tall height of a very
    // narrow column.
    const int width = std::max(m_scroll->viewport()->width(), 40);
    const int textHeight = m_text->heightForWidth(width);
    // Clamped between 1 and the maximum: text 90 high with a maximum of 60 gives 60 and scrolls;
    // an empty message still gives 1.
    m_scroll->setFixedHeight(std::min(m_maximumHeight, std::max(1, textHeight)));
}

void ErrorCallout::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    fitHeight();
}

void ErrorCallout::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        m_glyph->setColour(red());
        // Setting the same message again recolours the text with the new red and refits it.
        setMessage(message());
        // Redraws the current icon in the new palette's colours.
        showCopied(m_copied);
    }
}

void ErrorCallout::copy()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(message());
    showCopied(true);
    // Restarting on each copy keeps the checkmark for the full time after the latest click.
    m_copiedTimer.start();
}

void ErrorCallout::showCopied(bool copied)
{
    m_copied = copied;
    m_copy->setIcon(
        copied ? SymbolIcon::icon(Symbol::Checkmark, QColor(52, 199, 89), 12, 1.6)
               : SymbolIcon::icon(Symbol::DocOnDoc, LabelColours::secondary(palette()), 12, 1.2));
}
