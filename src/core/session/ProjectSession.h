#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <qcoro/qcorotask.h>

#include "core/agent/AgentMode.h"
#include "core/agent/ContextSlice.h"
#include "core/agent/SkillCommand.h"
#include "core/base/GraphemeCountCache.h"
#include "core/project/ProjectTree.h"
#include "core/project/ProjectType.h"
#include "core/project/ShowManifest.h"
#include "core/project/SidebarSection.h"
#include "core/session/AgentPaneState.h"

class AgentConversation;
class AgentTurn;
class ChatStore;
class DeliverableLifecycle;
class RecoveryJournal;
class SessionSaver;
struct SaveResult;

// The state of one open project window: identity, sidebar sections, the file index with every
// file's current text, tabs, dirty paths and baselines; the agent pane's state is an object of
// its own (`agentPane()`) whose names the session forwards. Everything edits the
// file index in memory; the disk is read once by the loader and written only by saving.
//
// Invariants kept by the operations: `openTabs` holds each path once; `activeTab` is absent or
// one of `openTabs`; every tab is a plain file of `files` or a deliverable's cut tab.
// `dirtyPaths` may name paths that are no longer in `files`; saving skips them.
//
// Views bind to the fine-grained notices (`fileContentsChanged`, `fileAdded`, `fileRemoved`,
// `dirtyPathChanged`, `tabsChanged`, `baselineChanged`); the properties' own notices stay
// for whole-value readers. `filesChanged` tells of the index's structure only (a node added,
// removed or replaced by more than its text, or the index reloaded): typing tells no one but
// the views of that file.
//
// UI thread only. Larger concerns live in classes of their own that hold a reference to the
// session (saving, the deliverable lifecycle, the agent turn, chat persistence); the session
// owns one of each, destroys them before its own state, and keeps one-line forwarding members
// for what the views call, defined next to those classes. Their coroutines are static and hold
// the session through a guarded pointer, never the concern object.
class ProjectSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectSession)
    Q_MOC_INCLUDE("core/agent/AgentConversation.h")

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
    Q_PROPERTY(QString org READ org WRITE setOrg NOTIFY orgChanged)
    Q_PROPERTY(ProjectType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(
        QList<SidebarSection> sections READ sections WRITE setSections NOTIFY sectionsChanged)
    Q_PROPERTY(FileIndex files READ files WRITE setFiles NOTIFY filesChanged)
    Q_PROPERTY(QStringList openTabs READ openTabs WRITE setOpenTabs NOTIFY openTabsChanged)
    Q_PROPERTY(
        std::optional<QString> activeTab READ activeTab WRITE setActiveTab NOTIFY activeTabChanged)
    Q_PROPERTY(AgentMode agentMode READ agentMode WRITE setAgentMode NOTIFY agentModeChanged)
    Q_PROPERTY(bool agentAuto READ agentAuto WRITE setAgentAuto NOTIFY agentAutoChanged)
    Q_PROPERTY(
        QString agentModelId READ agentModelId WRITE setAgentModelId NOTIFY agentModelIdChanged)
    Q_PROPERTY(QList<AgentConversation *> conversations READ conversations WRITE setConversations
                   NOTIFY conversationsChanged)
    Q_PROPERTY(QUuid activeConversationId READ activeConversationId WRITE setActiveConversationId
                   NOTIFY activeConversationIdChanged)
    Q_PROPERTY(bool agentVisible READ agentVisible WRITE setAgentVisible NOTIFY agentVisibleChanged)
    Q_PROPERTY(bool agentBusy READ agentBusy WRITE setAgentBusy NOTIFY agentBusyChanged)
    Q_PROPERTY(std::optional<QUuid> busyConversationId READ busyConversationId WRITE
                   setBusyConversationId NOTIFY busyConversationIdChanged)
    Q_PROPERTY(std::optional<QString> agentActivity READ agentActivity WRITE setAgentActivity NOTIFY
                   agentActivityChanged)
    Q_PROPERTY(std::optional<QString> agentReasoning READ agentReasoning WRITE setAgentReasoning
                   NOTIFY agentReasoningChanged)
    Q_PROPERTY(bool liveThinkingCollapsed READ liveThinkingCollapsed WRITE setLiveThinkingCollapsed
                   NOTIFY liveThinkingCollapsedChanged)
    Q_PROPERTY(QSet<QString> expandedThoughts READ expandedThoughts WRITE setExpandedThoughts NOTIFY
                   expandedThoughtsChanged)
    Q_PROPERTY(
        QSet<QString> dirtyPaths READ dirtyPaths WRITE setDirtyPaths NOTIFY dirtyPathsChanged)
    Q_PROPERTY(bool isSaving READ isSaving NOTIFY isSavingChanged)
    Q_PROPERTY(
        std::optional<QString> localURL READ localURL WRITE setLocalURL NOTIFY localURLChanged)
    Q_PROPERTY(
        int baselineEpoch READ baselineEpoch WRITE setBaselineEpoch NOTIFY baselineEpochChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY titleChanged)
    Q_PROPERTY(QString windowSubtitle READ windowSubtitle NOTIFY windowSubtitleChanged)

public:
    // Path → baseline text; an absent text is a cached "no baseline" (a file new since HEAD).
    using BaselineCache = QHash<QString, std::optional<QString>>;

    static inline const QString DefaultAgentModelId = AgentPaneState::DefaultModelId;

    // `files` is the index of `sections`, `loadedContents` every non-group file's text, the
    // active tab the first of `openTabs`; there is no clone until the loader sets `localURL`.
    ProjectSession(QString title, QString slug, QString org, ProjectType type,
                   QList<SidebarSection> sections, QStringList openTabs,
                   AgentMode agentMode = AgentMode::Ask, QObject *parent = nullptr);
    // The same with the index and the texts as the loader made them from `sections` on its
    // thread (`files` is their index, `loadedContents` its non-group texts): a large project's
    // index takes tens of milliseconds to build again on the UI thread.
    ProjectSession(QString title, QString slug, QString org, ProjectType type,
                   QList<SidebarSection> sections, FileIndex files,
                   QHash<QString, QString> loadedContents, QStringList openTabs,
                   AgentMode agentMode = AgentMode::Ask, QObject *parent = nullptr);
    ~ProjectSession() override;

    // ---- Observed state --------------------------------------------------------------------

    const QString &title() const { return m_title; }
    const QString &slug() const { return m_slug; }
    const QString &org() const { return m_org; }
    ProjectType type() const { return m_type; }

    const QList<SidebarSection> &sections() const { return m_sections; }
    const FileIndex &files() const { return m_files; }
    const QStringList &openTabs() const { return m_openTabs; }
    void setOpenTabs(const QStringList &openTabs);
    const std::optional<QString> &activeTab() const { return m_activeTab; }
    void setActiveTab(const std::optional<QString> &activeTab);

    const QSet<QString> &dirtyPaths() const { return m_dirtyPaths; }
    // Set by the running save only.
    bool isSaving() const { return m_isSaving; }
    // The clone's root folder; absent only for a session without a clone.
    const std::optional<QString> &localURL() const { return m_localURL; }
    int baselineEpoch() const { return m_baselineEpoch; }

    QString windowTitle() const { return m_title; }
    // "<org>/<slug>"
    QString windowSubtitle() const;

    // ---- Agent pane (its state object holds the values; these forward for the views) -------

    AgentPaneState &agentPane() { return *m_agentPane; }
    const AgentPaneState &agentPane() const { return *m_agentPane; }

    AgentMode agentMode() const { return m_agentPane->mode(); }
    void setAgentMode(AgentMode mode) { m_agentPane->setMode(mode); }
    bool agentAuto() const { return m_agentPane->isAutomatic(); }
    void setAgentAuto(bool agentAuto) { m_agentPane->setAutomatic(agentAuto); }
    const QString &agentModelId() const { return m_agentPane->modelId(); }
    void setAgentModelId(const QString &modelId) { m_agentPane->setModelId(modelId); }

    // The tabs of the agent pane, in order; never empty.
    const QList<AgentConversation *> &conversations() const { return m_agentPane->conversations(); }
    const QUuid &activeConversationId() const { return m_agentPane->activeConversationId(); }
    void setActiveConversationId(const QUuid &id) { m_agentPane->setActiveConversationId(id); }
    // The conversation with `activeConversationId`, or the first one when none matches.
    AgentConversation *activeConversation() const { return m_agentPane->activeConversation(); }
    // Appends an assistant message with just this text to the active conversation: how a
    // failure of work the user started without a place of its own (a save) is shown.
    void appendAssistantMessage(const QString &text);

    bool agentVisible() const { return m_agentPane->isVisible(); }
    void setAgentVisible(bool visible) { m_agentPane->setVisible(visible); }
    bool agentBusy() const { return m_agentPane->isBusy(); }
    const std::optional<QUuid> &busyConversationId() const
    {
        return m_agentPane->busyConversationId();
    }
    const std::optional<QString> &agentActivity() const { return m_agentPane->activity(); }
    const std::optional<QString> &agentReasoning() const { return m_agentPane->reasoning(); }
    bool liveThinkingCollapsed() const { return m_agentPane->liveThinkingCollapsed(); }
    void setLiveThinkingCollapsed(bool collapsed)
    {
        m_agentPane->setLiveThinkingCollapsed(collapsed);
    }
    const QSet<QString> &expandedThoughts() const { return m_agentPane->expandedThoughts(); }
    void setExpandedThoughts(const QSet<QString> &keys) { m_agentPane->setExpandedThoughts(keys); }

    // When the chats were last written; far in the past until the first write.
    QDateTime lastChatPersist() const;

    // ---- Caches and handles (not observed) -------------------------------------------------

    const BaselineCache &baselines() const { return m_baselines; }
    // Forgets every baseline and increases `baselineEpoch` by one, so every gutter re-reads:
    // told once by `baselineEpochChanged`, not per path.
    void resetBaselines();
    // Every non-group file's text as loaded: the baselines of a session without a clone.
    const QHash<QString, QString> &loadedContents() const { return m_loadedContents; }

    // ---- Reading ---------------------------------------------------------------------------

    // A deliverable's folder path whose tab is the cut: no node, a group, or the childless node
    // of a manifest deliverable that has no files yet. Any other plain file is a text tab.
    bool isCutTab(const QString &path) const;
    // "S1E2: Pilot" for a deliverable's folder, else the last path component.
    QString tabTitle(const QString &path) const;
    // The path lies in a deliverable whose manifest entry (as edited in memory) is "shipped".
    bool isShipped(const QString &path) const;
    // The manifest text held in memory, parsed once per text; null when there is no manifest
    // or it does not parse (while it is being edited).
    std::shared_ptr<const ShowManifest> manifest() const;
    // The first entry with this slug in the manifest text held in memory.
    std::optional<ShowManifest::Entry> manifestEntry(const QString &slug) const;
    // The text the gutter compares against: the file at HEAD, or as loaded without a clone;
    // cached per path until the next reset. Reads git on the calling thread, so with a clone
    // it is for tests that allow that (GitThreadCheck); views use `requestBaseline`.
    std::optional<QString> baseline(const QString &path);
    // Starts reading `path`'s baseline off the UI thread unless it is cached or already being
    // read, and returns at once; `baselineChanged(path)` tells when the cache holds it.
    void requestBaseline(const QString &path);
    // The same read as a task to await; it ends when the cache holds the baseline, or when a
    // reset meanwhile made the read stale.
    QCoro::Task<void> loadBaseline(QString path);

    // ---- Tabs ------------------------------------------------------------------------------

    void open(const QString &path);
    // A plain file or cut tab opens; any other group opens every file below it.
    void openItem(const QString &path);
    void close(const QString &path);
    void closeOtherTabs(const QString &path);
    void closeAllTabs();
    // Drag and drop: `path` takes `target`'s place, so it lands after a target on its right
    // and before one on its left.
    void moveTab(const QString &path, const QString &target);

    // ---- Files -----------------------------------------------------------------------------

    // The editor's only way to change a file's text; shipped files and files too large to load
    // ignore it.
    void updateContents(const QString &path, const QString &contents);
    // Replaces a node's text and nothing else: no shipped check, no dirty mark, no sidebar.
    // Returns false when there is no node at `path`.
    bool setFileContents(const QString &path, const QString &contents);
    // Adds or replaces one node of the index (the sidebar is the caller's business).
    void insertFile(const ProjectFile &file);
    // Removes a file or folder from the index, the tabs, the dirty set and the sidebar, and
    // moves it to the Trash when there is a clone, with the unsaved edits of its files written
    // into it first, so the Trash holds the latest text. Throws ProjectError, changing nothing in
    // the session, for a path that does not stay inside the clone, an edit that cannot be
    // written or when the Trash refuses the item.
    void deleteItem(const QString &path);
    // Shows the item, or the nearest existing folder above it, in the file manager.
    void revealInFinder(const QString &path);

    // ---- Sidebar (keeps the sections in step without reading the disk) -------------------

    void insertIntoSidebar(const ProjectFile &file);
    void removeFromSidebar(const QString &path);
    // From the manifest text and the files in memory; false when the section stays as it was.
    bool rebuildDeliverablesSection();

    // ---- Agent preferences and chats (kept with the chat store) -----------------------------

    // Each project's agent mode, auto flag and model live in the user's settings.
    void restoreAgentPrefs();
    void persistAgentPrefs();
    // Writes the chats soon, coalescing bursts of changes.
    void scheduleChatPersist();
    // Replaces the conversations with the ones saved for this project, if any.
    void restoreChat();
    // Writes the chats now; after tabs were closed, writes them or deletes the file.
    void persistChatNow();
    void persistClosedConversations();
    // The project's chats file; absent without a clone.
    std::optional<QString> chatFileURL() const;
    ChatStore &chatStore();

    // ---- Agent turn and conversation tabs (ProjectSessionAgent.cpp) -------------------------

    void sendComposer();
    void stopAgent();
    void beginEditing(const QUuid &messageId);
    void cancelEditing();
    void regenerateTitle(const QUuid &conversationId);
    AgentTurn &agentTurn();
    // A new empty tab, appended and made active.
    AgentConversation *newConversation();
    // The running turn's conversation is never closed; the list is never left empty.
    void closeConversation(const QUuid &id);
    void closeOtherConversations(const QUuid &id);
    void closeAllConversations();
    // Drag and drop: `id` takes `target`'s place.
    void moveConversation(const QUuid &id, const QUuid &target);
    // Spaces and tabs are trimmed; an empty name clears the custom title.
    void renameConversation(const QUuid &id, const QString &name);

    // ---- Agent context, slash commands and transcript folds (ProjectSessionContext.cpp) ------

    QList<ContextSlice> contextBreakdown() const;
    qint64 contextTokensUsed() const;
    std::optional<qint64> contextWindowTokens() const;
    double contextUsage() const;
    // The grapheme counts of file texts the context estimate has counted, so an unchanged file
    // is not counted again on every refresh of the pane's figures.
    GraphemeCountCache &contextFileCounts() const { return m_contextFileCounts; }
    QList<SkillCommand> skillCommands() const;
    QList<SkillCommand> composerSlashSuggestions() const;
    void completeSlashCommand(const QString &name);
    // Unfolds or folds one finished reasoning block of a message.
    void toggleThought(const QUuid &messageId, int index);
    void toggleLiveThinking();

    // ---- Save and sync (ProjectSessionSave.cpp) --------------------------------------------

    // Starts a save unless one runs; a failure is shown in the agent chat.
    void save();
    // Throws ProjectError (a save already running, a file not written) or GitError.
    QCoro::Task<void> saveNow(std::optional<QString> message = std::nullopt);
    // Stages everything, commits and pushes "HEAD:refs/heads/main"; off the UI thread.
    static SaveResult commitAndPushAll(const QString &root, const std::optional<QString> &message);
    static QString saveMessage(const QSet<QString> &paths);
    // Writes the dirty files into the clone; reports nothing and changes no state.
    void autosaveToDisk();
    // Where every unsaved text is kept until it is saved, and what opening found there.
    RecoveryJournal &recoveryJournal() { return *m_journal; }

    // ---- Deliverable lifecycle (ProjectSessionDeliverables.cpp) -----------------------------

    void setDeliverableStatus(const QString &slug, const QString &status,
                              const std::optional<QString> &airDate);
    QCoro::Task<void> ship(QString deliverable, std::optional<QDateTime> airDate = std::nullopt);
    QCoro::Task<void> startRevision(QString deliverable);
    static QString nextShipTag(const QString &slug, const QString &root);
    static QString isoDay(const QDateTime &date);
    void pin(const QString &inputHash, const QString &cas);
    void unpin(const QString &inputHash);
    std::optional<QString> pinnedCas(const QString &inputHash) const;
    QHash<QString, QString> appearanceByRef() const;
    QHash<QString, QString> voiceByRef() const;
    QHash<QString, QString> locationByRef() const;

signals:
    void titleChanged();
    void slugChanged();
    void orgChanged();
    void typeChanged();
    void sectionsChanged();
    void filesChanged();
    void openTabsChanged();
    void activeTabChanged();
    void agentModeChanged();
    void agentAutoChanged();
    void agentModelIdChanged();
    void conversationsChanged();
    void activeConversationIdChanged();
    void agentVisibleChanged();
    void agentBusyChanged();
    void busyConversationIdChanged();
    void agentActivityChanged();
    void agentReasoningChanged();
    void liveThinkingCollapsedChanged();
    void expandedThoughtsChanged();
    void dirtyPathsChanged();
    void isSavingChanged();
    void localURLChanged();
    void baselineEpochChanged();
    void windowSubtitleChanged();
    // Fine-grained notices for views of one file, one tab strip or one gutter.
    void fileContentsChanged(const QString &path);
    void fileAdded(const QString &path);
    void fileRemoved(const QString &path);
    void dirtyPathChanged(const QString &path, bool dirty);
    void tabsChanged();
    void baselineChanged(const QString &path);
    // The live reasoning grew by `delta`: the streamed counterpart of `agentReasoningChanged`.
    void agentReasoningAppended(const QString &delta);
    // A save started from the window (Ctrl+S) failed with `message`; its paths stay dirty.
    void saveFailed(const QString &message);

private:
    // State only the session's own code writes: its concern classes, and through
    // ProjectSessionAccess its loader and the tests. A view that wrote it would break the
    // invariants above. (The properties keep their WRITE for the notice table test; moc's
    // accessor is a member.)
    friend class AgentTurn;
    friend class ChatStore;
    friend class DeliverableLifecycle;
    friend class RecoveryJournal;
    friend class SessionSaver;
    friend struct ProjectSessionAccess;

    void setTitle(const QString &title);
    void setSlug(const QString &slug);
    void setOrg(const QString &org);
    void setType(ProjectType type);
    void setSections(const QList<SidebarSection> &sections);
    void setFiles(const FileIndex &files);
    void setDirtyPaths(const QSet<QString> &paths);
    void insertDirtyPath(const QString &path);
    void removeDirtyPath(const QString &path);
    void removeDirtyPaths(const QSet<QString> &paths);
    // Set once by the loader; absent only for a session without a clone.
    void setLocalURL(const std::optional<QString> &localURL);
    void setBaselineEpoch(int epoch);
    // Each tells `baselineChanged(path)` when the cache entry moved.
    void setBaseline(const QString &path, const std::optional<QString> &text);
    void removeBaseline(const QString &path);
    // The running save is the one writer of `isSaving`.
    void setIsSaving(bool saving);
    // What `manifest()` gives for the manifest text in `files` now, as the loader parsed it.
    void setParsedManifest(std::shared_ptr<const ShowManifest> parsed);

    // The agent turn's writes to the pane state.
    // Takes ownership of every conversation in the list; conversations left out are deleted.
    void setConversations(const QList<AgentConversation *> &conversations)
    {
        m_agentPane->setConversations(conversations);
    }
    void setAgentBusy(bool busy) { m_agentPane->setBusy(busy); }
    void setBusyConversationId(const std::optional<QUuid> &id)
    {
        m_agentPane->setBusyConversationId(id);
    }
    void setAgentActivity(const std::optional<QString> &activity)
    {
        m_agentPane->setActivity(activity);
    }
    void setAgentReasoning(const std::optional<QString> &reasoning)
    {
        m_agentPane->setReasoning(reasoning);
    }
    void appendAgentReasoning(QStringView text) { m_agentPane->appendReasoning(text); }

    // The one empty conversation every session starts with.
    void startConversations();
    // Re-tells the pane state's notices under the session's names, and lets the chat store and
    // the preferences follow the state.
    void followAgentPane();
    // Writes the text of every dirty file at or below `path` into the clone (which must be
    // there). Throws CloneWriter's ProjectError.
    void writeUnsavedEditsBelow(const QString &path);
    // Removes `path` from the tabs the way `close` does, reporting whether it was open.
    bool removeTab(const QString &path);
    // Runs one operation on the tab strip so that views hear one `tabsChanged` for it,
    // however many of the tabs and the active tab it moved.
    void editTabs(const std::function<void()> &edit);
    void tabsEdited();
    // The text as loaded: a session without a clone compares against it.
    std::optional<QString> loadedBaseline(const QString &path) const;
    static QCoro::Task<void> readBaseline(QPointer<ProjectSession> session, QString path);
    // Caches a finished read, unless a reset since it started made it stale.
    void storeBaselineRead(const QString &path, int epoch, const std::optional<QString> &text);

    QString m_title;
    QString m_slug;
    QString m_org;
    ProjectType m_type;
    QList<SidebarSection> m_sections;
    FileIndex m_files;
    QStringList m_openTabs;
    std::optional<QString> m_activeTab;
    // A child of the session: it outlives the session's destructor, which writes the chats.
    AgentPaneState *m_agentPane;
    QSet<QString> m_dirtyPaths;
    bool m_isSaving = false;
    std::optional<QString> m_localURL;
    BaselineCache m_baselines;
    int m_baselineEpoch = 0;
    // Paths being read off the UI thread, with the epoch each read started in.
    QHash<QString, int> m_baselineReads;
    QHash<QString, QString> m_loadedContents;
    // The manifest text last parsed and what it parsed to (null when it did not parse).
    mutable std::optional<QString> m_manifestText;
    mutable std::shared_ptr<const ShowManifest> m_manifest;
    mutable GraphemeCountCache m_contextFileCounts;
    int m_tabEditDepth = 0;
    bool m_tabsEdited = false;
    // The concerns, owned by the session and destroyed before the state above: the turn and the
    // chat store (children, made on first use) by the destructor, the two handles with it.
    AgentTurn *m_agentTurn = nullptr;
    ChatStore *m_chatStore = nullptr;
    // A child made with the session and deleted after the last autosave, which it hears of.
    RecoveryJournal *m_journal = nullptr;
    std::unique_ptr<SessionSaver> m_saver;
    std::unique_ptr<DeliverableLifecycle> m_lifecycle;
};
