#include "core/session/ProjectSession.h"

#include <utility>

#include <QSignalBlocker>

#include "core/agent/AgentConversation.h"
#include "core/git/GitThreadCheck.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/DeliverableLifecycle.h"
#include "core/session/MergeConflicts.h"
#include "core/session/RecoveryJournal.h"
#include "core/session/TurnCheckpoints.h"

namespace {

// The observable setter of the house style: equal values change nothing and notify nobody.
template<typename T, typename Signal>
bool assign(ProjectSession *session, T &field, const T &value, Signal changed)
{
    if (field == value)
        return false;
    field = value;
    emit(session->*changed)();
    return true;
}

QHash<QString, QString> loadedContentsOf(const FileIndex &files)
{
    QHash<QString, QString> contents;
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        if (!it->isGroup())
            contents.insert(it.key(), it->contents);
    }
    return contents;
}

} // namespace

ProjectSession::ProjectSession(QString title, QString slug, QString org, ProjectType type,
                               QList<SidebarSection> sections, QStringList openTabs,
                               AgentMode agentMode, QObject *parent)
    : ProjectSession(std::move(title), std::move(slug), std::move(org), type, sections,
                     ProjectTree::index(sections), {}, std::move(openTabs), agentMode, parent)
{
}

ProjectSession::ProjectSession(QString title, QString slug, QString org, ProjectType type,
                               QList<SidebarSection> sections, FileIndex files,
                               QHash<QString, QString> loadedContents, QStringList openTabs,
                               AgentMode agentMode, QObject *parent)
    : QObject(parent)
    , m_title(std::move(title))
    , m_slug(std::move(slug))
    , m_org(std::move(org))
    , m_type(type)
    , m_sections(std::move(sections))
    , m_openTabs(std::move(openTabs))
    , m_files(new ProjectFiles(
          files, loadedContents.isEmpty() ? loadedContentsOf(files) : std::move(loadedContents),
          this))
    , m_agentPane(new AgentPaneState(agentMode, this))
    , m_saver(new SessionSaver(*this, *m_files))
    , m_lifecycle(std::make_unique<DeliverableLifecycle>(*this, *m_files))
{
    // A window's session is on the UI thread, where git must never run from now on.
    GitThreadCheck::enable();
    m_openTabs.removeDuplicates();
    if (!m_openTabs.isEmpty())
        m_activeTab = m_openTabs.first();
    startConversations();
    persistAgentPaneChanges();
    chatStore().restoreAgentPrefs();
    m_journal = new RecoveryJournal(*this, *m_files);
}

// The window is going away: the chats and every unsaved edit reach the disk first. The chats
// are written whether or not a debounced write is waiting, since a turn's title and usage
// schedule none; unchanged chats cost no write. Views may already be half torn down, so nobody
// is told.
ProjectSession::~ProjectSession()
{
    const QSignalBlocker quiet(this);
    try {
        if (m_chatStore)
            persistChatNow();
        autosaveToDisk();
    } catch (...) {
        // Nothing may escape a destructor; what could not be written stays where it was.
    }
    // The journal finishes its writes; what the autosave wrote has no entry left.
    delete std::exchange(m_journal, nullptr);
    // The turn stops its transfer and the store its timer while the state they read is whole.
    delete std::exchange(m_agentTurn, nullptr);
    delete std::exchange(m_checkpoints, nullptr);
    delete std::exchange(m_conflicts, nullptr);
    delete std::exchange(m_chatStore, nullptr);
}

void ProjectSession::setTitle(const QString &title)
{
    assign(this, m_title, title, &ProjectSession::titleChanged);
}

void ProjectSession::setSlug(const QString &slug)
{
    if (assign(this, m_slug, slug, &ProjectSession::slugChanged))
        emit windowSubtitleChanged();
}

void ProjectSession::setOrg(const QString &org)
{
    if (assign(this, m_org, org, &ProjectSession::orgChanged))
        emit windowSubtitleChanged();
}

void ProjectSession::setType(ProjectType type)
{
    assign(this, m_type, type, &ProjectSession::typeChanged);
}

void ProjectSession::setSections(const QList<SidebarSection> &sections)
{
    assign(this, m_sections, sections, &ProjectSession::sectionsChanged);
}

void ProjectSession::setOpenTabs(const QStringList &openTabs)
{
    if (assign(this, m_openTabs, openTabs, &ProjectSession::openTabsChanged))
        tabsEdited();
}

void ProjectSession::setActiveTab(const std::optional<QString> &activeTab)
{
    if (assign(this, m_activeTab, activeTab, &ProjectSession::activeTabChanged))
        tabsEdited();
}

void ProjectSession::editTabs(const std::function<void()> &edit)
{
    ++m_tabEditDepth;
    edit();
    --m_tabEditDepth;
    if (m_tabEditDepth == 0 && std::exchange(m_tabsEdited, false))
        emit tabsChanged();
}

void ProjectSession::tabsEdited()
{
    if (m_tabEditDepth > 0)
        m_tabsEdited = true;
    else
        emit tabsChanged();
}

void ProjectSession::setLocalURL(const std::optional<QString> &localURL)
{
    m_files->setCloneRoot(localURL);
    assign(this, m_localURL, localURL, &ProjectSession::localURLChanged);
}

QString ProjectSession::windowSubtitle() const
{
    return m_org % u'/' % m_slug;
}

void ProjectSession::startConversations()
{
    auto *conversation = new AgentConversation(this);
    chatStore().attach(*conversation);
    m_agentPane->setConversations({conversation});
    m_agentPane->setActiveConversationId(conversation->id());
}

void ProjectSession::persistAgentPaneChanges()
{
    const AgentPaneState *pane = m_agentPane;
    // The preferences and the chats file follow the state, whoever changed it.
    const auto persistPrefs = [this] { chatStore().persistAgentPrefs(); };
    connect(pane, &AgentPaneState::agentModeChanged, this, persistPrefs);
    connect(pane, &AgentPaneState::agentAutoChanged, this, persistPrefs);
    connect(pane, &AgentPaneState::agentModelIdChanged, this, persistPrefs);
    connect(pane, &AgentPaneState::activeConversationIdChanged, this,
            &ProjectSession::scheduleChatPersist);
}

void ProjectSession::appendAssistantMessage(const QString &text)
{
    if (AgentConversation *conversation = m_agentPane->activeConversation())
        conversation->appendMessage(AgentMessage::assistant(text));
}
