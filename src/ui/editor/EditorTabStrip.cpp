/*
 * Keeps one EditorTab per open path of the session, stored in a hash keyed by path, and rebuilds
 * that set through syncTabs with makeTab as the factory. Three session signals drive it: a tab
 * change resyncs and scrolls to the active tab, a dirty change updates a single tab, and a
 * sections change retitles all tabs. Clicks, close requests, menu actions and drag reorders on a
 * tab are passed on as calls to the session, never applied to the tabs directly.
 */
#include "ui/editor/EditorTabStrip.h"

#include <QMenu>

#include "core/editor/EditorPaneRules.h"
#include "core/editor/FileTypeStyle.h"
#include "core/project/ProjectTree.h"
#include "core/session/ProjectSession.h"
#include "ui/editor/EditorTab.h"
#include "ui/widgets/AccessibleRole.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int TabHeight = 28;
constexpr int RowInset = 8;
constexpr int TabSpacing = 4;

} // namespace

EditorTabStrip::EditorTabStrip(ProjectSession &session, QWidget *parent)
    : TabStrip(RowInset, TabSpacing, parent)
    , m_session(session)
{
    setObjectName(u"editor-tabs"_s);
    AccessibleRole::set(this, QAccessible::PageTabList);
    setAccessibleName(tr("Open files"));
    // The row height comes from the same 28-point height that each EditorTab fixes for itself.
    setFixedHeight(rowHeight(TabHeight));

    connect(&session, &ProjectSession::tabsChanged, this, [this] {
        sync();
        scrollToActive();
    });
    connect(&session.files(), &ProjectFiles::dirtyPathChanged, this,
            [this](const QString &path, bool dirty) {
                // Paths with no tab get null back from tabFor and are ignored.
                if (EditorTab *tab = tabFor(path))
                    tab->setDirty(dirty);
            });
    // A manifest edit can rename a deliverable's cut tab.
    connect(&session, &ProjectSession::sectionsChanged, this, &EditorTabStrip::refreshTitles);
    // Syncing once here shows the tabs that were already open before the strip was created.
    sync();
}

EditorTabStrip::~EditorTabStrip() = default;

EditorTab *EditorTabStrip::tabFor(const QString &path) const
{
    // QHash::value returns nullptr for a path that has no tab.
    return m_tabs.value(path);
}

QList<EditorTab *> EditorTabStrip::tabs() const
{
    // The hash has no order of its own, so the order always comes from the session's list of open
    // tabs.
    return tabsInOrder(m_tabs, m_session.openTabs());
}

void EditorTabStrip::sync()
{
    syncTabs(
        m_tabs, m_session.openTabs(), [this](const QString &path) { return makeTab(path); },
        nullptr);
    // Selection is refreshed after every sync, so newly made tabs are marked correctly as well.
    refreshSelection();
}

void EditorTabStrip::refreshTitles()
{
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
        it.value()->setTitle(m_session.tabTitle(it.key()));
}

void EditorTabStrip::refreshSelection()
{
    // When no tab is active, the empty optional matches no key and every tab is deselected.
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
        it.value()->setSelected(m_session.activeTab() == it.key());
}

EditorTab *EditorTabStrip::makeTab(const QString &path)
{
    auto *tab = new EditorTab(
        path, FileTypeStyle::forPath(path, ProjectTree::isDeliverableFolder(path)), tabRow());
    tab->setTitle(m_session.tabTitle(path));
    // The dirty flag is seeded from the session's current set, because dirtyPathChanged reports
    // only later changes.
    tab->setDirty(m_session.files().dirtyPaths().contains(path));
    connect(tab, &EditorTab::clicked, this, [this, path] { m_session.setActiveTab(path); });
    connect(tab, &EditorTab::closeRequested, this, [this, path] { m_session.close(path); });
    connect(tab, &EditorTab::menuRequested, this,
            [this, path](const QPoint &at) { popUpMenu(contextMenuFor(path), at); });

    // All tabs share m_draggingTab, so the strip knows which path is being dragged; a drop asks
    // the session to move the dragged path to the target's place.
    connectTabReordering(this, tab, path, m_draggingTab,
                         [this](const QString &dragged, const QString &target) {
                             m_session.moveTab(dragged, target);
                         });
    return tab;
}

QMenu *EditorTabStrip::contextMenuFor(const QString &path)
{
    auto *menu = new QMenu(this);
    menu->setObjectName(u"editor-tab-menu"_s);
    menu->addAction(tr("Close"), this, [this, path] { m_session.close(path); });
    QAction *others =
        menu->addAction(tr("Close Others"), this, [this, path] { m_session.closeOtherTabs(path); });
    // Whether Close Others is enabled depends only on how many tabs are open.
    others->setEnabled(EditorPaneRules::closeOthersEnabled(m_session.openTabs().size()));
    menu->addAction(tr("Close All"), this, [this] { m_session.closeAllTabs(); });
    menu->addSeparator();
    menu->addAction(tr("Show in File Manager"), this,
                    [this, path] { m_session.revealInFinder(path); });
    return menu;
}

void EditorTabStrip::scrollToActive()
{
    // With no active tab there is nothing to scroll to.
    if (m_session.activeTab())
        scrollToTab(tabFor(*m_session.activeTab()));
}
