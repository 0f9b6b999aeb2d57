/*
 * Builds the light and dark palettes from one table of colours each, and tells a dark palette from
 * a light one by comparing window and window-text lightness. Each builder hands its table to
 * build, which copies the colours into a default QPalette, derives or fixes the roles the table
 * leaves out, and then overrides the Disabled group.
 */
#include "ui/widgets/AppPalette.h"

#include <QColor>

namespace {

// One colour for each slot the two appearances set apart; build fixes BrightText and derives
// LinkVisited, Midlight and Shadow from these.
struct Colours {
    QColor window, windowText, base, alternateBase, text, button, buttonText, highlight,
        highlightedText, link, placeholder, disabledText, mid, dark, light, toolTipBase,
        toolTipText;
};

QPalette build(const Colours &c)
{
    QPalette palette;
    // This form of setColor sets the role in every colour group; the Disabled overrides come last
    // so these calls don't overwrite them.
    palette.setColor(QPalette::Window, c.window);
    palette.setColor(QPalette::WindowText, c.windowText);
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::AlternateBase, c.alternateBase);
    palette.setColor(QPalette::Text, c.text);
    palette.setColor(QPalette::Button, c.button);
    palette.setColor(QPalette::ButtonText, c.buttonText);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, c.highlight);
    palette.setColor(QPalette::HighlightedText, c.highlightedText);
    palette.setColor(QPalette::Link, c.link);
    palette.setColor(QPalette::LinkVisited, c.link);
    palette.setColor(QPalette::PlaceholderText, c.placeholder);
    palette.setColor(QPalette::Mid, c.mid);
    palette.setColor(QPalette::Dark, c.dark);
    palette.setColor(QPalette::Light, c.light);
    palette.setColor(QPalette::Midlight, c.light);
    // darker(150) divides the colour's value by 1.5: the light palette's dark of 0x9a (154) gives
    // a shadow of about 103.
    palette.setColor(QPalette::Shadow, c.dark.darker(150));
    palette.setColor(QPalette::ToolTipBase, c.toolTipBase);
    palette.setColor(QPalette::ToolTipText, c.toolTipText);
    // In the Disabled group the three text roles share one dimmer colour, and a disabled selection
    // is drawn in mid rather than in the highlight.
    for (const QPalette::ColorRole role :
         {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, c.disabledText);
    }
    palette.setColor(QPalette::Disabled, QPalette::Highlight, c.mid);
    return palette;
}

} // namespace

namespace AppPalette {

QPalette light()
{
    return build({.window = QColor(0xec, 0xec, 0xec),
                  .windowText = QColor(0x1d, 0x1d, 0x1f),
                  .base = Qt::white,
                  .alternateBase = QColor(0xf5, 0xf5, 0xf5),
                  .text = QColor(0x1d, 0x1d, 0x1f),
                  .button = QColor(0xf6, 0xf6, 0xf6),
                  .buttonText = QColor(0x1d, 0x1d, 0x1f),
                  .highlight = QColor(0x0a, 0x64, 0xd6),
                  .highlightedText = Qt::white,
                  .link = QColor(0x0a, 0x5c, 0xc4),
                  .placeholder = QColor(0x8a, 0x8a, 0x8e),
                  .disabledText = QColor(0xa0, 0xa0, 0xa4),
                  .mid = QColor(0xc4, 0xc4, 0xc6),
                  .dark = QColor(0x9a, 0x9a, 0x9c),
                  .light = Qt::white,
                  .toolTipBase = QColor(0xff, 0xff, 0xf0),
                  .toolTipText = QColor(0x1d, 0x1d, 0x1f)});
}

QPalette dark()
{
    return build({.window = QColor(0x2a, 0x2a, 0x2c),
                  .windowText = QColor(0xe8, 0xe8, 0xea),
                  .base = QColor(0x1e, 0x1e, 0x20),
                  .alternateBase = QColor(0x26, 0x26, 0x28),
                  .text = QColor(0xe8, 0xe8, 0xea),
                  .button = QColor(0x3a, 0x3a, 0x3c),
                  .buttonText = QColor(0xe8, 0xe8, 0xea),
                  .highlight = QColor(0x2f, 0x7c, 0xf6),
                  .highlightedText = Qt::white,
                  .link = QColor(0x6c, 0xae, 0xff),
                  .placeholder = QColor(0x8e, 0x8e, 0x93),
                  .disabledText = QColor(0x76, 0x76, 0x7a),
                  .mid = QColor(0x4a, 0x4a, 0x4c),
                  .dark = QColor(0x18, 0x18, 0x1a),
                  .light = QColor(0x50, 0x50, 0x52),
                  .toolTipBase = QColor(0x3a, 0x3a, 0x3c),
                  .toolTipText = QColor(0xe8, 0xe8, 0xea)});
}

bool isDark(const QPalette &palette)
{
    // A comparison rather than a threshold. For light(): window lightness 236 against text 29, so
    // not dark; for dark(): 42 against 232, so dark.
    return palette.color(QPalette::Window).lightness() <
           palette.color(QPalette::WindowText).lightness();
}

} // namespace AppPalette
