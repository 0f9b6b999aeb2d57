#pragma once

#include <QString>

#include "core/cut/RgbColour.h"

// What a shot card shows about the shot's renders.
enum class ShotDisplayStatus { Unrendered, Proxy, Pinned };

namespace ShotDisplayStatuses {

QString label(ShotDisplayStatus status);    // "Unrendered", "Proxy", "Pinned"
RgbColour colour(ShotDisplayStatus status); // gray, green, orange

} // namespace ShotDisplayStatuses
