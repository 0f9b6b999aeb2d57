/*
 * Reads scenes and the defaults block's video model from a shots outline, and rewrites that model
 * line in place. parse feeds each line to ShotsOutlineParser, while videoModel and
 * settingVideoModel find the model with the same videoModelValue test. Every scan passes over
 * skipped lines, and the editors split on line feeds and rejoin, so untouched lines keep every
 * byte.
 */
#include "core/cut/ShotsOutline.h"

#include <QStringList>

#include "core/cut/OutlineKeyValue.h"
#include "core/cut/OutlineLine.h"
#include "core/cut/ShotsOutlineParser.h"

namespace {

bool isDefaultsLine(const OutlineLine &line)
{
    return line.indent == 0 && line.trimmed.startsWith(QLatin1String("defaults:"));
}

// The carriage return of a CR LF line end, so rewritten and inserted lines match their file.
QString lineEndOf(const QString &rawLine)
{
    // Lines are split at line feeds, so a CR LF line keeps its carriage return, and any new line
    // copies it.
    return rawLine.endsWith(u'\r') ? QStringLiteral("\r") : QString();
}

// The one test of which line holds the model, shared by the reader and the writer so that the
// line a picker shows is the line a choice rewrites ("video_model : x" included).
std::optional<QString> videoModelValue(const OutlineLine &line)
{
    const std::optional<OutlineKeyValue> pair = OutlineKeyValue::from(line.trimmed);
    if (pair && pair->key == QLatin1String("video_model"))
        return pair->value;
    return std::nullopt;
}

QString videoModelLine(qsizetype indent, const QString &rawValue, const QString &lineEnd)
{
    return QString(indent, u' ') + QStringLiteral("video_model: ") + rawValue + lineEnd;
}

} // namespace

namespace ShotsOutline {

QList<CutScene> parse(const QString &text)
{
    ShotsOutlineParser parser;
    forEachOutlineLine(text, [&](QStringView raw) { parser.read(OutlineLine::from(raw)); });
    return parser.scenes();
}

std::optional<QString> videoModel(const QString &text)
{
    std::optional<QString> found;
    bool inDefaults = false;
    forEachOutlineLine(text, [&](QStringView raw) {
        const OutlineLine line = OutlineLine::from(raw);
        if (found || line.isSkipped())
            return;
        // Each top-level line opens or closes the defaults block; the first video_model found
        // inside one ends the scan.
        if (line.indent == 0) {
            inDefaults = isDefaultsLine(line);
            return;
        }
        if (inDefaults)
            found = videoModelValue(line);
    });
    return found;
}

QString settingVideoModel(const QString &text, const QString &rawValue)
{
    QStringList lines = text.split(u'\n');
    qsizetype defaultsIndex = -1;
    qsizetype lastChild = -1;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const OutlineLine line = OutlineLine::from(lines.at(i));
        if (line.isSkipped())
            continue;
        // Lines before the first defaults line are passed over, and the scan stops at that block's
        // end, so later defaults blocks are never looked at.
        if (defaultsIndex < 0) {
            if (isDefaultsLine(line))
                defaultsIndex = i;
            continue;
        }
        if (line.indent == 0)
            break;
        // The first video_model line is rewritten at its own indentation and keeps its line end.
        if (videoModelValue(line)) {
            lines[i] = videoModelLine(line.indent, rawValue, lineEndOf(lines.at(i)));
            return lines.join(u'\n');
        }
        // Records the block's last line that is not skipped, so a new line goes right after it, at
        // its indentation, ahead of any skipped lines that follow.
        lastChild = i;
    }
    if (defaultsIndex < 0)
        return text;
    // An empty block gets the new line straight under its header, indented two spaces.
    if (lastChild < 0) {
        lines.insert(defaultsIndex + 1,
                     videoModelLine(2, rawValue, lineEndOf(lines.at(defaultsIndex))));
    } else {
        const qsizetype indent = OutlineLine::from(lines.at(lastChild)).indent;
        lines.insert(lastChild + 1,
                     videoModelLine(indent, rawValue, lineEndOf(lines.at(lastChild))));
    }
    return lines.join(u'\n');
}

QString choosingVideoModel(const QString &text, const QString &rawValue)
{
    bool hasDefaults = false;
    forEachOutlineLine(text, [&hasDefaults](QStringView raw) {
        const OutlineLine line = OutlineLine::from(raw);
        hasDefaults = hasDefaults || (!line.isSkipped() && isDefaultsLine(line));
    });
    if (hasDefaults)
        return settingVideoModel(text, rawValue);
    const qsizetype firstEnd = text.indexOf(u'\n');
    // If the first line ends in CR LF, the new block gets CR LF endings, otherwise LF. For
    // rawValue x, the text gains a defaults: line and an indented video_model: x line on top.
    const QString lineEnd = firstEnd > 0 && text.at(firstEnd - 1) == u'\r' ? QStringLiteral("\r\n")
                                                                           : QStringLiteral("\n");
    return QStringLiteral("defaults:") + lineEnd + videoModelLine(2, rawValue, QString()) +
           lineEnd + text;
}

} // namespace ShotsOutline
