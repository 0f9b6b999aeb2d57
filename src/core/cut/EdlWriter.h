#pragma once

#include <QList>
#include <QString>

#include "core/cut/EdlEvent.h"

struct CutExportPlan;

// Writes a cut as a CMX 3600 list: "TITLE:", "FCM: NON-DROP FRAME", then per shot one event
// recorded from 01:00:00:00 — the take's played frames from its reel, a freeze event on its last
// frame when the shot outlasts it, or black ("BL") for a shot without a take — each followed by
// "* FROM CLIP NAME:" with the shot id and a comment with the take's model, seed and input hash.
namespace EdlWriter {

inline constexpr int RecordStartHours = 1;

QList<EdlEvent> events(const CutExportPlan &plan);
QString write(const QString &title, const QList<EdlEvent> &events, int frameRate);
QString write(const CutExportPlan &plan);

} // namespace EdlWriter
