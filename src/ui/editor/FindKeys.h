#pragma once

#include <optional>

class QKeyEvent;

// The keys of the find commands, as the source editor and its find bar handle them before the
// Edit menu's shortcuts: Ctrl+F, Ctrl+Alt+F, Ctrl+G, Ctrl+Shift+G and Ctrl+E.
namespace FindKeys {

// The FindCommands::Action a key press stands for, if any.
std::optional<int> action(const QKeyEvent &event);

} // namespace FindKeys
