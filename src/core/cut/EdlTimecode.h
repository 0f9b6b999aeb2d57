#pragma once

#include <optional>

#include <QString>
#include <QStringView>
#include <QtGlobal>

// Non-drop-frame SMPTE timecodes, "hh:mm:ss:ff", at a whole frame rate.
namespace EdlTimecode {

// Negative frame counts read as zero; hours wrap at 24 as a tape's do.
QString fromFrames(qint64 frames, int frameRate);
// None unless the text is four two-digit fields with minutes and seconds below 60 and frames
// below the rate.
std::optional<qint64> toFrames(QStringView text, int frameRate);

} // namespace EdlTimecode
