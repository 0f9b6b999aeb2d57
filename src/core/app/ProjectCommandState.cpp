#include "core/app/ProjectCommandState.h"

ProjectCommandState ProjectCommandState::of(bool hasSession, bool isSaving, bool hasActiveTab,
                                            bool agentVisible)
{
    ProjectCommandState state;
    state.canSave = hasSession && !isSaving;
    state.hasActiveItem = hasSession && hasActiveTab;
    state.canToggleAgent = hasSession;
    // Without a session the pane counts as shown, so the title offers what a new window would.
    state.agentToggleTitle =
        (!hasSession || agentVisible) ? QStringLiteral("Hide Agent") : QStringLiteral("Show Agent");
    return state;
}
