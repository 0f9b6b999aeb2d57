/*
 * Scans every fragment of every block for the first whose anchor matches, and returns the centre
 * of the cursor rectangle inside it.
 */
#include "ui/support/LinkPoint.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

QPoint linkPoint(const QTextEdit &view, const QString &href)
{
    for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            if (it.fragment().charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(view.document());
            // One past the fragment's start puts the cursor after its first character, so the
            // rectangle lies on the link text rather than at the boundary before it.
            cursor.setPosition(it.fragment().position() + 1);
            return view.cursorRect(cursor).center();
        }
    }
    return {-1, -1};
}
