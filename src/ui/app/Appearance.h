#pragma once

#include "core/app/AppearancePreference.h"

// Applies an appearance to the whole application: the Fusion style with the light or dark
// palette; System follows the desktop's colour scheme and changes with it.
namespace Appearance {

void apply(AppearancePreference preference);
// Reads the stored preference and applies it; the application calls this before its first
// window, and the settings tab on every change.
void applyStored();

} // namespace Appearance
