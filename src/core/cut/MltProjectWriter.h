#pragma once

#include <QByteArray>

struct CutExportPlan;

// Writes a cut as MLT XML that `melt` renders and MLT-based editors open: a profile at the
// programme's rate and size, and one playlist of the shots in order, frame-exact. A take plays
// its first frames (trimmed to the shot); a shot longer than its take holds the take's last frame
// through a "hold" producer; a shot without a take is a dark slate of its length showing its id.
// Each clip is named after its shot and carries the take's model, seed and input hash.
namespace MltProjectWriter {

QByteArray write(const CutExportPlan &plan);

} // namespace MltProjectWriter
