#include "ui/editor/MarkdownPreview.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>

#include "core/transcript/TranscriptRenderer.h"
#include "ui/widgets/TranscriptFills.h"
#include "ui/widgets/TranscriptFonts.h"

using namespace Qt::StringLiterals;

MarkdownPreview::MarkdownPreview(QWidget *parent)
    : QTextBrowser(parent)
    , m_links(*this)
{
    setObjectName(u"markdown-preview"_s);
    setAccessibleName(tr("Preview"));
    setReadOnly(true);
    setOpenLinks(false);
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setViewportMargins(0, 0, 0, 0);
    viewport()->setBackgroundRole(QPalette::Base);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        const std::optional<QTextCharFormat> link = MarkdownLinks::activatedLink(*this, url);
        m_links.follow(link ? link->anchorHref() : url.toString());
    });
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
    if (m_rendered == text)
        return;
    m_rendered = text;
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
    rendered->setParent(this);
    // The first document belongs to the text control, which deletes it itself; the rendered
    // ones belong to the preview.
    const QPointer<QTextDocument> previous = document();
    setDocument(rendered.release());
    if (previous && previous->parent() == this)
        delete previous.data();
    m_colours.rescanFrom(*document(), 0);
    // Lay the whole text out now so the old position is in range again.
    document()->documentLayout()->documentSize();
    verticalScrollBar()->setValue(scroll);
    applyColours();
}

void MarkdownPreview::applyColours()
{
    setExtraSelections(
        m_colours.selections(*document(), 0, document()->characterCount(), palette()));
}

void MarkdownPreview::paintEvent(QPaintEvent *event)
{
    {
        QPainter painter(viewport());
        const QPoint offset(horizontalScrollBar()->value(), verticalScrollBar()->value());
        painter.translate(-offset);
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

QVariant MarkdownPreview::loadResource(int, const QUrl &)
{
    return {};
}
