#include "ui/editor/EditorTabStrip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QTimer>

#include "core/editor/EditorPaneRules.h"
#include "core/editor/FileTypeStyle.h"
#include "core/project/ProjectTree.h"
#include "core/session/ProjectSession.h"
#include "ui/editor/EditorTab.h"
#include "ui/widgets/AccessibleRole.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int TabHeight = 28;
constexpr int VerticalInset = 5;

} // namespace

EditorTabStrip::EditorTabStrip(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
{
    setObjectName(u"editor-tabs"_s);
    AccessibleRole::set(this, QAccessible::PageTabList);
    setAccessibleName(tr("Open files"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_scroll);

    m_rowLayout->setContentsMargins(8, VerticalInset, 8, VerticalInset);
    m_rowLayout->setSpacing(4);
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    setFixedHeight(TabHeight + 2 * VerticalInset);

    connect(&session, &ProjectSession::tabsChanged, this, [this] {
        sync();
        scrollToActive();
    });
    connect(&session.files(), &ProjectFiles::dirtyPathChanged, this,
            [this](const QString &path, bool dirty) {
                if (EditorTab *tab = tabFor(path))
                    tab->setDirty(dirty);
            });
    // A manifest edit can rename a deliverable's cut tab.
    connect(&session, &ProjectSession::sectionsChanged, this, &EditorTabStrip::refreshTitles);
    sync();
}

EditorTabStrip::~EditorTabStrip() = default;

EditorTab *EditorTabStrip::tabFor(const QString &path) const
{
    return m_tabs.value(path);
}

QList<EditorTab *> EditorTabStrip::tabs() const
{
    QList<EditorTab *> ordered;
    for (const QString &path : m_session.openTabs()) {
        if (EditorTab *tab = tabFor(path))
            ordered.append(tab);
    }
    return ordered;
}

void EditorTabStrip::sync()
{
    const QStringList &paths = m_session.openTabs();
    for (const QString &path : paths) {
        if (!m_tabs.contains(path))
            m_tabs.insert(path, makeTab(path));
    }
    for (auto it = m_tabs.begin(); it != m_tabs.end();) {
        if (paths.contains(it.key())) {
            ++it;
            continue;
        }
        // A closed tab may be the source of the drag in progress: delete it once that is over.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_tabs.erase(it);
    }
    for (int i = 0; i < paths.size(); ++i) {
        EditorTab *tab = m_tabs.value(paths[i]);
        m_rowLayout->removeWidget(tab);
        m_rowLayout->insertWidget(i, tab);
    }
    QWidget *previous = nullptr;
    for (EditorTab *tab : tabs()) {
        if (previous)
            setTabOrder(previous, tab);
        previous = tab;
    }
    refreshSelection();
}

void EditorTabStrip::refreshTitles()
{
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
        it.value()->setTitle(m_session.tabTitle(it.key()));
}

void EditorTabStrip::refreshSelection()
{
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it)
        it.value()->setSelected(m_session.activeTab() == it.key());
}

EditorTab *EditorTabStrip::makeTab(const QString &path)
{
    auto *tab = new EditorTab(
        path, FileTypeStyle::forPath(path, ProjectTree::isDeliverableFolder(path)), m_row);
    tab->setTitle(m_session.tabTitle(path));
    tab->setDirty(m_session.files().dirtyPaths().contains(path));
    connect(tab, &EditorTab::selectRequested, this, [this, path] { m_session.setActiveTab(path); });
    connect(tab, &EditorTab::closeRequested, this, [this, path] { m_session.close(path); });
    connect(tab, &EditorTab::menuRequested, this, [this, path](const QPoint &at) {
        QMenu *menu = contextMenuFor(path);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });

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
    others->setEnabled(EditorPaneRules::closeOthersEnabled(m_session.openTabs().size()));
    menu->addAction(tr("Close All"), this, [this] { m_session.closeAllTabs(); });
    menu->addSeparator();
    menu->addAction(tr("Show in File Manager"), this,
                    [this, path] { m_session.revealInFinder(path); });
    return menu;
}

void EditorTabStrip::scrollToActive()
{
    if (!m_session.activeTab())
        return;
    EditorTab *tab = tabFor(*m_session.activeTab());
    if (!tab)
        return;
    // The layout places a new tab on the next pass; scroll once it has its geometry.
    QTimer::singleShot(0, tab, [this, tab] { m_scroll->ensureWidgetVisible(tab, 8, 0); });
}
