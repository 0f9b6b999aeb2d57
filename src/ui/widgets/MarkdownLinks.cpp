/*
 * Resolves each link address through LinkTarget::of, using the clone root and folder kept here,
 * and acts on the kind it gets. follow opens Browser links with m_openLink, which defaults to
 * QDesktopServices::openUrl. It hands ProjectFile paths to m_openFile when that is set, and shows
 * a Refused target's note as a tooltip below the text cursor. hoverAt and setHovered keep the
 * view's tooltip in step with the link under the pointer, caching its address in m_hovered.
 */
#include "ui/widgets/MarkdownLinks.h"

#include <QAbstractTextDocumentLayout>
#include <QDesktopServices>
#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolTip>

#include "core/transcript/LinkTarget.h"

using namespace Qt::StringLiterals;

namespace {

// Tooltips guess whether their text is markup; this one is, with the text escaped inside it.
QString tooltipText(const QString &plain)
{
    return u"<qt>"_s + plain.toHtmlEscaped() + u"</qt>"_s;
}

} // namespace

MarkdownLinks::MarkdownLinks(QTextEdit &view)
    : m_view(view)
    , m_openLink([](const QUrl &url) { QDesktopServices::openUrl(url); })
{
}

void MarkdownLinks::setLinkOpener(LinkOpener opener)
{
    m_openLink = std::move(opener);
}

void MarkdownLinks::setFileOpener(FileOpener opener)
{
    m_openFile = std::move(opener);
}

void MarkdownLinks::setCloneRoot(const std::optional<QString> &root)
{
    m_cloneRoot = root;
    // Clearing the cached address makes the next hoverAt rebuild the tooltip, whose text depends
    // on the root.
    setHovered(QString());
}

void MarkdownLinks::setFolder(const QString &folder)
{
    m_folder = folder;
    setHovered(QString());
}

std::optional<QTextCharFormat> MarkdownLinks::activatedLink(const QTextEdit &view, const QUrl &url)
{
    QTextCursor first = view.textCursor();
    first.setPosition(first.selectionStart());
    // charFormat() reports the character before the cursor, so the cursor steps one past the
    // selection's start to read the link's first character.
    first.movePosition(QTextCursor::NextCharacter);
    const QTextCharFormat link = first.charFormat();
    if (!link.isAnchor() || QUrl(link.anchorHref()) != url)
        return std::nullopt;
    return link;
}

void MarkdownLinks::follow(const QString &href)
{
    const LinkTarget target = LinkTarget::of(href, m_cloneRoot, m_folder);
    switch (target.kind) {
    case LinkTarget::Kind::Browser:
        m_openLink(target.url);
        break;
    case LinkTarget::Kind::ProjectFile:
        if (m_openFile)
            m_openFile(target.path);
        break;
    case LinkTarget::Kind::Refused:
        showNote(target.note);
        break;
    }
}

void MarkdownLinks::showNote(const QString &note)
{
    const QPoint below = m_view.cursorRect(m_view.textCursor()).bottomLeft();
    QToolTip::showText(m_view.viewport()->mapToGlobal(below), tooltipText(note), &m_view);
}

void MarkdownLinks::hoverAt(const QPoint &viewportPoint, std::optional<int> skippedProperty)
{
    // formatAt takes document coordinates, so the scroll offsets are added to the viewport point.
    const QPointF inDocument = viewportPoint + QPointF(m_view.horizontalScrollBar()->value(),
                                                       m_view.verticalScrollBar()->value());
    const QTextCharFormat format =
        m_view.document()->documentLayout()->formatAt(inDocument).toCharFormat();
    const bool skipped = skippedProperty && format.boolProperty(*skippedProperty);
    setHovered(format.isAnchor() && !skipped ? format.anchorHref() : QString());
}

void MarkdownLinks::setHovered(const QString &href)
{
    // Skipping an unchanged address spares resolving the link again on every mouse move.
    if (href == m_hovered)
        return;
    m_hovered = href;
    m_view.setToolTip(href.isEmpty()
                          ? QString()
                          : tooltipText(LinkTarget::of(href, m_cloneRoot, m_folder).hoverText()));
}
