/*
 * Derives composer slash commands from skill files in the in-memory file index. skillCommands
 * keeps only the skill files, names each from its path, reads its front-matter description and
 * sorts the result by name. slashSuggestions filters such a list by the typed prefix, and
 * completion builds the text that replaces the draft once a command is picked.
 */
#include "core/agent/SkillCommands.h"

#include <algorithm>
#include <utility>

#include "core/base/CodePointOrder.h"
#include "core/base/ProjectLayout.h"

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

QStringView trimSpacesAndTabs(QStringView text)
{
    while (!text.isEmpty() && isBlank(text.front()))
        text = text.sliced(1);
    while (!text.isEmpty() && isBlank(text.back()))
        text.chop(1);
    return text;
}

bool isSkillFile(const ProjectFile &file)
{
    return !file.isGroup() && !file.isBinary &&
           ProjectLayout::isInside(file.path, ProjectLayout::skillsFolder) &&
           file.path.endsWith(SkillCommands::skillSuffix);
}

// Example: for "<folder>/review/deep.md", the folder, its slash and ".md" are cut, leaving
// "review/deep". isSkillFile has already ensured the prefix and suffix are present.
QString commandName(const QString &path)
{
    const qsizetype start = ProjectLayout::skillsFolder.size() + 1; // and its slash
    return path.sliced(start, path.size() - start - SkillCommands::skillSuffix.size());
}

} // namespace

QList<SkillCommand> SkillCommands::skillCommands(const FileIndex &files)
{
    QList<SkillCommand> commands;
    for (const ProjectFile &file : files) {
        if (isSkillFile(file))
            commands.append(SkillCommand{commandName(file.path), skillDescription(file.contents)});
    }
    // stable_sort keeps index order among names that compare equal.
    std::stable_sort(commands.begin(), commands.end(),
                     [](const SkillCommand &a, const SkillCommand &b) {
                         return CodePointOrder::less(a.name, b.name);
                     });
    return commands;
}

QString SkillCommands::skillDescription(QStringView contents)
{
    static constexpr QStringView fence = u"---";
    static constexpr QStringView key = u"description:";
    if (!contents.startsWith(fence))
        return {};
    bool first = true;
    // The tokenizer drops empty lines, and the first token (the opening fence line) is skipped
    // through exchange. The scan stops at the closing fence, so a "description:" after it is
    // ignored.
    for (const QStringView line : contents.tokenize(u'\n', Qt::SkipEmptyParts)) {
        if (std::exchange(first, false))
            continue;
        const QStringView trimmed = trimSpacesAndTabs(line);
        if (trimmed == fence)
            return {};
        if (trimmed.startsWith(key))
            return trimSpacesAndTabs(trimmed.sliced(key.size())).toString();
    }
    return {};
}

QList<SkillCommand>
SkillCommands::slashSuggestions(QStringView composer,
                                const std::function<QList<SkillCommand>()> &commands)
{
    // Example: "/Rev" gives the query "rev" and matches "review". "/rev x" or a draft without a
    // leading "/" returns at once without calling commands. A lone "/" gives an empty query, which
    // matches every command.
    if (!composer.startsWith(u'/') || composer.contains(u' ') || composer.contains(u'\n'))
        return {};
    const QString query = composer.sliced(1).toString().toLower();
    QList<SkillCommand> matches;
    for (const SkillCommand &command : commands()) {
        if (command.name.toLower().startsWith(query))
            matches.append(command);
    }
    return matches;
}

QString SkillCommands::completion(QStringView name)
{
    return u'/' + name.toString() + u' ';
}
