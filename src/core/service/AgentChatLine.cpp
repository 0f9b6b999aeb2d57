#include "core/service/AgentChatLine.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTextBoundaryFinder>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

namespace AgentChatLine {

namespace {

constexpr QByteArrayView prefix = "data: ";

bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

// Appends the events of `event` in delivery order; throws DecodingError when any key has the
// wrong shape, and the caller then drops the whole line.
void collectEvents(const QJsonObject &event, QList<AgentChatEvent> &events)
{
    const auto delta = JsonFields::optionalString(event, u"delta");
    const auto reasoning = JsonFields::optionalString(event, u"reasoning");
    const auto status = JsonFields::optionalString(event, u"status");
    const auto title = JsonFields::optionalString(event, u"title");
    if (delta)
        events.append(AgentChatEvent::delta(*delta));
    if (reasoning)
        events.append(AgentChatEvent::reasoning(*reasoning));
    if (status)
        events.append(AgentChatEvent::status(*status));

    if (const auto tool = JsonFields::optionalObject(event, u"tool")) {
        const QString name = JsonFields::requireString(*tool, u"name");
        const auto detail = JsonFields::optionalString(*tool, u"detail");
        const auto args = JsonFields::optionalString(*tool, u"args");
        const auto result = JsonFields::optionalString(*tool, u"result");
        events.append(AgentChatEvent::tool(name, detail.value_or(QString()),
                                           args.value_or(QString()), result.value_or(QString())));
    }
    if (const auto edit = JsonFields::optionalObject(event, u"edit")) {
        const QString path = JsonFields::requireString(*edit, u"path");
        events.append(AgentChatEvent::edit(path, JsonFields::requireString(*edit, u"contents")));
    }
    if (const auto asset = JsonFields::optionalObject(event, u"asset")) {
        const QString path = JsonFields::requireString(*asset, u"path");
        events.append(
            AgentChatEvent::asset(path, JsonFields::requireString(*asset, u"dataBase64")));
    }
    if (const auto deleted = JsonFields::optionalObject(event, u"delete"))
        events.append(AgentChatEvent::deleted(JsonFields::requireString(*deleted, u"path")));

    const QJsonValue usageValue = event.value(u"usage");
    if (!isAbsent(usageValue)) {
        auto usage = AgentTurnUsage::fromJson(usageValue);
        if (!usage)
            JsonFields::fail(u"usage", u"a usage report");
        events.append(AgentChatEvent::usageReport(std::move(*usage)));
    }

    if (title)
        events.append(AgentChatEvent::title(*title));
}

Decoded droppedLine(QByteArrayView line)
{
    return Decoded{{AgentChatEvent::dropped(leadingCharacters(
                       QString::fromUtf8(line.data(), line.size()), droppedLineLength))},
                   std::nullopt,
                   false};
}

// The common lines of a long turn, `data: {"delta":"…"}` and `data: {"reasoning":"…"}` with plain
// printable ASCII text, read without building a JSON document. Anything else (escapes, other
// keys, spaces, non-ASCII) takes the full decoder, so the result is the same either way.
std::optional<QString> plainText(QByteArrayView line, QByteArrayView head)
{
    constexpr QByteArrayView tail = "\"}";
    if (line.size() < head.size() + tail.size() || !line.startsWith(head) || !line.endsWith(tail))
        return std::nullopt;
    const QByteArrayView text = line.sliced(head.size(), line.size() - head.size() - tail.size());
    for (const char c : text) {
        if (c < 0x20 || c > 0x7e || c == '"' || c == '\\')
            return std::nullopt;
    }
    return QString::fromLatin1(text);
}

std::optional<AgentChatEvent> plainEvent(QByteArrayView line)
{
    if (std::optional<QString> delta = plainText(line, "data: {\"delta\":\""))
        return AgentChatEvent::delta(std::move(*delta));
    if (std::optional<QString> reasoning = plainText(line, "data: {\"reasoning\":\""))
        return AgentChatEvent::reasoning(std::move(*reasoning));
    return std::nullopt;
}

// The event's JSON text. The body is UTF-8 text, so a malformed sequence reads as U+FFFD like
// anywhere else in it, instead of failing the whole line; a valid line is passed on unconverted.
QByteArray eventJson(QByteArrayView line)
{
    const QByteArrayView json = line.sliced(prefix.size());
    if (json.isValidUtf8())
        return json.toByteArray();
    return QString::fromUtf8(json).toUtf8();
}

} // namespace

Decoded decode(QByteArrayView line)
{
    if (!line.startsWith(prefix))
        return {};
    if (std::optional<AgentChatEvent> event = plainEvent(line))
        return Decoded{{std::move(*event)}, std::nullopt, false};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(eventJson(line), &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject())
        return droppedLine(line);
    const QJsonObject event = document.object();

    try {
        const auto error = JsonFields::optionalString(event, u"error");
        const auto done = JsonFields::optionalBool(event, u"done");
        Decoded decoded;
        collectEvents(event, decoded.events);
        if (error)
            return Decoded{{}, *error, false};
        decoded.done = done.value_or(false);
        return decoded;
    } catch (const DecodingError &) {
        return droppedLine(line);
    }
}

QString leadingCharacters(const QString &line, qsizetype length)
{
    // Every character takes at least one UTF-16 unit, so a short line needs no boundary search.
    if (line.size() <= length)
        return line;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, line);
    qsizetype end = 0;
    for (qsizetype count = 0; count < length; ++count) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return line;
        end = next;
    }
    return line.left(end);
}

} // namespace AgentChatLine
