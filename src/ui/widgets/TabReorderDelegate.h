#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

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

// Wires one tab of `strip` to a drop handler of its own: the tab's drag start and end set and
// clear `dragging`, and a drag entering it moves the dragged item there. The handler lives as
// long as these connections, that is as long as the tab.
template<typename Item, typename Tab>
void connectTabReordering(QObject *strip, Tab *tab, const Item &item, std::optional<Item> &dragging,
                          typename TabReorderDelegate<Item>::Move move)
{
    auto handler = std::make_shared<TabReorderDelegate<Item>>(item, dragging, std::move(move));
    QObject::connect(tab, &Tab::dragStarted, strip, [&dragging, item] { dragging = item; });
    QObject::connect(tab, &Tab::dragEntered, strip, [handler] { handler->dropEntered(); });
    QObject::connect(tab, &Tab::dropped, strip, [handler] { handler->performDrop(); });
    // A drag that ends outside every tab must not leave a stale item behind, or a later tab
    // drag over the strip (from another window's strip) would move that tab again.
    QObject::connect(tab, &Tab::dragFinished, strip, [&dragging] { dragging.reset(); });
}
