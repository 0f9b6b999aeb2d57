#pragma once

// The find commands of the Edit menu, sent to whichever text view has focus: a widget that
// offers the slot "performTextFinderAction(int)" (the source editor) performs them; with any
// other widget focused, or none, nothing happens.
namespace FindCommands {

// The text-finder actions the menu sends.
enum Action : int {
    ShowFindInterface = 1,
    NextMatch = 2,
    PreviousMatch = 3,
    SetSearchString = 7,
    ShowReplaceInterface = 12,
};

// True when the focus widget took the action.
bool send(int action);

} // namespace FindCommands
