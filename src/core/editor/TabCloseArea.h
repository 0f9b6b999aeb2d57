#pragma once

// What an editor tab shows in its close area.
enum class TabCloseArea {
    Cross,        // a close button with a cross: the pointer is over the tab
    FilledCircle, // a close button with a filled circle: the selected tab has unsaved changes
    Dot,          // a small dot that does nothing: another tab has unsaved changes
    Empty,
};
