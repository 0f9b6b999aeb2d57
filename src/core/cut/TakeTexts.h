#pragma once

#include <optional>

#include <QString>

#include "core/base/Take.h"
#include "core/cut/CutTimeline.h"
#include "core/cut/RgbColour.h"

// What the shot inspector says about a shot and its takes.
namespace TakeTexts {

// "4s · starts at 12s": the duration, then the start in whole seconds, rounded down.
QString timing(const CutTimeline::Entry &entry);
// "Mara Quinn (resolved), Harbour Master"; none for a shot without cast.
std::optional<QString> cast(const CutShot &shot);
// Green for "succeeded", red for "failed", yellow for anything else.
RgbColour statusColour(const Take &take);
// The model's display name and the resolution, joined with " · "; none without either.
std::optional<QString> meta(const Take &take);
// "$0.50"
QString billed(double usd);
// The take list numbers the first take highest: "Take 2" above "Take 1".
QString listLabel(qsizetype position, qsizetype count);
// "Rolling…", "Re-roll" or "Roll".
QString rollTitle(bool rolling, bool hasTakes);
QString rollHelp(bool locked);
QString pinHelp(bool locked);
QString unpinHelp(bool locked);
// The failed take's error, or "Render failed" without one.
QString failure(const Take &take);

} // namespace TakeTexts
