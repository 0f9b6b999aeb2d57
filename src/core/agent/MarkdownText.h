#pragma once

#include <QList>
#include <QStringView>

#include "core/agent/MarkdownBlock.h"
#include "core/agent/MarkdownListItem.h"

// The line-based block parser behind the transcript and the markdown preview. Not a full
// markdown implementation: no nesting, block quotes, indented code or setext headings. Inline
// markup (emphasis, code spans, links) stays in the block texts for the renderer.
namespace MarkdownText {

// The blocks of `text` in document order. Total: any text, however malformed, gives a result.
// Lines are cut at "\n" only, so a "\r" of CR LF text stays at the end of its line. A table
// over InputLimits' table bounds is not a table: a note names its size and a code block holds
// its lines.
QList<Block> blocks(QStringView text);

// How much of `text` later characters can no longer change: the end of the last complete line
// after which no paragraph, list, table or fence is left open. The blocks of that part followed
// by the blocks of the rest equal the blocks of the whole text, so a growing text needs parsing
// again only from there. `from` must be such a length of the same text (0 always is); the scan
// starts at it.
qsizetype settledLength(QStringView text, qsizetype from = 0);

} // namespace MarkdownText
