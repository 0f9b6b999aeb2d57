#pragma once

#include <QList>
#include <QString>

class SettingsStore;

// How the application is drawn: following the desktop, or always light, or always dark.
enum class AppearancePreference { System, Light, Dark };

namespace AppearancePreferences {

// The settings key the preference is stored under.
inline constexpr const char *settingsKey = "appearance";

// System, Light, Dark: the order the settings picker shows them in.
QList<AppearancePreference> all();
// "system", "light", "dark": what is stored, and the preference's id.
QString rawValue(AppearancePreference preference);
// "System", "Light", "Dark".
QString label(AppearancePreference preference);
// The stored preference: the case whose raw value equals the stored text exactly, otherwise
// (missing, empty, "Light" with a capital, anything else) Dark.
AppearancePreference stored(const SettingsStore &settings);

} // namespace AppearancePreferences
