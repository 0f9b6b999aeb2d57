#include "core/app/ProjectCommandState.h"

ProjectCommandState ProjectCommandState::of(bool hasSession, bool isSaving, bool hasActiveTab,
                                            bool agentVisible)
{
    ProjectCommandState state;
    state.canSave = hasSession && !isSaving;
    state.hasActiveItem = hasSession && hasActiveTab;
    state.canToggleAgent = hasSession;
    // Without a focused project window there is no pane to hide.
    state.agentToggleTitle =
        hasSession && agentVisible ? QStringLiteral("Hide Agent") : QStringLiteral("Show Agent");
    return state;
}
