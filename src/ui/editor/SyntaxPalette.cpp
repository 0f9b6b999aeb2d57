/*
 * Holds the colours that syntax colouring draws with. The label and secondary label come from a
 * QPalette, and the Blue, Yellow and Pink roles use fixed colours chosen by whether the palette is
 * dark. fromPalette derives the whole set in one step.
 */
#include "ui/editor/SyntaxPalette.h"

#include <QPalette>

namespace {

// The platform's secondary label is its label colour at about half opacity.
constexpr float kSecondaryLabelOpacity = 0.5f;

} // namespace

SyntaxPalette::SyntaxPalette(bool dark, const QColor &label, const QColor &secondaryLabel)
    : m_dark(dark)
    , m_label(label)
    , m_secondaryLabel(secondaryLabel)
{
}

SyntaxPalette SyntaxPalette::fromPalette(const QPalette &palette)
{
    // Only the Active group is read, so the colours do not change with window focus.
    const QColor label = palette.color(QPalette::Active, QPalette::Text);
    QColor secondary = label;
    // The existing alpha is scaled, not replaced: an opaque label gives 0.5, and a label at 0.8
    // gives 0.4.
    secondary.setAlphaF(label.alphaF() * kSecondaryLabelOpacity);
    return SyntaxPalette(isDarkPalette(palette), label, secondary);
}

bool SyntaxPalette::isDarkPalette(const QPalette &palette)
{
    // Lightness runs from 0 to 255, so a window colour below the midpoint counts as dark.
    return palette.color(QPalette::Active, QPalette::Window).lightness() < 128;
}

QColor SyntaxPalette::fixedColor(SyntaxRole role, bool dark)
{
    switch (role) {
    case SyntaxRole::Blue:
        return dark ? QColor(0x61, 0xAF, 0xEF) : QColor(0x05, 0x50, 0xAE);
    case SyntaxRole::Yellow:
        return dark ? QColor(0xE5, 0xC0, 0x7B) : QColor(0x94, 0x66, 0x0A);
    case SyntaxRole::Pink:
        return dark ? QColor(0xE0, 0x6C, 0x75) : QColor(0xCF, 0x22, 0x2E);
    case SyntaxRole::Label:
    case SyntaxRole::SecondaryLabel:
        break;
    }
    // Label roles get a default, invalid QColor here; color() returns them from the stored members
    // instead.
    return {};
}

QColor SyntaxPalette::color(SyntaxRole role) const
{
    switch (role) {
    case SyntaxRole::Label:
        return m_label;
    case SyntaxRole::SecondaryLabel:
        return m_secondaryLabel;
    case SyntaxRole::Blue:
    case SyntaxRole::Yellow:
    case SyntaxRole::Pink:
        break;
    }
    // Only the three fixed roles reach this call, and they use the palette's dark flag.
    return fixedColor(role, m_dark);
}
