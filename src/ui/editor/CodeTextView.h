#pragma once

#include <optional>

#include <QPlainTextEdit>
#include <QTextBlock>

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

public slots:
    // The Edit menu's find commands (FindCommands::Action), sent to the focused text view.
    void performTextFinderAction(int action);

signals:
    void textFinderActionRequested(int action);

protected:
    bool event(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyFont();
    void highlightCurrentLine();

    SyntaxHighlighter *m_highlighter;
};
