/*
 * Shows one text file in a code view with a line-number gutter and a find bar, and keeps the
 * view's text in step with a project session. Edits in the view come out as textEdited, which bind
 * connects to a hand-over of the view's shared text to the session. Session file changes come back
 * through refreshFromSession, and m_handingOverEdit keeps the echo of the editor's own edit from
 * being set again. Find commands from the Edit menu, the text view and the bar all meet in
 * performFindAction and findMatch. Replacing does nothing while the view is read-only. The refresh
 * methods dereference m_session, so they only work after bind.
 */
#include "ui/editor/SourceEditor.h"

#include <algorithm>

#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QTextCursor>
#include <QVBoxLayout>

#include "core/editor/SyntaxLanguage.h"
#include "core/session/ProjectSession.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/SourceFindBar.h"
#include "ui/widgets/FindCommands.h"

using namespace Qt::StringLiterals;

// m_gutter is built from m_textView, which works because m_textView is declared first in the class
// and so is constructed first.
SourceEditor::SourceEditor(QWidget *parent)
    : QWidget(parent)
    , m_textView(new CodeTextView(this))
    , m_gutter(new LineNumberGutterView(m_textView))
    , m_findBar(new SourceFindBar(this))
{
    setObjectName(u"source-editor"_s);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_findBar);
    // Stretch 1 gives the text view all spare height, and the bar keeps its natural height.
    layout->addWidget(m_textView, 1);
    // Hidden until a find command opens it through performFindAction.
    m_findBar->hide();
    setFocusProxy(m_textView);

    connect(m_textView, &CodeTextView::sourceTextEdited, this, &SourceEditor::noteEdit);
    connect(m_textView, &CodeTextView::textFinderActionRequested, this,
            &SourceEditor::performFindAction);
    connect(m_findBar, &SourceFindBar::findActionRequested, this, &SourceEditor::performFindAction);
    // Typing in the query searches from the selection's start, so the match being typed stays
    // selected and grows instead of jumping to the next one.
    connect(m_findBar, &SourceFindBar::searchChanged, this, [this] { findMatch(false, true); });
    connect(m_findBar, &SourceFindBar::nextRequested, this, [this] { findMatch(false); });
    connect(m_findBar, &SourceFindBar::previousRequested, this, [this] { findMatch(true); });
    connect(m_findBar, &SourceFindBar::replaceRequested, this, &SourceEditor::replaceCurrent);
    connect(m_findBar, &SourceFindBar::replaceAllRequested, this, &SourceEditor::replaceAll);
    // Closing the bar hands the keyboard back to the text.
    connect(m_findBar, &SourceFindBar::closed, m_textView, [this] { m_textView->setFocus(); });
}

const QString &SourceEditor::text() const
{
    return m_textView->sourceText();
}

void SourceEditor::setText(const QString &text)
{
    // Unchanged text adds no undo step and leaves the caret alone, for example when the session
    // reports contents the view already holds.
    if (text == this->text())
        return;
    const int start = m_textView->textCursor().selectionStart();
    // One undoable step, so the outside change can be taken back like an edit.
    m_textView->replaceSourceText(text);
    QTextCursor caret = m_textView->textCursor();
    // characterCount includes the final paragraph separator, so characterCount() - 1 is the last
    // caret position. For example, a caret at 10 and a new text "abc" give a count of 4, and the
    // caret lands at 3, the end. Any selection collapses to a caret.
    caret.setPosition(std::min<int>(start, m_textView->document()->characterCount() - 1));
    m_textView->setTextCursor(caret);
}

void SourceEditor::noteEdit()
{
    // Relays the view's signal as the editor's own, so bind can connect it to a session and drop
    // that connection again without touching the view.
    emit textEdited();
}

bool SourceEditor::isEditable() const
{
    return !m_textView->isReadOnly();
}

void SourceEditor::setEditable(bool editable)
{
    m_textView->setReadOnly(!editable);
    // A read-only text view drops keyboard selection (and so the caret); a shipped file is still
    // read, moved through and copied from with the keyboard.
    if (!editable)
        m_textView->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                            Qt::TextSelectableByKeyboard);
}

const std::optional<QString> &SourceEditor::baseline() const
{
    return m_gutter->baseline();
}

void SourceEditor::setBaseline(const std::optional<QString> &baseline)
{
    m_gutter->setBaseline(baseline);
}

std::optional<SyntaxLanguage> SourceEditor::language() const
{
    return m_textView->language();
}

void SourceEditor::setLanguage(std::optional<SyntaxLanguage> language)
{
    m_textView->setLanguage(language);
}

// ---- Session binding ---------------------------------------------------------------------

void SourceEditor::bind(ProjectSession *session, const QString &path)
{
    if (m_session)
        disconnect(m_session, nullptr, this, nullptr);
    // Removes every connection of textEdited, so edits stop going to the previously bound file.
    disconnect(this, &SourceEditor::textEdited, nullptr, nullptr);
    m_session = session;
    m_path = path;
    setLanguage(SyntaxLanguages::detect(path));

    // Listening before asking: a baseline read that is done at once is told at once.
    connect(this, &SourceEditor::textEdited, session, [this] {
        // The flag is true only during updateContentsFrom. A fileContentsChanged that is emitted
        // from inside the call is recognised in refreshFromSession as this edit and not set back
        // into the view. The session gets the view's own shared text.
        const QScopedValueRollback handingOver(m_handingOverEdit, true);
        m_session->updateContentsFrom(m_path, m_textView->sharedSourceText());
    });
    connect(&session->files(), &ProjectFiles::fileContentsChanged, this,
            &SourceEditor::refreshFromSession);
    connect(&session->files(), &ProjectFiles::baselineChanged, this,
            [this](const QString &changed) {
                if (changed == m_path)
                    refreshBaseline();
            });
    connect(&session->files(), &ProjectFiles::baselineEpochChanged, this,
            &SourceEditor::refreshBaseline);
    // Text comes first so the editability and the baseline apply to the file's current contents.
    refreshText();
    setEditable(!m_session->isShipped(m_path));
    refreshBaseline();
}

// Any file's change may be the manifest's, which decides whether this one is shipped.
void SourceEditor::refreshFromSession(const QString &changed)
{
    // While the edit is being handed over, the view already holds the text; editability is still
    // checked on every file change.
    if (changed == m_path && !m_handingOverEdit)
        refreshText();
    setEditable(!m_session->isShipped(m_path));
}

void SourceEditor::refreshText()
{
    setText(m_session->files().index().value(m_path).contents);
}

void SourceEditor::refreshBaseline()
{
    // The cached value is itself optional, so a file known to have no baseline is set as nullopt
    // and not requested again.
    const auto cached = m_session->files().baselines().constFind(m_path);
    if (cached == m_session->files().baselines().cend()) {
        // Nothing is cached yet: the session loads it, and baselineChanged for this path calls
        // this method again.
        m_session->files().requestBaseline(m_path);
        return;
    }
    setBaseline(*cached);
}

// ---- Finding -----------------------------------------------------------------------------

void SourceEditor::performFindAction(int action)
{
    switch (action) {
    case FindCommands::ShowFindInterface:
    case FindCommands::ShowReplaceInterface:
        // Opening shows the count without moving the selection.
        m_findBar->open(action == FindCommands::ShowReplaceInterface);
        updateCount();
        break;
    case FindCommands::NextMatch:
        findMatch(false);
        break;
    case FindCommands::PreviousMatch:
        findMatch(true);
        break;
    case FindCommands::SetSearchString: {
        const QString selected = m_textView->textCursor().selectedText();
        if (selected.isEmpty())
            break;
        // In regular-expression mode the selection is escaped so that it matches literally; for
        // example, "a.b" becomes "a\.b".
        m_findBar->setQuery(m_findBar->options().regularExpression
                                ? QRegularExpression::escape(selected)
                                : selected);
        break;
    }
    default:
        break;
    }
}

// Forwards from the selection's end (from its start while the query is being typed, so the
// match grows in place), backwards from its start; the search wraps around the text.
void SourceEditor::findMatch(bool backwards, bool fromSelectionStart)
{
    const QList<TextSearch::Match> matches =
        TextSearch::matches(searchText(), m_findBar->query(), m_findBar->options());
    // With no match the selection stays where it is.
    if (matches.isEmpty()) {
        m_findBar->showCount(0);
        return;
    }
    const QTextCursor cursor = m_textView->textCursor();
    // For example, with a selection of 5..8, Next searches from 8 so that the current match is not
    // picked again, while typing searches from 5 so that it can be picked again.
    const int from =
        fromSelectionStart || backwards ? cursor.selectionStart() : cursor.selectionEnd();
    const qsizetype index = TextSearch::pick(matches, from, backwards);
    QTextCursor selection(m_textView->document());
    selection.setPosition(int(matches[index].start));
    selection.setPosition(int(matches[index].start + matches[index].length),
                          QTextCursor::KeepAnchor);
    m_textView->setTextCursor(selection);
    // The bar shows index + 1 of the total, for example "2 of 3".
    m_findBar->showCount(matches.size(), index);
}

void SourceEditor::replaceCurrent()
{
    if (!isEditable())
        return;
    const QTextCursor cursor = m_textView->textCursor();
    const TextSearch::Match selected{cursor.selectionStart(),
                                     cursor.selectionEnd() - cursor.selectionStart()};
    const QString current = searchText();
    const QList<TextSearch::Match> matches =
        TextSearch::matches(current, m_findBar->query(), m_findBar->options());
    // If the selection is not exactly a match (the caret moved, or the query changed), the first
    // Replace only selects the next match, and the next Replace replaces it.
    if (!matches.contains(selected)) {
        findMatch(false);
        return;
    }
    const QString replacement = TextSearch::replacementFor(
        current, selected, m_findBar->query(), m_findBar->replacement(), m_findBar->options());
    replaceRange(int(selected.start), int(selected.start + selected.length), replacement);
    // The caret now sits after the inserted text, so this moves on to the following match.
    findMatch(false);
}

void SourceEditor::replaceAll()
{
    if (!isEditable())
        return;
    const QString current = searchText();
    const QString replaced = TextSearch::replaceAll(current, m_findBar->query(),
                                                    m_findBar->replacement(), m_findBar->options());
    // An unchanged text makes no undo step and reports no edit.
    if (replaced != current)
        replaceRange(0, int(current.size()), replaced);
    updateCount();
}

// As one undoable edit that is reported like typing.
void SourceEditor::replaceRange(int start, int end, const QString &text)
{
    QTextCursor cursor(m_textView->document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    cursor.insertText(text);
    // The cursor ends after the inserted text and becomes the view's caret, which the search that
    // follows starts from.
    m_textView->setTextCursor(cursor);
}

void SourceEditor::updateCount()
{
    m_findBar->showCount(
        TextSearch::matches(searchText(), m_findBar->query(), m_findBar->options()).size());
}

QString SourceEditor::searchText() const
{
    return m_textView->toPlainText();
}
