/*
 * Draws a file type's symbol as a fixed 13-point glyph, centred in whatever box it is given. It is
 * tinted by the style's colour, and a lighter variant is used on dark windows. The static paint
 * and colour functions do the drawing for both this widget and views that paint rows themselves.
 * The widget only repaints when its style, its prominence, the window's activation or the palette
 * changes.
 */
#include "ui/editor/FileTypeIcon.h"

#include <QEvent>
#include <QPainter>

#include "ui/widgets/InactiveWindowDimming.h"
#include "ui/widgets/LabelColours.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

constexpr int GlyphSize = 13;
constexpr qreal GlyphWeight = 1.4;

// Each tint has a lighter variant for dark backgrounds, so it reads on both.
QColor tint(FileTypeColour colour, const QPalette &palette)
{
    // The palette counts as dark when its window colour's lightness is below 0.5.
    const bool dark = palette.color(QPalette::Window).lightnessF() < 0.5;
    switch (colour) {
    case FileTypeColour::Purple:
        return dark ? QColor(0xbf, 0x5a, 0xf2) : QColor(0xaf, 0x52, 0xde);
    case FileTypeColour::Indigo:
        return dark ? QColor(0x7d, 0x7a, 0xff) : QColor(0x58, 0x56, 0xd6);
    case FileTypeColour::Orange:
        return dark ? QColor(0xff, 0x9f, 0x0a) : QColor(0xe0, 0x82, 0x00);
    case FileTypeColour::Blue:
        return dark ? QColor(0x40, 0x9c, 0xff) : QColor(0x00, 0x7a, 0xff);
    case FileTypeColour::Gray:
        return QColor(0x8e, 0x8e, 0x93);
    case FileTypeColour::Teal:
        return dark ? QColor(0x40, 0xc8, 0xe0) : QColor(0x30, 0xa0, 0xb8);
    // Secondary breaks out of the switch and uses the palette's secondary label colour below.
    case FileTypeColour::Secondary:
        break;
    }
    return LabelColours::secondary(palette);
}

} // namespace

FileTypeIcon::FileTypeIcon(const FileTypeStyle &style, QWidget *parent)
    : QWidget(parent)
    , m_style(style)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void FileTypeIcon::setStyle(const FileTypeStyle &style)
{
    // An unchanged style skips the repaint.
    if (m_style == style)
        return;
    m_style = style;
    update();
}

void FileTypeIcon::setProminent(bool prominent)
{
    if (std::exchange(m_prominent, prominent) != prominent)
        update();
}

QColor FileTypeIcon::colour() const
{
    return colour(m_style, palette(), m_prominent);
}

QColor FileTypeIcon::colour(const FileTypeStyle &style, const QPalette &palette, bool prominent)
{
    // A prominent icon is always white, whatever the style's colour.
    return prominent ? QColor(Qt::white) : tint(style.colour, palette);
}

void FileTypeIcon::paint(QPainter &painter, const FileTypeStyle &style, const QRectF &box,
                         const QPalette &palette, bool prominent)
{
    // If the style's symbol name matches no Symbol, nothing is drawn.
    const std::optional<Symbol> symbol = symbolNamed(style.symbol);
    if (!symbol)
        return;
    // The glyph is always 13 by 13 whatever the box size. For example, a 20-by-20 box at the
    // origin puts the glyph at (3.5, 3.5).
    QRectF glyph(0, 0, GlyphSize, GlyphSize);
    glyph.moveCenter(box.center());
    SymbolIcon::paint(painter, *symbol, glyph, colour(style, palette, prominent), GlyphWeight);
}

QSize FileTypeIcon::sizeHint() const
{
    return {GlyphSize, GlyphSize};
}

void FileTypeIcon::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setOpacity(InactiveWindowDimming::opacity(*this));
    paint(painter, m_style, QRectF(rect()), palette(), m_prominent);
}

void FileTypeIcon::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Activation changes the dimming opacity, and a palette change can switch between the light
    // and dark tints.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::PaletteChange)
        update();
}
