/*
 * Converts one turn's token usage record, with its optional prompt breakdown, to and from JSON,
 * and hashes it. Decoding never throws: the DecodingError raised by the JsonFields helpers becomes
 * nullopt. A breakdown that is present but malformed rejects the whole record. qHash feeds in the
 * same fields the JSON carries.
 */
#include "core/service/AgentTurnUsage.h"

#include <QHashFunctions>
#include <QJsonObject>
#include <QJsonValue>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

QJsonObject AgentTurnUsage::PromptBreakdown::toJson() const
{
    return QJsonObject{{u"systemPrompt"_qs, systemPrompt},
                       {u"toolDefinitions"_qs, toolDefinitions},
                       {u"rules"_qs, rules},
                       {u"projectLayout"_qs, projectLayout},
                       {u"conversation"_qs, conversation}};
}

std::optional<AgentTurnUsage::PromptBreakdown>
AgentTurnUsage::PromptBreakdown::fromJson(const QJsonValue &value)
{
    // A value that is not an object, or an object missing any of the five integers, gives nullopt
    // rather than a partial breakdown.
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    try {
        return PromptBreakdown{JsonFields::requireInteger(object, u"systemPrompt"),
                               JsonFields::requireInteger(object, u"toolDefinitions"),
                               JsonFields::requireInteger(object, u"rules"),
                               JsonFields::requireInteger(object, u"projectLayout"),
                               JsonFields::requireInteger(object, u"conversation")};
    } catch (const DecodingError &) {
        return std::nullopt;
    }
}

QJsonObject AgentTurnUsage::toJson() const
{
    QJsonObject object{
        {u"inputTokens"_qs, inputTokens}, {u"outputTokens"_qs, outputTokens}, {u"model"_qs, model}};
    // The optional fields are written only when set, so fromJson reads their absence back as empty
    // optionals.
    if (contextWindow)
        object.insert(u"contextWindow", *contextWindow);
    if (breakdown)
        object.insert(u"breakdown", breakdown->toJson());
    return object;
}

std::optional<AgentTurnUsage> AgentTurnUsage::fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    AgentTurnUsage usage;
    // The three required fields throw on a missing or mistyped value, and the whole record is then
    // rejected.
    try {
        usage.inputTokens = JsonFields::requireInteger(object, u"inputTokens");
        usage.outputTokens = JsonFields::requireInteger(object, u"outputTokens");
        usage.model = JsonFields::requireString(object, u"model");
        usage.contextWindow = JsonFields::optionalInteger(object, u"contextWindow");
    } catch (const DecodingError &) {
        return std::nullopt;
    }
    const QJsonValue breakdown = object.value(u"breakdown");
    // A missing key and an explicit null both mean no breakdown. Any other value must decode, so
    // {"breakdown": 5} makes the whole record nullopt.
    if (!breakdown.isUndefined() && !breakdown.isNull()) {
        usage.breakdown = PromptBreakdown::fromJson(breakdown);
        if (!usage.breakdown)
            return std::nullopt;
    }
    return usage;
}

size_t qHash(const AgentTurnUsage &usage, size_t seed)
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, usage.inputTokens);
    seed = combine(seed, usage.outputTokens);
    seed = combine(seed, usage.model);
    // An absent context window is fed in as -1, so the combine runs the same number of steps
    // either way.
    seed = combine(seed, usage.contextWindow.value_or(-1));
    // A missing breakdown adds nothing to the seed; the five parts are combined in declaration
    // order.
    if (const auto &parts = usage.breakdown) {
        for (const qint64 part : {parts->systemPrompt, parts->toolDefinitions, parts->rules,
                                  parts->projectLayout, parts->conversation})
            seed = combine(seed, part);
    }
    return seed;
}
