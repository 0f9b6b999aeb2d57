#pragma once

class SettingsStore;

// Whether a project window tells the desktop when its work ends in the background: one setting
// for the whole app, on until the user turns it off.
namespace DesktopNotificationSetting {

inline constexpr const char *settingsKey = "desktopNotifications";

// The stored choice; on when nothing (or no truth value) is stored.
bool enabled(const SettingsStore &settings);
void setEnabled(SettingsStore &settings, bool enabled);

} // namespace DesktopNotificationSetting
