/*
 * Runs the outline parser and the video-model reader on any text, then parses the text again after
 * settingVideoModel rewrites it, checking only for crashes.
 */
#include "fuzz/FuzzTargets.h"

#include <QString>

#include "core/cut/ShotsOutline.h"
#include "fuzz/FuzzSupport.h"

namespace FuzzTargets {

int shotsOutline(const uint8_t *data, size_t size)
{
    const QString text = FuzzSupport::decoded(data, size);
    ShotsOutline::parse(text);
    ShotsOutline::videoModel(text);
    ShotsOutline::parse(ShotsOutline::settingVideoModel(text, QStringLiteral("seedance-2.5")));
    return 0;
}

} // namespace FuzzTargets
