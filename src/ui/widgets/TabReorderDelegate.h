#pragma once

#include <functional>
#include <optional>

// The drop handler of one tab in a strip that reorders live: when a drag from another tab of
// the strip enters this one, the dragged item moves over this tab's item at once, so tabs
// make room while the pointer moves. The strip keeps the dragged item in `dragging`.
template<typename Item>
class TabReorderDelegate {
public:
    using Move = std::function<void(const Item &dragged, const Item &target)>;

    TabReorderDelegate(Item item, std::optional<Item> &dragging, Move move)
        : m_item(std::move(item))
        , m_dragging(dragging)
        , m_move(std::move(move))
    {
    }

    // A drag entered the tab: move the dragged item here unless it is this tab's own.
    void dropEntered()
    {
        if (m_dragging && *m_dragging != m_item)
            m_move(*m_dragging, m_item);
    }
    // Every update over the tab proposes a move, never a copy.
    static constexpr bool proposesMove() { return true; }
    // The drop ends the drag; it always succeeds, the moves having been made on the way.
    bool performDrop()
    {
        m_dragging.reset();
        return true;
    }

private:
    Item m_item;
    std::optional<Item> &m_dragging;
    Move m_move;
};
