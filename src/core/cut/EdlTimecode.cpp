/*
 * Converts between frame counts and "hh:mm:ss:ff" strings at a whole frame rate, clamping frames
 * to timecode in one direction and validating text in the other.
 */
#include "core/cut/EdlTimecode.h"

#include <QRegularExpression>

namespace EdlTimecode {

QString fromFrames(qint64 frames, int frameRate)
{
    // A rate below 1 is treated as 1, so the frames field then reads 00.
    const qint64 rate = qMax(frameRate, 1);
    const qint64 total = qMax<qint64>(frames, 0);
    const qint64 seconds = total / rate;
    // For example, 90061 frames at 24 fps is 3752 seconds and 13 frames, written as 01:02:32:13.
    return QString::asprintf("%02lld:%02lld:%02lld:%02lld", (seconds / 3600) % 24,
                             (seconds / 60) % 60, seconds % 60, total % rate);
}

std::optional<qint64> toFrames(QStringView text, int frameRate)
{
    // The separator before the frames may be ':' or ';', and both are counted the same.
    static const QRegularExpression pattern(u"^(\\d\\d):(\\d\\d):(\\d\\d)[:;](\\d\\d)$"_qs);
    const QRegularExpressionMatch match = pattern.match(text.toString());
    if (!match.hasMatch() || frameRate <= 0)
        return std::nullopt;
    const qint64 hours = match.capturedView(1).toLongLong();
    const qint64 minutes = match.capturedView(2).toLongLong();
    const qint64 seconds = match.capturedView(3).toLongLong();
    const qint64 frames = match.capturedView(4).toLongLong();
    if (minutes >= 60 || seconds >= 60 || frames >= frameRate)
        return std::nullopt;
    return ((hours * 60 + minutes) * 60 + seconds) * frameRate + frames;
}

} // namespace EdlTimecode
