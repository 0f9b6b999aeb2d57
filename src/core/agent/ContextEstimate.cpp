/*
 * Estimates the size of the next prompt from the file index and the messages, and reconciles that
 * estimate with what the service reports. estimatedBreakdown and countAhead walk the files with
 * the same sendable, core and rule tests, so a GraphemeCountCache that countAhead has filled is
 * hit by the next estimate for the same active tab. contextBreakdown, contextTokensUsed and
 * contextWindowTokens each prefer the AgentTurnUsage and fall back to the client side. They take
 * the estimate as a callback, so it is computed only when the usage cannot answer. contextUsage
 * then turns tokens and window into a capped fraction.
 */
#include "core/agent/ContextEstimate.h"

#include <algorithm>

#include "core/agent/ProjectSnapshot.h"
#include "core/agent/TokenCount.h"
#include "core/base/GraphemeCountCache.h"
#include "core/base/Graphemes.h"
#include "core/base/ProjectLayout.h"
#include "core/service/AgentModel.h"

namespace {

bool isCoreFile(const QString &path, const std::optional<QString> &activeTab)
{
    return path == ProjectLayout::manifestFile || (activeTab && path == *activeTab) ||
           ProjectLayout::isInside(path, ProjectLayout::bibleFolder);
}

bool isRuleFile(const QString &path)
{
    return ProjectLayout::isInside(path, ProjectLayout::rulesFolder);
}

QList<ContextSlice> serviceBreakdown(const AgentTurnUsage::PromptBreakdown &breakdown)
{
    return {ContextSlice{u"System prompt"_qs, breakdown.systemPrompt},
            ContextSlice{u"Tool definitions"_qs, breakdown.toolDefinitions},
            ContextSlice{u"Rules"_qs, breakdown.rules},
            ContextSlice{u"Project layout"_qs, breakdown.projectLayout},
            ContextSlice{u"Conversation"_qs, breakdown.conversation}};
}

} // namespace

QList<ContextSlice> ContextEstimate::estimatedBreakdown(const FileIndex &files,
                                                        const std::optional<QString> &activeTab,
                                                        const QList<AgentMessage> &messages,
                                                        GraphemeCountCache *fileCounts)
{
    qint64 project = 0;
    qint64 rules = 0;
    for (const ProjectFile &file : files) {
        if (!ProjectSnapshot::isSendable(file))
            continue;
        // Each sendable file pays for its path even when its text is not counted: "notes/a.md"
        // adds 10 + 4 = 14 characters.
        project += Graphemes::count(file.path) + 4;
        // A file can be both core and rule, for example an active tab under the rules folder; its
        // text then goes into both slices.
        const bool core = isCoreFile(file.path, activeTab);
        const bool rule = isRuleFile(file.path);
        if (!core && !rule)
            continue;
        // Only core and rule texts reach the cache, so it holds no entries for the other files.
        const qint64 length = fileCounts ? fileCounts->count(file.path, file.contents)
                                         : Graphemes::count(file.contents);
        if (core)
            project += length;
        if (rule)
            rules += length;
    }
    qint64 conversation = 0;
    for (const AgentMessage &message : messages)
        conversation += Graphemes::count(message.text);
    // Each slice is divided on its own, so the three can add up to as much as 2 tokens less than
    // the total ÷ 4; 4350 characters give 1087 tokens.
    return {ContextSlice{u"Project context"_qs, project / charactersPerToken},
            ContextSlice{u"Rules"_qs, rules / charactersPerToken},
            ContextSlice{u"Conversation"_qs, conversation / charactersPerToken}};
}

void ContextEstimate::countAhead(const FileIndex &files, const std::optional<QString> &activeTab,
                                 GraphemeCountCache &fileCounts)
{
    for (const ProjectFile &file : files) {
        // This test must match estimatedBreakdown's, or the counts made here are not the ones the
        // estimate looks up.
        if (ProjectSnapshot::isSendable(file) &&
            (isCoreFile(file.path, activeTab) || isRuleFile(file.path)))
            fileCounts.count(file.path, file.contents);
    }
}

QList<ContextSlice>
ContextEstimate::contextBreakdown(const std::optional<AgentTurnUsage> &usage,
                                  const std::function<QList<ContextSlice>()> &estimate)
{
    const QList<ContextSlice> slices =
        usage && usage->breakdown ? serviceBreakdown(*usage->breakdown) : estimate();
    // A usage with no input tokens leaves the slices as they are, unscaled.
    if (usage && usage->inputTokens > 0)
        return TokenCount::scaled(slices, usage->inputTokens);
    return slices;
}

qint64 ContextEstimate::contextTokensUsed(const std::optional<AgentTurnUsage> &usage,
                                          const std::function<QList<ContextSlice>()> &breakdown)
{
    // Any usage wins here, even one reporting 0 input tokens.
    if (usage)
        return usage->inputTokens;
    qint64 sum = 0;
    for (const ContextSlice &slice : breakdown())
        sum += slice.tokens;
    return sum;
}

std::optional<qint64>
ContextEstimate::contextWindowTokens(const std::optional<AgentTurnUsage> &usage, bool agentAuto,
                                     QStringView modelId)
{
    if (usage && usage->contextWindow)
        return usage->contextWindow;
    // Under "auto" the model is not known, so the catalogue is not consulted.
    if (agentAuto)
        return std::nullopt;
    const auto model = AgentModel::named(modelId);
    return model ? model->context : std::nullopt;
}

double ContextEstimate::contextUsage(qint64 tokensUsed, const std::optional<qint64> &windowTokens)
{
    // A window of 0 or less counts as 15000, so 4350 used tokens give 0.29, and anything over the
    // window gives 1.0.
    const qint64 window = windowTokens && *windowTokens >= 1 ? *windowTokens : fallbackWindowTokens;
    return std::min(1.0, double(tokensUsed) / double(window));
}
