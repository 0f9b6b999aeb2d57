/*
 * Reads and edits slatebox.yaml line by line instead of parsing it as YAML. parse takes the
 * top-level type and title, plus one key map per "- " item below a top-level "deliverables:" line,
 * and turns each map with a slug into an Entry. entryRange finds the lines of one item by the same
 * line rules, and settingDeliverableStatus rewrites or inserts only that item's status and
 * air_date lines. Blank lines and lines starting with "#" are skipped everywhere.
 */
#include "core/project/ShowYaml.h"

#include <QHash>

#include "core/base/ProjectError.h"
#include "core/base/YamlScalar.h"

namespace {

using EntryKeys = QHash<QString, QString>;

const QString kDeliverablesLine = QStringLiteral("deliverables:");

// Tabs and every Unicode space separator are trimmed, but not carriage returns or other control
// characters.
bool isTrimmable(QChar c)
{
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

bool isSkipped(QStringView trimmedLine)
{
    return trimmedLine.isEmpty() || trimmedLine.startsWith(u'#');
}

// Only a leading space counts, so a line that starts with a tab is treated as top-level.
bool isIndented(QStringView line)
{
    return line.startsWith(u' ');
}

qsizetype leadingSpaces(QStringView line)
{
    qsizetype count = 0;
    while (count < line.size() && line[count] == u' ')
        ++count;
    return count;
}

QStringView withoutDash(QStringView trimmedLine)
{
    return trimmedLine.startsWith(u"- ") ? trimmedLine.mid(2) : trimmedLine;
}

std::optional<QString> optionalValue(const EntryKeys &keys, const QString &key)
{
    const auto found = keys.constFind(key);
    if (found == keys.constEnd())
        return std::nullopt;
    return *found;
}

// An item without a slug is dropped. A missing kind becomes "custom" and a missing title the slug.
// Season and number go through YamlScalar::wholeNumber only when present. Status and air_date stay
// unset when absent, which optionalValue keeps apart from an empty value.
std::optional<ShowManifest::Entry> entryFromKeys(const EntryKeys &keys)
{
    const std::optional<QString> slug = optionalValue(keys, QStringLiteral("slug"));
    if (!slug)
        return std::nullopt;
    ShowManifest::Entry entry;
    entry.slug = *slug;
    entry.kind = keys.value(QStringLiteral("kind"), QStringLiteral("custom"));
    entry.title = keys.value(QStringLiteral("title"), *slug);
    if (const auto season = optionalValue(keys, QStringLiteral("season")))
        entry.season = YamlScalar::wholeNumber(*season);
    if (const auto number = optionalValue(keys, QStringLiteral("number")))
        entry.number = YamlScalar::wholeNumber(*number);
    entry.status = optionalValue(keys, QStringLiteral("status"));
    entry.airDate = optionalValue(keys, QStringLiteral("air_date"));
    return entry;
}

// The edit finds an entry only by its slug line written the way the client and the service
// write it, so a slug the parser reads more loosely (no space, single quotes) is not edited.
bool entryMatches(const QStringList &lines, const QList<qsizetype> &indices, const QString &slug)
{
    const QString plain = QStringLiteral("slug: ") + slug;
    const QString quoted = QStringLiteral("slug: \"") + slug + u'"';
    // Any line of the item may hold the slug, the dash line or a later one, because withoutDash
    // strips the "- " first.
    for (const qsizetype index : indices) {
        const QStringView key = withoutDash(ShowYaml::trimmed(lines[index]));
        if (key == plain || key == quoted)
            return true;
    }
    return false;
}

std::optional<qsizetype> findKeyLine(const QStringList &lines, qsizetype start, qsizetype end,
                                     const QString &key)
{
    // The colon is part of the prefix, so "status" matches "status: x" and "- status: x" but not
    // "status_note: x"; the first matching line in [start, end) wins.
    const QString prefix = key + u':';
    for (qsizetype index = start; index < end; ++index) {
        if (withoutDash(ShowYaml::trimmed(lines[index])).startsWith(prefix))
            return index;
    }
    return std::nullopt;
}

} // namespace

namespace ShowYaml {

QStringView trimmed(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isTrimmable(text[begin]))
        ++begin;
    while (end > begin && isTrimmable(text[end - 1]))
        --end;
    return text.mid(begin, end - begin);
}

std::optional<std::pair<QString, QString>> keyValue(QStringView line)
{
    // Splits at the first colon, so "title: A: B" gives ("title", "A: B"); a line with no colon
    // gives nothing.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return std::nullopt;
    return std::pair{trimmed(line.left(colon)).toString(),
                     YamlScalar::unquoted(trimmed(line.mid(colon + 1)))};
}

ShowManifest parse(const QString &text)
{
    std::optional<ProjectType> type;
    std::optional<QString> title;
    QList<EntryKeys> entries;
    bool inList = false;

    for (const QStringView line : QStringView(text).split(u'\n')) {
        const QStringView t = trimmed(line);
        if (isSkipped(t))
            continue;
        // Indented lines count only inside the deliverables list. A "- " line opens a new item,
        // and the rest of that line may be its first key; other key lines join the last item, and
        // keys before any item are dropped. A repeated key overwrites the earlier one.
        if (isIndented(line)) {
            if (!inList)
                continue;
            if (t.startsWith(u"- ")) {
                entries.append(EntryKeys());
                if (const auto pair = keyValue(t.mid(2)))
                    entries.last().insert(pair->first, pair->second);
            } else if (const auto pair = keyValue(t); pair && !entries.isEmpty()) {
                entries.last().insert(pair->first, pair->second);
            }
            continue;
        }
        // Any top-level line other than exactly "deliverables:" ends the list, so a type or title
        // after the list is still read, while indented lines after it are ignored.
        inList = t == kDeliverablesLine;
        if (inList)
            continue;
        if (const auto pair = keyValue(t)) {
            if (pair->first == QLatin1String("type"))
                type = ProjectTypes::fromRawValue(pair->second);
            else if (pair->first == QLatin1String("title"))
                title = pair->second;
        }
    }

    // The type is required; a missing title leaves ShowManifest's default in place.
    if (!type)
        throw ProjectError(QStringLiteral("slatebox.yaml has no valid type"));
    ShowManifest manifest;
    manifest.type = *type;
    if (title)
        manifest.title = *title;
    for (const EntryKeys &keys : std::as_const(entries)) {
        if (auto entry = entryFromKeys(keys))
            manifest.deliverables.append(std::move(*entry));
    }
    return manifest;
}

// Tracks the non-blank line indices of the item being read. The first "- " line in the list fixes
// the item indent. Later "- " lines at that indent start the next item, while deeper ones join the
// current item like its key lines. When an item ends (at the next item, a top-level line or the
// end of the text), entryMatches tests it, and the first match is returned with keyIndent two past
// the dash: "  - slug: pilot" gives keyIndent 4.
std::optional<EntryRange> entryRange(const QStringList &lines, const QString &slug)
{
    bool inList = false;
    QList<qsizetype> current;
    std::optional<qsizetype> itemIndent;
    const auto rangeOfCurrent = [&]() {
        return EntryRange{current.first(), current.last() + 1, *itemIndent + 2};
    };

    for (qsizetype index = 0; index < lines.size(); ++index) {
        const QStringView line = lines[index];
        const QStringView t = trimmed(line);
        if (isSkipped(t))
            continue;
        if (isIndented(line)) {
            if (!inList)
                continue;
            const qsizetype indent = leadingSpaces(line);
            if (t.startsWith(u"- ") && (!itemIndent || *itemIndent == indent)) {
                itemIndent = indent;
                if (!current.isEmpty() && entryMatches(lines, current, slug))
                    return rangeOfCurrent();
                current = {index};
            } else if (!current.isEmpty()) {
                current.append(index);
            }
            continue;
        }
        // A top-level line closes the item in progress before it decides whether a new list
        // starts.
        if (!current.isEmpty() && entryMatches(lines, current, slug))
            return rangeOfCurrent();
        current.clear();
        inList = t == kDeliverablesLine;
    }
    if (!current.isEmpty() && entryMatches(lines, current, slug))
        return rangeOfCurrent();
    return std::nullopt;
}

QString settingDeliverableStatus(const QString &text, const QString &slug, const QString &status,
                                 const std::optional<QString> &airDate)
{
    // Split and rejoined on "\n" only, so carriage returns, comments and all lines outside the
    // item come back unchanged.
    QStringList lines = text.split(u'\n');
    const std::optional<EntryRange> range = entryRange(lines, slug);
    if (!range)
        return text;

    const QString pad(range->keyIndent, u' ');
    QList<std::pair<QString, QString>> pairs{{QStringLiteral("status"), status}};
    if (airDate)
        pairs.append({QStringLiteral("air_date"), *airDate});

    qsizetype end = range->end;
    for (const auto &[key, value] : std::as_const(pairs)) {
        const QString keyText = key + u": " + value;
        if (const auto found = findKeyLine(lines, range->start, end, key)) {
            const bool dashLine = trimmed(lines[*found]).startsWith(u"- ");
            // pad is keyIndent spaces; on a dash line, pad.chopped(2) restores the item indent.
            // With keyIndent 4, "  - status: draft" becomes "  - status: aired" and a plain key
            // line gets four spaces.
            lines[*found] =
                dashLine ? QString(pad.chopped(2) + u"- " + keyText) : QString(pad + keyText);
        } else {
            // A missing key goes after the item's last non-blank line; end moves past it, so a new
            // air_date lands after a new status.
            lines.insert(end, pad + keyText);
            ++end;
        }
    }
    return lines.join(u'\n');
}

} // namespace ShowYaml
