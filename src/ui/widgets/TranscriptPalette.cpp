/*
 * Maps each transcript colour role to a colour of the given palette. The three fill roles are
 * translucent white on a dark palette and translucent black on a light one, so fills follow an
 * appearance switch without a new render.
 */
#include "ui/widgets/TranscriptPalette.h"

#include <QPalette>

namespace {

// White at `dark` alpha on a dark palette, black at `light` alpha otherwise.
QColor dynamicFill(const QPalette &palette, double dark, double light)
{
    return TranscriptPalette::isDark(palette) ? QColor::fromRgbF(1, 1, 1, float(dark))
                                              : QColor::fromRgbF(0, 0, 0, float(light));
}

} // namespace

bool TranscriptPalette::isDark(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so 128 splits the range in half.
    return palette.color(QPalette::Window).lightness() < 128;
}

QColor TranscriptPalette::resolve(TranscriptColour colour, const QPalette &palette)
{
    switch (colour) {
    case TranscriptColour::Label:
        return palette.color(QPalette::Text);
    case TranscriptColour::SecondaryLabel:
        return palette.color(QPalette::PlaceholderText);
    case TranscriptColour::Link:
        return palette.color(QPalette::Link);
    case TranscriptColour::Separator:
        return palette.color(QPalette::Mid);
    case TranscriptColour::Clear:
        return Qt::transparent;
    case TranscriptColour::UserBubbleFill:
        return dynamicFill(palette, 0.08, 0.05);
    case TranscriptColour::CodeBlockFill:
        return dynamicFill(palette, 0.07, 0.04);
    case TranscriptColour::InlineCodeFill:
        return dynamicFill(palette, 0.12, 0.07);
    }
    // Reached by a value with no case, such as an int read from a format that matches no role.
    return palette.color(QPalette::Text);
}
