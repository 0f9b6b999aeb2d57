/*
 * Keeps the agent pane's header tabs in step with the session's conversation list. sync creates
 * and removes tabs through the base syncTabs whenever conversations change. refresh recomputes
 * each tab's active and busy flags from the pane state. Tab signals are turned into session calls:
 * select, close, move, rename and regenerate. The strip tracks at most one tab being renamed in
 * m_renamingTabId, so starting a rename on one tab first closes any other tab's rename field.
 */
#include "ui/agent/ConversationTabStrip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>

#include "core/agent/AgentConversation.h"
#include "core/session/ProjectSession.h"
#include "ui/agent/ConversationTab.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/SymbolButton.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int RowInset = 0;
constexpr int TabSpacing = 3;

} // namespace

ConversationTabStrip::ConversationTabStrip(ProjectSession &session, QWidget *parent)
    : TabStrip(RowInset, TabSpacing, parent)
    , m_session(session)
    , m_newTab(new SymbolButton(Symbol::Plus, 11, 1.8, 22,
                                tr("New agent — a fresh context; other tabs keep their history"),
                                this))
{
    setObjectName(u"agent-tabs"_s);
    AccessibleRole::set(this, QAccessible::PageTabList);
    setAccessibleName(tr("Chats"));
    stripLayout()->setContentsMargins(8, 0, 8, 0);
    stripLayout()->setSpacing(4);
    stripLayout()->addWidget(m_newTab);

    // As tall as one row of tabs: the strip never grows into the transcript's room.
    scrollArea()->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A throwaway tab with a null id is built only to measure a tab's height for the fixed row
    // height.
    scrollArea()->setFixedHeight(rowHeight(ConversationTab(QUuid()).sizeHint().height()));

    m_newTab->setObjectName(u"agent-new-tab"_s);
    // The strip only asks the session for a conversation. The new tab appears later, when the
    // session emits conversationsChanged and sync runs.
    connect(m_newTab, &SymbolButton::clicked, this, [this] { m_session.newConversation(); });

    connect(&session.agentPane(), &AgentPaneState::conversationsChanged, this,
            &ConversationTabStrip::sync);
    connect(&session.agentPane(), &AgentPaneState::activeConversationIdChanged, this, [this] {
        refresh();
        // refresh runs first so the newly active tab is marked before the strip scrolls it into
        // view.
        scrollToTab(tabFor(m_session.agentPane().activeConversationId()));
    });
    connect(&session.agentPane(), &AgentPaneState::agentBusyChanged, this,
            &ConversationTabStrip::refresh);
    connect(&session.agentPane(), &AgentPaneState::busyConversationIdChanged, this,
            &ConversationTabStrip::refresh);
    sync();
}

ConversationTabStrip::~ConversationTabStrip() = default;

ConversationTab *ConversationTabStrip::tabFor(const QUuid &conversationId) const
{
    return m_tabs.value(conversationId);
}

QList<ConversationTab *> ConversationTabStrip::tabs() const
{
    return tabsInOrder(m_tabs, conversationIds());
}

QList<QUuid> ConversationTabStrip::conversationIds() const
{
    QList<QUuid> ids;
    // The ids are listed in the session's conversation order, which tabs() and syncTabs rely on
    // for the tab order.
    for (const AgentConversation *conversation : m_session.agentPane().conversations())
        ids.append(conversation->id());
    return ids;
}

AgentConversation *ConversationTabStrip::conversation(const QUuid &id) const
{
    for (AgentConversation *candidate : m_session.agentPane().conversations()) {
        if (candidate->id() == id)
            return candidate;
    }
    return nullptr;
}

void ConversationTabStrip::sync()
{
    syncTabs(
        m_tabs, conversationIds(), [this](const QUuid &id) { return makeTab(conversation(id)); },
        m_newTab);
    // A rename whose tab was just removed is forgotten, so a later cancelRename does not look up a
    // tab that no longer exists.
    if (m_renamingTabId && !m_tabs.contains(*m_renamingTabId))
        m_renamingTabId.reset();
    refresh();
}

void ConversationTabStrip::refresh()
{
    // Every tab is recomputed on each change, not just the ones that changed. setActive and
    // setBusy ignore values that have not changed.
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        it.value()->setActive(it.key() == m_session.agentPane().activeConversationId());
        it.value()->setBusy(isBusy(it.key()));
    }
}

ConversationTab *ConversationTabStrip::makeTab(AgentConversation *conversation)
{
    const QUuid id = conversation->id();
    auto *tab = new ConversationTab(id, tabRow());
    tab->setTitle(conversation->title());
    // The tab is the context object, so this title connection goes away when the tab is destroyed,
    // even if the conversation lives on.
    connect(conversation, &AgentConversation::titleChanged, tab,
            [tab, conversation] { tab->setTitle(conversation->title()); });
    connect(tab, &ConversationTab::clicked, this,
            [this, id] { m_session.agentPane().setActiveConversationId(id); });
    connect(tab, &ConversationTab::doubleClicked, this, [this, id] { beginRename(id); });
    connect(tab, &ConversationTab::closeClicked, this,
            [this, id] { m_session.closeConversation(id); });
    connect(tab, &ConversationTab::menuRequested, this,
            [this, id](const QPoint &at) { popUpMenu(contextMenuFor(id), at); });
    connect(tab, &ConversationTab::renameCommitted, this,
            [this, id](const QString &draft) { commitRename(id, draft); });
    connect(tab, &ConversationTab::renameCancelled, this, &ConversationTabStrip::cancelRename);

    // Drag-and-drop reordering records the dragged id in m_draggingTabId and asks the session to
    // move the dragged conversation relative to the target.
    connectTabReordering(this, tab, id, m_draggingTabId,
                         [this](const QUuid &dragged, const QUuid &target) {
                             m_session.moveConversation(dragged, target);
                         });
    return tab;
}

QMenu *ConversationTabStrip::contextMenuFor(const QUuid &id)
{
    const AgentConversation *chat = conversation(id);
    const bool busy = isBusy(id);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"agent-tab-menu"_s);
    menu->addAction(tr("Rename…"), this, [this, id] { beginRename(id); });
    QAction *regenerate =
        menu->addAction(tr("Regenerate"), this, [this, id] { m_session.regenerateTitle(id); });
    // Regenerate needs an idle conversation that still exists and already has a user message to
    // title from.
    regenerate->setEnabled(!busy && chat && chat->hasUserMessages());
    menu->addSeparator();
    QAction *close =
        menu->addAction(tr("Close"), this, [this, id] { m_session.closeConversation(id); });
    // Closing a busy conversation from its menu is disabled. Close All has no such check and stays
    // enabled.
    close->setEnabled(!busy);
    QAction *others = menu->addAction(tr("Close Others"), this,
                                      [this, id] { m_session.closeOtherConversations(id); });
    // Close Others is enabled only when at least one other conversation exists, i.e. two or more
    // in total.
    others->setEnabled(m_session.agentPane().conversations().size() >= 2);
    menu->addAction(tr("Close All"), this, [this] { m_session.closeAllConversations(); });
    return menu;
}

void ConversationTabStrip::beginRename(const QUuid &id)
{
    ConversationTab *tab = tabFor(id);
    if (!tab)
        return;
    // Only one rename field may be open at a time. Another tab's field is closed before this one
    // opens.
    if (m_renamingTabId && *m_renamingTabId != id) {
        if (ConversationTab *other = tabFor(*m_renamingTabId))
            other->endRename();
    }
    QString draft = tab->title();
    // The draft prefers the conversation's custom title, falling back to the title currently shown
    // on the tab.
    if (const AgentConversation *chat = conversation(id); chat && chat->customTitle())
        draft = *chat->customTitle();
    m_renamingTabId = id;
    tab->beginRename(draft);
}

void ConversationTabStrip::commitRename(const QUuid &id, const QString &draft)
{
    m_session.renameConversation(id, draft);
    // After the session has the new name, the same path as Escape closes the field and clears the
    // renaming id.
    cancelRename();
}

void ConversationTabStrip::cancelRename()
{
    if (!m_renamingTabId)
        return;
    // The id is cleared before endRename runs, so the strip no longer counts the tab as renaming
    // once its field closes.
    if (ConversationTab *tab = tabFor(*std::exchange(m_renamingTabId, std::nullopt)))
        tab->endRename();
}

bool ConversationTabStrip::isBusy(const QUuid &id) const
{
    // A tab is busy only while the pane reports an agent turn running and that turn belongs to
    // this conversation.
    return m_session.agentPane().agentBusy() && m_session.agentPane().busyConversationId() == id;
}
