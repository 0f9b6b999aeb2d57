#include "ui/agent/ConversationTabStrip.h"

#include <QHBoxLayout>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include "core/agent/AgentConversation.h"
#include "core/session/ProjectSession.h"
#include "ui/agent/ConversationTab.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/SymbolButton.h"

using namespace Qt::StringLiterals;

ConversationTabStrip::ConversationTabStrip(ProjectSession &session, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_scroll(new QScrollArea(this))
    , m_row(new QWidget)
    , m_rowLayout(new QHBoxLayout(m_row))
    , m_newTab(new SymbolButton(Symbol::Plus, 11, 1.8, 22,
                                tr("New agent — a fresh context; other tabs keep their history"),
                                this))
{
    setObjectName(u"agent-tabs"_s);
    AccessibleRole::set(this, QAccessible::PageTabList);
    setAccessibleName(tr("Chats"));
    auto *header = new QHBoxLayout(this);
    header->setContentsMargins(8, 0, 8, 0);
    header->setSpacing(4);
    header->addWidget(m_scroll, 1);
    header->addWidget(m_newTab);

    m_rowLayout->setContentsMargins(0, 5, 0, 5);
    m_rowLayout->setSpacing(3);
    m_rowLayout->addStretch(1);
    m_scroll->setWidget(m_row);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_row->setAutoFillBackground(false);
    // As tall as one row of tabs: the strip never grows into the transcript's room.
    m_scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_scroll->setFixedHeight(m_rowLayout->contentsMargins().top() +
                             m_rowLayout->contentsMargins().bottom() +
                             ConversationTab(QUuid()).sizeHint().height());

    m_newTab->setObjectName(u"agent-new-tab"_s);
    connect(m_newTab, &SymbolButton::clicked, this, [this] { m_session.newConversation(); });

    connect(&session.agentPane(), &AgentPaneState::conversationsChanged, this,
            &ConversationTabStrip::sync);
    connect(&session.agentPane(), &AgentPaneState::activeConversationIdChanged, this, [this] {
        refresh();
        scrollToActive();
    });
    connect(&session.agentPane(), &AgentPaneState::busyChanged, this,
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
    QList<ConversationTab *> ordered;
    for (const AgentConversation *conversation : m_session.agentPane().conversations()) {
        if (ConversationTab *tab = tabFor(conversation->id()))
            ordered.append(tab);
    }
    return ordered;
}

void ConversationTabStrip::sync()
{
    const QList<AgentConversation *> &conversations = m_session.agentPane().conversations();
    QSet<QUuid> open;
    for (AgentConversation *conversation : conversations) {
        open.insert(conversation->id());
        if (!m_tabs.contains(conversation->id()))
            m_tabs.insert(conversation->id(), makeTab(conversation));
    }
    for (auto it = m_tabs.begin(); it != m_tabs.end();) {
        if (open.contains(it.key())) {
            ++it;
            continue;
        }
        if (m_renamingTabId == it.key())
            m_renamingTabId.reset();
        // A closed tab may be the source of the drag in progress: delete it once that is over.
        it.value()->hide();
        it.value()->deleteLater();
        it = m_tabs.erase(it);
    }
    // Put the tabs in the session's order, before the trailing stretch.
    for (int i = 0; i < conversations.size(); ++i) {
        ConversationTab *tab = m_tabs.value(conversations[i]->id());
        m_rowLayout->removeWidget(tab);
        m_rowLayout->insertWidget(i, tab);
    }
    QWidget *previous = m_newTab;
    for (ConversationTab *tab : tabs()) {
        setTabOrder(previous, tab);
        previous = tab;
    }
    refresh();
}

void ConversationTabStrip::refresh()
{
    for (auto it = m_tabs.cbegin(); it != m_tabs.cend(); ++it) {
        it.value()->setActive(it.key() == m_session.agentPane().activeConversationId());
        it.value()->setBusy(isBusy(it.key()));
    }
}

ConversationTab *ConversationTabStrip::makeTab(AgentConversation *conversation)
{
    const QUuid id = conversation->id();
    auto *tab = new ConversationTab(id, m_row);
    tab->setTitle(conversation->title());
    connect(conversation, &AgentConversation::titleChanged, tab,
            [tab, conversation] { tab->setTitle(conversation->title()); });
    connect(tab, &ConversationTab::clicked, this,
            [this, id] { m_session.agentPane().setActiveConversationId(id); });
    connect(tab, &ConversationTab::doubleClicked, this, [this, id] { beginRename(id); });
    connect(tab, &ConversationTab::closeClicked, this,
            [this, id] { m_session.closeConversation(id); });
    connect(tab, &ConversationTab::menuRequested, this, [this, id](const QPoint &at) {
        QMenu *menu = contextMenuFor(id);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    connect(tab, &ConversationTab::renameCommitted, this,
            [this, id](const QString &draft) { commitRename(id, draft); });
    connect(tab, &ConversationTab::renameCancelled, this, &ConversationTabStrip::cancelRename);

    connectTabReordering(this, tab, id, m_draggingTabId,
                         [this](const QUuid &dragged, const QUuid &target) {
                             m_session.moveConversation(dragged, target);
                         });
    return tab;
}

QMenu *ConversationTabStrip::contextMenuFor(const QUuid &id)
{
    AgentConversation *conversation = nullptr;
    for (AgentConversation *candidate : m_session.agentPane().conversations()) {
        if (candidate->id() == id)
            conversation = candidate;
    }
    const bool busy = isBusy(id);
    auto *menu = new QMenu(this);
    menu->setObjectName(u"agent-tab-menu"_s);
    menu->addAction(tr("Rename…"), this, [this, id] { beginRename(id); });
    QAction *regenerate =
        menu->addAction(tr("Regenerate"), this, [this, id] { m_session.regenerateTitle(id); });
    regenerate->setEnabled(!busy && conversation && conversation->hasUserMessages());
    menu->addSeparator();
    QAction *close =
        menu->addAction(tr("Close"), this, [this, id] { m_session.closeConversation(id); });
    close->setEnabled(!busy);
    QAction *others = menu->addAction(tr("Close Others"), this,
                                      [this, id] { m_session.closeOtherConversations(id); });
    others->setEnabled(m_session.agentPane().conversations().size() >= 2);
    menu->addAction(tr("Close All"), this, [this] { m_session.closeAllConversations(); });
    return menu;
}

void ConversationTabStrip::beginRename(const QUuid &id)
{
    ConversationTab *tab = tabFor(id);
    if (!tab)
        return;
    if (m_renamingTabId && *m_renamingTabId != id) {
        if (ConversationTab *other = tabFor(*m_renamingTabId))
            other->endRename();
    }
    QString draft = tab->title();
    for (const AgentConversation *conversation : m_session.agentPane().conversations()) {
        if (conversation->id() == id && conversation->customTitle())
            draft = *conversation->customTitle();
    }
    m_renamingTabId = id;
    tab->beginRename(draft);
}

void ConversationTabStrip::commitRename(const QUuid &id, const QString &draft)
{
    m_session.renameConversation(id, draft);
    cancelRename();
}

void ConversationTabStrip::cancelRename()
{
    if (!m_renamingTabId)
        return;
    if (ConversationTab *tab = tabFor(*std::exchange(m_renamingTabId, std::nullopt)))
        tab->endRename();
}

void ConversationTabStrip::scrollToActive()
{
    ConversationTab *tab = tabFor(m_session.agentPane().activeConversationId());
    if (!tab)
        return;
    // The layout places a new tab on the next pass; scroll once it has its geometry.
    QTimer::singleShot(0, tab, [this, tab] { m_scroll->ensureWidgetVisible(tab, 8, 0); });
}

bool ConversationTabStrip::isBusy(const QUuid &id) const
{
    return m_session.agentPane().isBusy() && m_session.agentPane().busyConversationId() == id;
}
