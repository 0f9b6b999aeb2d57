#pragma once

#include <QTextFormat>

// Custom format properties of a rendered transcript, read by the view when it paints.
namespace TranscriptProperty {

enum : int {
    // Char format: the TranscriptColour of the text.
    Foreground = QTextFormat::UserProperty + 0x5B00,
    // Char format: the TranscriptColour behind the text (inline code).
    Background,
    // Char format, true on every character of a reasoning header line.
    ThoughtHeader,
    // Char format, true on the header's fold caret.
    ThoughtCaret,
    // Frame format: the TranscriptColour of the rounded fill the view paints behind the frame.
    RoundedFill,
    // Frame format: the corner radius of that fill, in points.
    CornerRadius,
    // Table cell format: the TranscriptColour of the cell's fill.
    CellFill,
    // Table cell format: the TranscriptColour of the cell's border.
    CellBorder,
    // Char format, true on every character of a link the renderer made itself (a fold, "Edit"):
    // only these act on the transcript. Markdown links never carry it.
    OwnLink,
};

} // namespace TranscriptProperty
