/*
 * Appends a user message: a rounded frame holding an optional line of image thumbnails and the
 * message's literal text, followed by an "Edit" link outside the frame when asked. Each block is
 * opened and closed through TextPieces, so the cursor ends in a fresh empty block as the
 * renderer's pieces require.
 */
#include "core/transcript/UserBubble.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextImageFormat>

#include "core/agent/AgentMessage.h"
#include "core/agent/UuidText.h"
#include "core/transcript/TextPieces.h"
#include "core/transcript/ThumbnailCache.h"
#include "core/transcript/TranscriptProperty.h"
#include "core/transcript/TranscriptRenderer.h"
#include "core/transcript/TranscriptStyle.h"

using namespace Qt::StringLiterals;
using TextPieces::beginBlock;
using TextPieces::endBlock;

namespace {

QTextBlockFormat bubbleParagraph()
{
    QTextBlockFormat format;
    format.setBottomMargin(2);
    return format;
}

// Side by side, two spaces apart, on a line of their own; attachments that do not decode are
// left out, and with none left there is no line.
void thumbnails(QTextCursor &cursor, const QList<ChatAttachment> &attachments)
{
    const QTextCharFormat body =
        TranscriptStyle::text(TranscriptStyle::bodyFont(*cursor.document()));
    // The block opens only at the first thumbnail that decodes, so a message whose attachments all
    // fail adds no empty line.
    bool any = false;
    for (const ChatAttachment &attachment : attachments) {
        const std::optional<ThumbnailCache::Thumbnail> thumbnail =
            ThumbnailCache::thumbnail(attachment);
        if (!thumbnail)
            continue;
        if (!any)
            beginBlock(cursor, bubbleParagraph(), body);
        any = true;
        // The resource name is derived from the attachment's id, so rendering the same attachment
        // again registers its image under the same name.
        const QUrl name(u"slatebox-thumbnail://"_s + UuidText::toString(attachment.id));
        cursor.document()->addResource(QTextDocument::ImageResource, name, thumbnail->image);
        QTextImageFormat image;
        image.setName(name.toString());
        // The laid-out size is the thumbnail size that ThumbnailCache reports.
        image.setWidth(thumbnail->size.width());
        image.setHeight(thumbnail->size.height());
        cursor.insertImage(image);
        cursor.insertText(u"  "_s, body);
    }
    if (any)
        endBlock(cursor);
}

void editLine(QTextCursor &cursor, const QUuid &messageId)
{
    QTextBlockFormat paragraph;
    paragraph.setTopMargin(3);
    paragraph.setBottomMargin(2);
    QTextCharFormat link = TranscriptStyle::text(
        TranscriptStyle::systemFont(*cursor.document(), 11), TranscriptColour::Link);
    // The block takes the link's look before the anchor is set, so only the inserted word is a
    // link.
    beginBlock(cursor, paragraph, link);
    link.setAnchor(true);
    link.setAnchorHref(TranscriptRenderer::editURL(messageId));
    link.setProperty(TranscriptProperty::OwnLink, true);
    cursor.insertText(u"Edit"_s, link);
    endBlock(cursor);
}

} // namespace

void UserBubble::append(QTextCursor &cursor, const AgentMessage &message, bool editable)
{
    QTextFrame *bubble = TextPieces::openFrame(
        cursor, TranscriptStyle::roundedBlock(TranscriptColour::UserBubbleFill));
    if (message.attachments && !message.attachments->isEmpty())
        thumbnails(cursor, *message.attachments);
    const QTextCharFormat body =
        TranscriptStyle::text(TranscriptStyle::bodyFont(*cursor.document()));
    beginBlock(cursor, bubbleParagraph(), body);
    // Inserted as plain text, so any markdown in a user message shows literally.
    cursor.insertText(message.text, body);
    // The edit line is added after leaving the frame, so it sits below the bubble rather than
    // inside it.
    TextPieces::leaveFrame(cursor, bubble);
    if (editable)
        editLine(cursor, message.id);
}
