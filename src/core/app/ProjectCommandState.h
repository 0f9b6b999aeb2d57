#pragma once

#include <QString>

// What the project commands of the menu bar offer for the focused project window: "Save" while
// its session is not saving, the active-item commands ("Show in File Manager", "Open",
// "Delete") while it has an active tab, and the agent toggle, titled after the pane's
// visibility. With no focused project window every one of them is disabled, and the toggle
// reads "Show Agent".
struct ProjectCommandState {
    bool canSave = false;
    bool hasActiveItem = false;
    bool canToggleAgent = false;
    QString agentToggleTitle;

    // The focused session's flags; `hasSession` false ignores the others.
    static ProjectCommandState of(bool hasSession, bool isSaving, bool hasActiveTab,
                                  bool agentVisible);

    bool operator==(const ProjectCommandState &) const = default;
};
