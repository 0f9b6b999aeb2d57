#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

class QHBoxLayout;
class QMenu;
class QScrollArea;

// A row of tabs that scrolls sideways without scroll bars; the mouse wheel scrolls it either way. A
// subclass keeps one tab per item of what it shows, keyed by the item, and calls `syncTabs`
// whenever the items change: tabs are made once per item and moved, not remade, when the order
// changes, so a tab being dragged survives the live reordering its drag causes.
class TabStrip : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TabStrip)

protected:
    // `rowInset` is the room left and right of the tabs, `tabSpacing` the room between them.
    TabStrip(int rowInset, int tabSpacing, QWidget *parent);
    ~TabStrip() override;

    // The strip's own row: the scrolling tabs, then whatever a subclass adds after them.
    QHBoxLayout *stripLayout() const { return m_stripLayout; }
    QScrollArea *scrollArea() const { return m_scroll; }
    // The parent of the tabs.
    QWidget *tabRow() const { return m_row; }
    // The height of the scrolling row holding tabs `tabHeight` high.
    int rowHeight(int tabHeight) const;

    // Makes a tab for each new key, discards the tabs of keys no longer in `keys`, and puts the
    // tabs in that order; the focus moves from `focusBefore` (when there is one) through them.
    template<typename Key, typename Tab, typename MakeTab>
    void syncTabs(QHash<Key, Tab *> &tabs, const QList<Key> &keys, MakeTab makeTab,
                  QWidget *focusBefore)
    {
        const QSet<Key> open(keys.cbegin(), keys.cend());
        for (const Key &key : keys) {
            if (!tabs.contains(key))
                tabs.insert(key, makeTab(key));
        }
        for (auto it = tabs.begin(); it != tabs.end();) {
            if (open.contains(it.key())) {
                ++it;
                continue;
            }
            discardTab(it.value());
            it = tabs.erase(it);
        }
        QList<QWidget *> ordered;
        for (Tab *tab : tabsInOrder(tabs, keys))
            ordered.append(tab);
        placeTabs(ordered, focusBefore);
    }

    // The tabs of `keys`, in that order; a key without a tab is passed over.
    template<typename Key, typename Tab>
    static QList<Tab *> tabsInOrder(const QHash<Key, Tab *> &tabs, const QList<Key> &keys)
    {
        QList<Tab *> ordered;
        for (const Key &key : keys) {
            if (Tab *tab = tabs.value(key))
                ordered.append(tab);
        }
        return ordered;
    }

    // Scrolls `tab` (when there is one) into view once the layout has placed it.
    void scrollToTab(QWidget *tab);
    // Opens a tab's context menu at `globalPosition`; it is deleted once closed.
    static void popUpMenu(QMenu *menu, const QPoint &globalPosition);

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void placeTabs(const QList<QWidget *> &ordered, QWidget *focusBefore);
    static void discardTab(QWidget *tab);

    QHBoxLayout *m_stripLayout;
    QScrollArea *m_scroll;
    QWidget *m_row;
    QHBoxLayout *m_rowLayout;
};
