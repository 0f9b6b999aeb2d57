#include "core/session/ProjectSession.h"

#include <utility>

#include <QSignalBlocker>

#include "core/agent/AgentConversation.h"
#include "core/git/GitThreadCheck.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/DeliverableLifecycle.h"
#include "core/session/RecoveryJournal.h"
#include "core/session/SessionSaver.h"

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
    m_loadedContents = loadedContentsOf(m_files);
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
    , m_files(std::move(files))
    , m_openTabs(std::move(openTabs))
    , m_agentPane(new AgentPaneState(agentMode, this))
    , m_loadedContents(std::move(loadedContents))
    , m_saver(std::make_unique<SessionSaver>(*this))
    , m_lifecycle(std::make_unique<DeliverableLifecycle>(*this))
{
    // A window's session is on the UI thread, where git must never run from now on.
    GitThreadCheck::enable();
    m_openTabs.removeDuplicates();
    if (!m_openTabs.isEmpty())
        m_activeTab = m_openTabs.first();
    startConversations();
    followAgentPane();
    restoreAgentPrefs();
    m_journal = new RecoveryJournal(*this);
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

void ProjectSession::setFiles(const FileIndex &files)
{
    if (m_files == files)
        return;
    const FileIndex previous = std::exchange(m_files, files);
    for (auto it = previous.cbegin(); it != previous.cend(); ++it) {
        const auto now = m_files.constFind(it.key());
        if (now == m_files.cend())
            emit fileRemoved(it.key());
        else if (now->contents != it->contents)
            emit fileContentsChanged(it.key());
    }
    for (auto it = m_files.cbegin(); it != m_files.cend(); ++it) {
        if (!previous.contains(it.key()))
            emit fileAdded(it.key());
    }
    emit filesChanged();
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

void ProjectSession::setDirtyPaths(const QSet<QString> &paths)
{
    if (m_dirtyPaths == paths)
        return;
    const QSet<QString> previous = std::exchange(m_dirtyPaths, paths);
    emit dirtyPathsChanged();
    for (const QString &path : previous) {
        if (!m_dirtyPaths.contains(path))
            emit dirtyPathChanged(path, false);
    }
    for (const QString &path : m_dirtyPaths) {
        if (!previous.contains(path))
            emit dirtyPathChanged(path, true);
    }
}

void ProjectSession::insertDirtyPath(const QString &path)
{
    if (m_dirtyPaths.contains(path))
        return;
    m_dirtyPaths.insert(path);
    emit dirtyPathsChanged();
    emit dirtyPathChanged(path, true);
}

void ProjectSession::removeDirtyPath(const QString &path)
{
    if (!m_dirtyPaths.remove(path))
        return;
    emit dirtyPathsChanged();
    emit dirtyPathChanged(path, false);
}

void ProjectSession::removeDirtyPaths(const QSet<QString> &paths)
{
    QStringList removed;
    for (const QString &path : paths) {
        if (m_dirtyPaths.remove(path))
            removed.append(path);
    }
    if (removed.isEmpty())
        return;
    emit dirtyPathsChanged();
    for (const QString &path : std::as_const(removed))
        emit dirtyPathChanged(path, false);
}

void ProjectSession::setIsSaving(bool saving)
{
    assign(this, m_isSaving, saving, &ProjectSession::isSavingChanged);
}

void ProjectSession::setLocalURL(const std::optional<QString> &localURL)
{
    assign(this, m_localURL, localURL, &ProjectSession::localURLChanged);
}

void ProjectSession::setBaselineEpoch(int epoch)
{
    assign(this, m_baselineEpoch, epoch, &ProjectSession::baselineEpochChanged);
}

QString ProjectSession::windowSubtitle() const
{
    return m_org % u'/' % m_slug;
}

QDateTime ProjectSession::lastChatPersist() const
{
    return m_chatStore ? m_chatStore->lastWrite() : ChatStore::NeverWritten;
}

void ProjectSession::setBaseline(const QString &path, const std::optional<QString> &text)
{
    const auto cached = m_baselines.constFind(path);
    if (cached != m_baselines.cend() && *cached == text)
        return;
    m_baselines.insert(path, text);
    emit baselineChanged(path);
}

void ProjectSession::removeBaseline(const QString &path)
{
    if (m_baselines.remove(path))
        emit baselineChanged(path);
}

void ProjectSession::resetBaselines()
{
    m_baselines.clear();
    ++m_baselineEpoch;
    emit baselineEpochChanged();
}

void ProjectSession::startConversations()
{
    auto *conversation = new AgentConversation(this);
    chatStore().attach(*conversation);
    m_agentPane->setConversations({conversation});
    m_agentPane->setActiveConversationId(conversation->id());
}

void ProjectSession::followAgentPane()
{
    const AgentPaneState *pane = m_agentPane;
    connect(pane, &AgentPaneState::modeChanged, this, &ProjectSession::agentModeChanged);
    connect(pane, &AgentPaneState::automaticChanged, this, &ProjectSession::agentAutoChanged);
    connect(pane, &AgentPaneState::modelIdChanged, this, &ProjectSession::agentModelIdChanged);
    connect(pane, &AgentPaneState::conversationsChanged, this,
            &ProjectSession::conversationsChanged);
    connect(pane, &AgentPaneState::activeConversationIdChanged, this,
            &ProjectSession::activeConversationIdChanged);
    connect(pane, &AgentPaneState::visibleChanged, this, &ProjectSession::agentVisibleChanged);
    connect(pane, &AgentPaneState::busyChanged, this, &ProjectSession::agentBusyChanged);
    connect(pane, &AgentPaneState::busyConversationIdChanged, this,
            &ProjectSession::busyConversationIdChanged);
    connect(pane, &AgentPaneState::activityChanged, this, &ProjectSession::agentActivityChanged);
    connect(pane, &AgentPaneState::reasoningChanged, this, &ProjectSession::agentReasoningChanged);
    connect(pane, &AgentPaneState::reasoningAppended, this,
            &ProjectSession::agentReasoningAppended);
    connect(pane, &AgentPaneState::liveThinkingCollapsedChanged, this,
            &ProjectSession::liveThinkingCollapsedChanged);
    connect(pane, &AgentPaneState::expandedThoughtsChanged, this,
            &ProjectSession::expandedThoughtsChanged);

    // The preferences and the chats file follow the state, whoever changed it.
    connect(pane, &AgentPaneState::modeChanged, this, &ProjectSession::persistAgentPrefs);
    connect(pane, &AgentPaneState::automaticChanged, this, &ProjectSession::persistAgentPrefs);
    connect(pane, &AgentPaneState::modelIdChanged, this, &ProjectSession::persistAgentPrefs);
    connect(pane, &AgentPaneState::activeConversationIdChanged, this,
            &ProjectSession::scheduleChatPersist);
}

void ProjectSession::appendAssistantMessage(const QString &text)
{
    if (AgentConversation *conversation = activeConversation())
        conversation->appendMessage(AgentMessage::assistant(text));
}
