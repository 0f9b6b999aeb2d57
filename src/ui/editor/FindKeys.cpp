/*
 * Maps a key press to a FindCommands action by comparing its full key combination with a fixed
 * table, so extra modifiers match nothing. The first equal entry wins, and a key that is not in
 * the table gives nullopt.
 */
#include "ui/editor/FindKeys.h"

#include <utility>

#include <QKeyEvent>
#include <QKeySequence>

#include "ui/widgets/FindCommands.h"

namespace FindKeys {

std::optional<int> action(const QKeyEvent &event)
{
    // The table is built once, on the first call.
    static const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_F), FindCommands::ShowFindInterface},
        {QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_F), FindCommands::ShowReplaceInterface},
        {QKeySequence(Qt::CTRL | Qt::Key_G), FindCommands::NextMatch},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_G), FindCommands::PreviousMatch},
        {QKeySequence(Qt::CTRL | Qt::Key_E), FindCommands::SetSearchString},
    };
    const QKeySequence pressed(event.keyCombination());
    for (const auto &[sequence, action] : keys) {
        if (sequence == pressed)
            return action;
    }
    return std::nullopt;
}

} // namespace FindKeys
