#include "ui/editor/CodeDocumentLayout.h"

#include <algorithm>

#include <QTextBlock>
#include <QTextDocument>

CodeDocumentLayout::CodeDocumentLayout(QTextDocument *document)
    : QPlainTextDocumentLayout(document)
{
}

void CodeDocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    // A pure removal keeps its own report: the base layout needs its length to reach the line
    // the removal ends in.
    if (charsAdded <= 0) {
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
        return;
    }
    // Never past the document's end, where no line would end the range. Lines that an inserted
    // break made are new: the base layout lays out the whole view for them anyway.
    const int reach = std::min(charsAdded, document()->characterCount() - from);
    QPlainTextDocumentLayout::documentChanged(from, 0, std::max(reach, 1));
}
