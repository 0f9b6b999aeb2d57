#pragma once

class SettingsStore;

// The preferred width of a project window's agent pane: one value shared by every window and
// kept across restarts, always read back within the pane's own bounds.
namespace AgentPaneWidth {

inline constexpr const char *settingsKey = "agentPaneWidth";
inline constexpr int minimum = 280;
inline constexpr int maximum = 520;
inline constexpr int defaultWidth = 336;

// `width` held within minimum…maximum.
int clamped(double width);
// The stored width, clamped; the default when none (or no number) is stored.
int stored(const SettingsStore &settings);
void store(SettingsStore &settings, int width);

} // namespace AgentPaneWidth
