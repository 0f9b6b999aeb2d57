/*
 * Parses a CMX 3600 list line by line, holding the event being read in `current` so that the
 * following clip-name, comment and M2 lines attach to it. Each new event line first appends the
 * previous event. After the last line, record times are shifted so that the first kept event
 * starts at zero.
 */
#include "core/cut/EdlReader.h"

#include <optional>

#include <QRegularExpression>

#include "core/base/UserFacingError.h"
#include "core/cut/EdlTimecode.h"

namespace EdlReader {

namespace {

constexpr QStringView ClipNamePrefix = u"* FROM CLIP NAME:";
constexpr QStringView CommentPrefix = u"* COMMENT:";

[[noreturn]] void fail(qsizetype lineNumber)
{
    throw UserFacingError(
        u"The edit list's line %1 is not an event it can read."_qs.arg(lineNumber));
}

bool isEventLine(const QStringList &fields)
{
    // An event line has at least eight fields and begins with a number of three or more digits,
    // such as "001".
    return fields.size() >= 8 && fields[0].size() >= 3 &&
           std::all_of(fields[0].cbegin(), fields[0].cend(), [](QChar c) { return c.isDigit(); });
}

qint64 frames(const QString &field, int frameRate, qsizetype lineNumber)
{
    const std::optional<qint64> value = EdlTimecode::toFrames(field, frameRate);
    if (!value)
        fail(lineNumber);
    return *value;
}

// "001  REEL V C 00:00:00:00 ..." — the last four fields are the source and record in and out.
EdlEvent event(const QStringList &fields, int frameRate, qsizetype lineNumber)
{
    EdlEvent read;
    read.number = fields[0].toInt();
    read.reel = fields[1];
    // Times are read from the end of the line, so with eight fields t is 4, whatever sits between
    // the reel and the times.
    const qsizetype t = fields.size() - 4;
    read.sourceIn = frames(fields[t], frameRate, lineNumber);
    read.sourceOut = frames(fields[t + 1], frameRate, lineNumber);
    read.recordIn = frames(fields[t + 2], frameRate, lineNumber);
    read.recordOut = frames(fields[t + 3], frameRate, lineNumber);
    // An out before its in is malformed; equal in and out is accepted as an empty range.
    if (read.sourceOut < read.sourceIn || read.recordOut < read.recordIn)
        fail(lineNumber);
    return read;
}

} // namespace

List read(QStringView text, int frameRate)
{
    static const QRegularExpression spaces(u"\\s+"_qs);
    List list;
    std::optional<EdlEvent> current;
    const auto finish = [&] {
        if (current)
            list.events.append(*current);
        current.reset();
    };
    qsizetype lineNumber = 0;
    for (QStringView line : text.split(u'\n')) {
        ++lineNumber;
        line = line.trimmed();
        if (line.startsWith(u"TITLE:")) {
            list.title = line.sliced(6).trimmed().toString();
            continue;
        }
        // A clip name or comment is dropped when no event is open: before the first kept event, or
        // after a skipped audio or transition line, which leaves `current` empty.
        if (line.startsWith(ClipNamePrefix) && current) {
            current->clipName = line.sliced(ClipNamePrefix.size()).trimmed().toString();
            continue;
        }
        if (line.startsWith(CommentPrefix) && current) {
            current->comments.append(line.sliced(CommentPrefix.size()).trimmed().toString());
            continue;
        }
        const QStringList fields = line.toString().split(spaces, Qt::SkipEmptyParts);
        if (fields.size() >= 4 && fields[0] == u"M2" && current) {
            // The third field is the speed; a speed of 0 marks the open event as a freeze.
            current->freeze = fields[2].toDouble() == 0;
            continue;
        }
        if (!isEventLine(fields))
            continue;
        // Any event line, kept or skipped, closes the event before it.
        finish();
        // Only video cuts: audio-only events and transitions are left out.
        if (!fields[2].startsWith(u'V') || fields[3] != u"C")
            continue;
        current = event(fields, frameRate, lineNumber);
    }
    finish();
    if (!list.events.isEmpty()) {
        // For example, a first record in of 01:00:00:00 at 24 fps is 86400 frames, so an event
        // recorded at 86400–86448 becomes 0–48.
        const qint64 start = list.events.constFirst().recordIn;
        for (EdlEvent &e : list.events) {
            e.recordIn -= start;
            e.recordOut -= start;
        }
    }
    return list;
}

} // namespace EdlReader
