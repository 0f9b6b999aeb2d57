#include "ui/editor/CodeTextView.h"

#include <algorithm>

#include <QFontDatabase>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include "ui/editor/CodeDocumentLayout.h"
#include "ui/editor/FindKeys.h"
#include "ui/editor/SyntaxHighlighter.h"

using namespace Qt::StringLiterals;

CodeTextView::CodeTextView(QWidget *parent)
    : QPlainTextEdit(parent)
{
    auto *text = new QTextDocument(this);
    text->setDocumentLayout(new CodeDocumentLayout(text));
    setDocument(text);
    // After the layout, which the highlighter needs in place.
    m_highlighter = new SyntaxHighlighter(document(), std::nullopt);
    setObjectName(u"file-editor"_s);
    setAccessibleName(tr("File Text"));
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUndoRedoEnabled(true);
    document()->setDocumentMargin(TextInset);
    applyFont();
    // Connected first, so that the source text is up to date for everyone else's slots.
    connect(document(), &QTextDocument::contentsChange, this,
            &CodeTextView::carryChangeToSourceText);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &CodeTextView::followCaret);
    highlightCurrentLine();
}

std::optional<SyntaxLanguage> CodeTextView::language() const
{
    return m_highlighter->language();
}

void CodeTextView::setLanguage(std::optional<SyntaxLanguage> language)
{
    m_highlighter->setLanguage(language);
}

void CodeTextView::replaceSourceText(const QString &text)
{
    m_replacingSourceText = true;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.insertText(text);
    m_replacingSourceText = false;
    // A new store: one a session still reads keeps the text of the last edit handed over.
    m_sourceText = std::make_shared<LineBreakText>(text);
    ++m_sourceRevision;
}

// Reads only the changed run of the document, so that typing costs the same in a long file.
void CodeTextView::carryChangeToSourceText(int position, int removed, int added)
{
    if (m_replacingSourceText)
        return;
    // The run may be reported to reach past the end, over the document's closing block.
    const int length = document()->characterCount() - 1;
    added = std::clamp(added, 0, std::max(length - position, 0));
    QTextCursor run(document());
    run.setPosition(position);
    run.setPosition(position + added, QTextCursor::KeepAnchor);
    if (m_sourceText->replace(position, removed, run.selectedText())) {
        ++m_sourceRevision;
        emit sourceTextEdited();
    }
}

void CodeTextView::setGutterWidth(int width)
{
    setViewportMargins(width, 0, 0, 0);
}

void CodeTextView::performTextFinderAction(int action)
{
    emit textFinderActionRequested(action);
}

bool CodeTextView::event(QEvent *event)
{
    // Taken before the Edit menu's shortcuts, which would send the same action back here.
    if (event->type() == QEvent::ShortcutOverride &&
        FindKeys::action(*static_cast<QKeyEvent *>(event))) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CodeTextView::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<int> action = FindKeys::action(*event)) {
        emit textFinderActionRequested(*action);
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CodeTextView::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        highlightCurrentLine();
}

// The fixed-pitch face at the size of the application's text.
void CodeTextView::applyFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(QFont().pointSizeF());
    setFont(font);
}

// The band's cursor moves along with text typed at it, as the caret does: typing leaves the band
// where it belongs, and setting it again would only repaint it.
void CodeTextView::followCaret()
{
    const QList<QTextEdit::ExtraSelection> band = extraSelections();
    if (band.size() == 1 && band.first().cursor.position() == textCursor().position())
        return;
    highlightCurrentLine();
}

// A full-width selection with no extent covers only the line fragment that holds the caret.
void CodeTextView::highlightCurrentLine()
{
    QColor band = palette().color(QPalette::Highlight);
    band.setAlphaF(CurrentLineOpacity);
    QTextEdit::ExtraSelection selection;
    selection.format.setBackground(band);
    selection.format.setProperty(QTextFormat::FullWidthSelection, true);
    selection.cursor = textCursor();
    selection.cursor.clearSelection();
    setExtraSelections({selection});
}
