#pragma once

#include <memory>
#include <optional>

#include <QPlainTextEdit>
#include <QTextBlock>

#include "core/editor/LineBreakText.h"
#include "core/editor/SyntaxLanguage.h"

class SyntaxHighlighter;

// The source editor's text: plain text in the fixed-pitch font, wrapped at the view's width,
// with a band behind the caret's line fragment and the syntax colours of its language.
// Quotes, dashes and spelling are never rewritten (a plain-text edit offers no substitutions).
//
// The Edit menu's find commands and the find keys are not handled here: the view reports them
// through `textFinderActionRequested`, and whoever shows the find bar performs them.
class CodeTextView final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CodeTextView)

public:
    // Space between the text and the view's edges: 8 points above and below, and beside it
    // the same, which also stands for the line's padding.
    static constexpr int TextInset = 8;
    static constexpr double CurrentLineOpacity = 0.18;

    explicit CodeTextView(QWidget *parent = nullptr);

    std::optional<SyntaxLanguage> language() const;
    // Re-colours the whole text when the language changes.
    void setLanguage(std::optional<SyntaxLanguage> language);
    SyntaxHighlighter *highlighter() const { return m_highlighter; }

    // The text with the file's own line breaks, which the document does not keep: it holds one
    // block per line whatever ended the line.
    const QString &sourceText() const { return m_sourceText->text(); }
    // The same text as one store that a session may read whenever it needs the file's text,
    // so that an edit hands over no copy; it follows the edits in the view until the next
    // `replaceSourceText`, which starts a new store.
    std::shared_ptr<const LineBreakText> sharedSourceText() const { return m_sourceText; }
    // Counts every change of `sourceText`, so that a reader can tell a new text from the one it
    // last saw without keeping a copy (a kept copy would make the next keystroke copy the text).
    quint64 sourceRevision() const { return m_sourceRevision; }
    // Replaces the whole text as one undoable edit; `sourceText` becomes `text` exactly.
    void replaceSourceText(const QString &text);

    // Room on the left for the gutter, which lies over it.
    void setGutterWidth(int width);
    int gutterWidth() const { return viewportMargins().left(); }

    // Where the text starts in the viewport: the document's origin after scrolling.
    QPointF textOrigin() const { return contentOffset(); }
    QTextBlock firstVisibleTextBlock() const { return firstVisibleBlock(); }
    QRectF blockGeometry(const QTextBlock &block) const
    {
        return blockBoundingGeometry(block).translated(contentOffset());
    }
    // The block's height alone, which is cheaper to find than its place.
    double blockHeight(const QTextBlock &block) const { return blockBoundingRect(block).height(); }

public slots:
    // The Edit menu's find commands (FindCommands::Action), sent to the focused text view.
    void performTextFinderAction(int action);

signals:
    void textFinderActionRequested(int action);
    // An edit in the view changed `sourceText` (a `replaceSourceText` is not one).
    void sourceTextEdited();

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyFont();
    void followCaret();
    void highlightCurrentLine();
    void carryChangeToSourceText(int position, int removed, int added);

    SyntaxHighlighter *m_highlighter = nullptr;
    std::shared_ptr<LineBreakText> m_sourceText = std::make_shared<LineBreakText>();
    bool m_replacingSourceText = false;
    quint64 m_sourceRevision = 0;
};
