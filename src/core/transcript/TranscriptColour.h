#pragma once

// Colours of the transcript that depend on the appearance. The document stores the role, never
// the colour, so a palette change re-colours the text without rendering it again.
enum class TranscriptColour {
    Label = 1,
    SecondaryLabel,
    Link,
    Separator,
    // Fully transparent; the hover caret is drawn in SecondaryLabel while the pointer is over it.
    Clear,
    // White at a low alpha on a dark palette, black at a lower one on a light palette.
    UserBubbleFill,
    CodeBlockFill,
    InlineCodeFill,
};
