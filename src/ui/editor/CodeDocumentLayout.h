#pragma once

#include <QPlainTextDocumentLayout>

// The plain-text layout of the source editor, repainting only the lines an edit touched.
//
// The syntax highlighter re-colours the typed line from inside the document's change report, and
// the document folds that into the report as if the line had been removed and inserted: it
// counts the line twice, so the base layout sees a change that runs past the line and repaints
// the whole view for every key. The lines that changed are always those under the inserted text,
// so the change is handed on as that insertion alone; the base layout still relays out and
// repaints everything when lines were added or removed or a line's height changed.
class CodeDocumentLayout final : public QPlainTextDocumentLayout {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeDocumentLayout)

public:
    explicit CodeDocumentLayout(QTextDocument *document);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
};
