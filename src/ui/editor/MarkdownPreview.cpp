/*
 * Renders Markdown into a fresh QTextDocument through TranscriptRenderer, swaps it into the
 * browser and brings the scroll position, colour runs and find count back in step with the new
 * document. Links go through MarkdownLinks: hovering is reported on each mouse move, and clicks
 * are resolved to the link's own format before being followed. Find requests arrive from the Edit
 * menu through performTextFinderAction, from the find keys through event and keyPressEvent, or
 * from the find bar's signals. All of them end in findMatch or updateCount, which search the
 * document's plain text anew on every call. Painting lays TranscriptFills under the text before
 * QTextBrowser draws it.
 */
#include "ui/editor/MarkdownPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "core/editor/TextSearch.h"
#include "core/transcript/TranscriptRenderer.h"
#include "ui/editor/FindKeys.h"
#include "ui/editor/SourceFindBar.h"
#include "ui/widgets/FindCommands.h"
#include "ui/widgets/TranscriptFills.h"
#include "ui/widgets/TranscriptFonts.h"

using namespace Qt::StringLiterals;

MarkdownPreview::MarkdownPreview(QWidget *parent)
    : QTextBrowser(parent)
    , m_findBar(new SourceFindBar(this))
    , m_links(*this)
{
    setObjectName(u"markdown-preview"_s);
    setAccessibleName(tr("Preview"));
    setReadOnly(true);
    // With link opening off, QTextBrowser only emits anchorClicked and does not replace the
    // document with the link's target; the lambda below decides what a click does.
    setOpenLinks(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // When activatedLink finds the clicked link's character format, its own href is followed
        // rather than the URL as QTextBrowser parsed it; otherwise the URL's string form is used.
        const std::optional<QTextCharFormat> link = MarkdownLinks::activatedLink(*this, url);
        m_links.follow(link ? link->anchorHref() : url.toString());
    });

    m_findBar->hide();
    connect(m_findBar, &SourceFindBar::findActionRequested, this,
            &MarkdownPreview::performTextFinderAction);
    connect(m_findBar, &SourceFindBar::searchChanged, this, [this] { findMatch(false, true); });
    connect(m_findBar, &SourceFindBar::nextRequested, this, [this] { findMatch(false); });
    connect(m_findBar, &SourceFindBar::previousRequested, this, [this] { findMatch(true); });
    connect(m_findBar, &SourceFindBar::closed, this, &MarkdownPreview::closeFindBar);
}

void MarkdownPreview::setLinkOpener(MarkdownLinks::LinkOpener opener)
{
    m_links.setLinkOpener(std::move(opener));
}

void MarkdownPreview::setFileOpener(MarkdownLinks::FileOpener opener)
{
    m_links.setFileOpener(std::move(opener));
}

void MarkdownPreview::setCloneRoot(const std::optional<QString> &root)
{
    m_links.setCloneRoot(root);
}

void MarkdownPreview::setFolder(const QString &folder)
{
    m_links.setFolder(folder);
}

void MarkdownPreview::mouseMoveEvent(QMouseEvent *event)
{
    QTextBrowser::mouseMoveEvent(event);
    m_links.hoverAt(event->position().toPoint());
}

void MarkdownPreview::setText(const QString &text)
{
    // m_rendered starts empty, so the first call always renders, even for an empty text.
    if (m_rendered == text)
        return;
    m_rendered = text;
    // Taken before the swap, because the new document resets the scroll bar's range and value.
    const int scroll = verticalScrollBar()->value();
    auto rendered = std::make_unique<QTextDocument>();
    TranscriptFonts::applyTo(*rendered);
    QTextCursor cursor(rendered.get());
    TranscriptRenderer::document(cursor, text);
    // The preview's own inset: 16 points across, 14 down, no line-fragment padding.
    rendered->setDocumentMargin(0);
    QTextFrameFormat root = rendered->rootFrame()->frameFormat();
    root.setLeftMargin(16);
    root.setRightMargin(16);
    root.setTopMargin(14);
    root.setBottomMargin(14);
    rendered->rootFrame()->setFrameFormat(root);
    // Parenting to the preview is what lets the check below tell a rendered document from the
    // control's first one.
    rendered->setParent(this);
    // The colour runs hold cursors into the old document; the control looks at them again when
    // it is given new ones, so they must go before that document does.
    setExtraSelections({});
    // The first document belongs to the text control, which deletes it itself; the rendered
    // ones belong to the preview.
    const QPointer<QTextDocument> previous = document();
    setDocument(rendered.release());
    // The QPointer reads null if the old document is already gone, so this never deletes it twice.
    if (previous && previous->parent() == this)
        delete previous.data();
    // Rebuilds the colour runs for the whole new document, starting at position 0, before
    // applyColours turns them into extra selections.
    m_colours.rescanFrom(*document(), 0);
    // Lay the whole text out now so the old position is in range again.
    document()->documentLayout()->documentSize();
    verticalScrollBar()->setValue(scroll);
    applyColours();
    // The query is unchanged but the text is new, so an open bar's count would otherwise be stale.
    if (m_findBar->isVisible())
        updateCount();
}

void MarkdownPreview::applyColours()
{
    // Covers the whole document with the current palette; it runs after each render and on each
    // palette change, so the colours follow the theme.
    setExtraSelections(
        m_colours.selections(*document(), 0, document()->characterCount(), palette()));
}

void MarkdownPreview::paintEvent(QPaintEvent *event)
{
    {
        // The painter lives in its own block so it ends before QTextBrowser opens its own painter
        // on the same viewport.
        QPainter painter(viewport());
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        painter.translate(-offset);
        // The fills are drawn in document coordinates: the painter is shifted by the scroll
        // offsets and the dirty rect is moved the other way. The text is then painted over them.
        TranscriptFills::paint(painter, *document(), event->rect().translated(offset), palette());
    }
    QTextBrowser::paintEvent(event);
}

void MarkdownPreview::changeEvent(QEvent *event)
{
    QTextBrowser::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        applyColours();
}

// ---- Finding -----------------------------------------------------------------------------

void MarkdownPreview::performTextFinderAction(int action)
{
    switch (action) {
    case FindCommands::ShowFindInterface:
    // The replace command opens the same find bar, because nothing in the preview can be replaced.
    case FindCommands::ShowReplaceInterface:
        openFindBar();
        break;
    case FindCommands::NextMatch:
        findMatch(false);
        break;
    case FindCommands::PreviousMatch:
        findMatch(true);
        break;
    case FindCommands::SetSearchString: {
        const QString selected = textCursor().selectedText();
        if (selected.isEmpty())
            break;
        // Under the regular-expression option the selection is escaped so it matches only itself;
        // an empty selection leaves the query untouched.
        m_findBar->setQuery(m_findBar->options().regularExpression
                                ? QRegularExpression::escape(selected)
                                : selected);
        break;
    }
    default:
        break;
    }
}

void MarkdownPreview::openFindBar()
{
    m_findBar->open(false);
    placeFindBar();
    updateCount();
}

// The bar lies over the top of the view, and the text starts below it.
void MarkdownPreview::placeFindBar()
{
    const int height = m_findBar->sizeHint().height();
    // The top viewport margin equals the bar's height, so the text begins below the bar instead of
    // under it.
    setViewportMargins(0, height, 0, 0);
    const QRect area = contentsRect();
    m_findBar->setGeometry(area.left(), area.top(), area.width(), height);
}

void MarkdownPreview::closeFindBar()
{
    // Gives the bar's room back to the text and returns keyboard focus to the preview.
    setViewportMargins(0, 0, 0, 0);
    setFocus(Qt::OtherFocusReason);
}

// Forwards from the selection's end (from its start while the query is being typed, so the
// match grows in place), backwards from its start; the search wraps around the text. The
// document's plain text has one character for each of its positions.
void MarkdownPreview::findMatch(bool backwards, bool fromSelectionStart)
{
    // Recomputed on every call, so the search always runs against the current document and query.
    const QList<TextSearch::Match> matches =
        TextSearch::matches(document()->toPlainText(), m_findBar->query(), m_findBar->options());
    if (matches.isEmpty()) {
        // With no match the selection stays where it is.
        m_findBar->showCount(0);
        return;
    }
    const QTextCursor cursor = textCursor();
    const int from =
        fromSelectionStart || backwards ? cursor.selectionStart() : cursor.selectionEnd();
    const qsizetype index = TextSearch::pick(matches, from, backwards);
    QTextCursor selection(document());
    selection.setPosition(int(matches[index].start));
    // The anchor is set at the match's start and KeepAnchor extends the selection to its end, so
    // the whole match ends up selected.
    selection.setPosition(int(matches[index].start + matches[index].length),
                          QTextCursor::KeepAnchor);
    setTextCursor(selection);
    // Reports the total number of matches along with the position of the one now selected.
    m_findBar->showCount(matches.size(), index);
}

void MarkdownPreview::updateCount()
{
    // Counts only; unlike findMatch, it leaves the selection alone.
    m_findBar->showCount(
        TextSearch::matches(document()->toPlainText(), m_findBar->query(), m_findBar->options())
            .size());
}

bool MarkdownPreview::event(QEvent *event)
{
    // Taken before the Edit menu's shortcuts, which would send the same action back here.
    if (event->type() == QEvent::ShortcutOverride &&
        FindKeys::action(*static_cast<QKeyEvent *>(event))) {
        // Accepting the override stops the shortcut from firing, so the key is delivered instead
        // as a KeyPress to keyPressEvent.
        event->accept();
        return true;
    }
    return QTextBrowser::event(event);
}

void MarkdownPreview::keyPressEvent(QKeyEvent *event)
{
    if (const std::optional<int> action = FindKeys::action(*event)) {
        performTextFinderAction(*action);
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void MarkdownPreview::resizeEvent(QResizeEvent *event)
{
    QTextBrowser::resizeEvent(event);
    // The base call runs first, so contentsRect already has the new size when the bar is placed
    // again.
    if (m_findBar->isVisible())
        placeFindBar();
}

QVariant MarkdownPreview::loadResource(int, const QUrl &)
{
    return {};
}
