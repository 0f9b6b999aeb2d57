/*
 * Converts one tool call of an agent message to and from a JSON object with the string keys name,
 * args and result. fromJson needs all three; a non-object, or a missing or non-string key, gives
 * nullopt.
 */
#include "core/agent/AgentToolCall.h"

#include <QJsonObject>
#include <QJsonValue>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

QJsonObject AgentToolCall::toJson() const
{
    return QJsonObject{{u"name"_qs, name}, {u"args"_qs, args}, {u"result"_qs, result}};
}

std::optional<AgentToolCall> AgentToolCall::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    try {
        return AgentToolCall{JsonFields::requireString(object, u"name"),
                             JsonFields::requireString(object, u"args"),
                             JsonFields::requireString(object, u"result")};
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}
