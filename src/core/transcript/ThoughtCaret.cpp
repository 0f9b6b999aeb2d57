/*
 * Finds the fold caret to show while the pointer is over a reasoning header. It walks the
 * fragments of the block that holds `position`, checks whether the fragment under the position
 * carries the header property, and reports the first caret fragment found in that block. When the
 * position is not over a header, there is no caret to show.
 */
#include "core/transcript/ThoughtCaret.h"

#include <QTextBlock>
#include <QTextDocument>

#include "core/transcript/TranscriptProperty.h"

namespace {

bool isHeader(const QTextFragment &fragment)
{
    return fragment.charFormat().boolProperty(TranscriptProperty::ThoughtHeader);
}

} // namespace

// A header is one line of its own, so its characters and its caret share one block.
std::optional<ThoughtCaret::Range> ThoughtCaret::at(const QTextDocument &document, int position)
{
    const QTextBlock block = document.findBlock(position);
    bool overHeader = false;
    std::optional<Range> caret;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (fragment.contains(position))
            overHeader = isHeader(fragment);
        // Only the first caret fragment of the block is kept.
        if (!caret && fragment.charFormat().boolProperty(TranscriptProperty::ThoughtCaret))
            caret = Range{fragment.position(), fragment.length()};
    }
    if (!overHeader)
        return std::nullopt;
    return caret;
}
