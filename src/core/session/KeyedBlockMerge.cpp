#include "core/session/KeyedBlockMerge.h"

#include <QHash>
#include <QList>
#include <QRegularExpression>
#include <QStringList>

#include "core/editor/LineMerge.h"

using namespace Qt::StringLiterals;

namespace {

struct Record {
    QString key;
    QString text;
};

// A text cut around its first list of records: what comes before, the records, what follows.
struct KeyedList {
    bool found = false;
    qsizetype indent = -1;
    QString head;
    QList<Record> records;
    QString tail;
};

QStringList linesOf(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines.append(text.mid(start, next - start));
        start = next;
    }
    return lines;
}

const QRegularExpression &recordStart()
{
    static const QRegularExpression pattern(uR"(^( *)- (?:id|slug):[ \t]*(.*?)[ \t\r]*$)"_s);
    return pattern;
}

qsizetype indentOf(const QString &line)
{
    qsizetype spaces = 0;
    while (spaces < line.size() && line.at(spaces) == u' ')
        ++spaces;
    return spaces;
}

bool isBlank(const QString &line)
{
    return line.trimmed().isEmpty();
}

QString unquoted(QString value)
{
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        return value.mid(1, value.size() - 2);
    return value;
}

// The first list whose records are indented deeper than `outer` (-1: any list). Inside a record
// (outer >= 0) the record's own first line is not a record of the inner list.
KeyedList split(const QString &text, qsizetype outer)
{
    KeyedList list;
    const QStringList lines = linesOf(text);
    qsizetype at = outer < 0 ? 0 : 1;
    for (; at < lines.size(); ++at) {
        const auto match = recordStart().match(lines.at(at));
        if (match.hasMatch() && match.capturedLength(1) > outer) {
            list.indent = match.capturedLength(1);
            break;
        }
    }
    if (list.indent < 0) {
        list.head = text;
        return list;
    }
    list.found = true;
    for (qsizetype i = 0; i < at; ++i)
        list.head += lines.at(i);
    for (; at < lines.size(); ++at) {
        const QString &line = lines.at(at);
        const auto match = recordStart().match(line);
        if (match.hasMatch() && match.capturedLength(1) == list.indent) {
            list.records.append({unquoted(match.captured(2)), line});
            continue;
        }
        // A line as far out as the records that does not start one ends the list.
        if (!isBlank(line) && indentOf(line) <= list.indent)
            break;
        list.records.last().text += line;
    }
    for (; at < lines.size(); ++at)
        list.tail += lines.at(at);
    return list;
}

std::optional<QString> byLines(const QString &base, const QString &ours, const QString &theirs)
{
    const LineMergeResult merged = LineMerge::merge3(base, ours, theirs);
    if (merged.hasConflicts())
        return std::nullopt;
    return merged.text();
}

QHash<QString, QString> byKey(const QList<Record> &records, bool &unique)
{
    QHash<QString, QString> texts;
    for (const Record &record : records) {
        if (texts.contains(record.key))
            unique = false;
        texts.insert(record.key, record.text);
    }
    return texts;
}

// Ours' records in their order; each record only theirs added goes after the record it follows
// in theirs and after the records only ours added there, so both sides' additions at one place
// come ours first (first in the list when it follows none).
QStringList mergedOrder(const KeyedList &ours, const KeyedList &theirs,
                        const QHash<QString, QString> &inBase,
                        const QHash<QString, QString> &inTheirs)
{
    QStringList order;
    for (const Record &record : ours.records)
        order.append(record.key);
    const auto onlyOurs = [&](const QString &key) {
        return !inBase.contains(key) && !inTheirs.contains(key);
    };
    qsizetype insertAt = 0;
    for (const Record &record : theirs.records) {
        const qsizetype known = order.indexOf(record.key);
        if (known >= 0) {
            insertAt = known + 1;
            continue;
        }
        if (inBase.contains(record.key))
            continue; // removed on our side; settled with the records
        while (insertAt < order.size() && onlyOurs(order.at(insertAt)))
            ++insertAt;
        order.insert(insertAt++, record.key);
    }
    return order;
}

std::optional<QString> mergeText(const QString &base, const QString &ours, const QString &theirs,
                                 qsizetype outer);

// A record as the merge keeps it: its text, an empty text when it is gone, or nothing on a
// conflict.
std::optional<QString> settleRecord(const QString &key, const QHash<QString, QString> &base,
                                    const QHash<QString, QString> &ours,
                                    const QHash<QString, QString> &theirs, qsizetype indent)
{
    const bool inBase = base.contains(key);
    const bool inOurs = ours.contains(key);
    const bool inTheirs = theirs.contains(key);
    // Both have it: merged one list deeper when it holds one (a scene's shots), else by lines.
    if (inOurs && inTheirs)
        return mergeText(base.value(key), ours.value(key), theirs.value(key), indent);
    // Removed on one side: fine unless the other side changed the record meanwhile.
    if (inOurs)
        return !inBase ? ours.value(key)
                       : (ours.value(key) == base.value(key) ? std::optional<QString>(QString())
                                                             : std::nullopt);
    if (inTheirs)
        return !inBase ? theirs.value(key)
                       : (theirs.value(key) == base.value(key) ? std::optional<QString>(QString())
                                                               : std::nullopt);
    return QString();
}

void appendPiece(QString &text, const QString &piece)
{
    if (piece.isEmpty())
        return;
    if (!text.isEmpty() && !text.endsWith(u'\n'))
        text += u'\n';
    text += piece;
}

std::optional<QString> mergeText(const QString &base, const QString &ours, const QString &theirs,
                                 qsizetype outer)
{
    if (ours == theirs || base == theirs)
        return ours;
    if (base == ours)
        return theirs;
    const KeyedList baseList = split(base, outer);
    const KeyedList ourList = split(ours, outer);
    const KeyedList theirList = split(theirs, outer);
    if (!ourList.found || !theirList.found ||
        (baseList.found && baseList.indent != ourList.indent) || ourList.indent != theirList.indent)
        return byLines(base, ours, theirs);

    bool unique = true;
    const QHash<QString, QString> inBase = byKey(baseList.records, unique);
    const QHash<QString, QString> inOurs = byKey(ourList.records, unique);
    const QHash<QString, QString> inTheirs = byKey(theirList.records, unique);
    if (!unique)
        return byLines(base, ours, theirs);

    const std::optional<QString> head = byLines(baseList.head, ourList.head, theirList.head);
    const std::optional<QString> tail = byLines(baseList.tail, ourList.tail, theirList.tail);
    if (!head || !tail)
        return std::nullopt;
    QString merged = *head;
    for (const QString &key : mergedOrder(ourList, theirList, inBase, inTheirs)) {
        const std::optional<QString> record =
            settleRecord(key, inBase, inOurs, inTheirs, ourList.indent);
        if (!record)
            return std::nullopt;
        appendPiece(merged, *record);
    }
    // Records removed on our side and changed on theirs are conflicts too.
    for (auto it = inBase.cbegin(); it != inBase.cend(); ++it) {
        if (!inOurs.contains(it.key()) && inTheirs.contains(it.key()) &&
            inTheirs.value(it.key()) != it.value())
            return std::nullopt;
    }
    appendPiece(merged, *tail);
    return merged;
}

} // namespace

namespace KeyedBlockMerge {

std::optional<QString> merge(const QString &base, const QString &ours, const QString &theirs)
{
    return mergeText(base, ours, theirs, -1);
}

} // namespace KeyedBlockMerge
