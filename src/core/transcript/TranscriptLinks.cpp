/*
 * Builds and reads the addresses of the renderer's own links. An edit link carries a message id as
 * its host. A thought link carries either the id as its host and the block index as its path, or
 * the host "live" for the running turn. The readers return nullopt for any other scheme or for a
 * malformed id or index.
 */
#include "core/transcript/TranscriptRenderer.h"

#include <QRegularExpression>

#include "core/agent/ThoughtFolds.h"
#include "core/agent/UuidText.h"

using namespace Qt::StringLiterals;

namespace {

constexpr QStringView EditScheme = u"slatebox-edit";
constexpr QStringView ThoughtScheme = u"slatebox-thought";

// A decimal integer as the whole text: an optional sign, then digits only.
std::optional<int> decimal(const QString &text)
{
    // The pattern rejects the surrounding whitespace that toInt would accept, and ok catches a
    // value too large for an int, such as "99999999999".
    static const QRegularExpression pattern(u"^[+-]?[0-9]+$"_s);
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

QString TranscriptRenderer::editURL(const QUuid &messageId)
{
    return EditScheme + u"://"_s + UuidText::toString(messageId);
}

std::optional<QUuid> TranscriptRenderer::editTarget(const QUrl &url)
{
    if (url.scheme() != EditScheme)
        return std::nullopt;
    return UuidText::fromString(url.host());
}

QString TranscriptRenderer::thoughtKey(const QUuid &messageId, int index)
{
    return ThoughtFolds::thoughtKey(messageId, index);
}

QString TranscriptRenderer::thoughtURL(const QUuid &messageId, int index)
{
    return ThoughtScheme + u"://"_s + UuidText::toString(messageId) + u'/' + QString::number(index);
}

QString TranscriptRenderer::liveThinkingURL()
{
    return u"slatebox-thought://live"_s;
}

std::optional<ThoughtTarget> TranscriptRenderer::thoughtTarget(const QUrl &url)
{
    if (url.scheme() != ThoughtScheme)
        return std::nullopt;
    if (url.host() == u"live")
        return ThoughtTarget::live();
    const std::optional<QUuid> id = UuidText::fromString(url.host());
    // The path has a leading "/": "/3" becomes "3", which gives 3.
    const std::optional<int> index = decimal(url.path().mid(1));
    if (!id || !index)
        return std::nullopt;
    return ThoughtTarget::message(*id, *index);
}
