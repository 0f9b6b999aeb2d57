#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <utility>

#include <QDate>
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
#include "core/session/ProjectFiles.h"
#include "core/session/SessionSaver.h"

class AgentConversation;
class AgentTurn;
class ChatStore;
class LineBreakText;
class DeliverableLifecycle;
class MergeConflicts;
class ProjectFiles;
class RecoveryJournal;
class SessionSaver;
class TurnCheckpoints;

// The state of one open project window: its identity, sidebar sections and editor tabs, and the
// objects that own the rest: the files (`files()`: index, texts, dirty paths, baselines), the
// agent pane's state (`agentPane()`), saving (`saver()`), the deliverable lifecycle, the agent
// turn and chat persistence. Views bind to those objects' own notices; the session tells only
// of what it holds itself. Everything edits the files in memory; the disk is read once by the
// loader and written only by saving.
//
// Invariants kept by the operations: `openTabs` holds each path once; `activeTab` is absent or
// one of `openTabs`; every tab is a plain file of the index or a deliverable's cut tab.
// `tabsChanged` tells once per tab operation, however many tabs it moved.
//
// UI thread only. The concern objects take what they change by reference and change each
// other only through public operations; the session makes them, destroys the turn and the chat
// store before its own state, and keeps the operations views call it by.
class ProjectSession final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectSession)

    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString slug READ slug WRITE setSlug NOTIFY slugChanged)
    Q_PROPERTY(QString org READ org WRITE setOrg NOTIFY orgChanged)
    Q_PROPERTY(ProjectType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(
        QList<SidebarSection> sections READ sections WRITE setSections NOTIFY sectionsChanged)
    Q_PROPERTY(QStringList openTabs READ openTabs WRITE setOpenTabs NOTIFY openTabsChanged)
    Q_PROPERTY(
        std::optional<QString> activeTab READ activeTab WRITE setActiveTab NOTIFY activeTabChanged)
    Q_PROPERTY(
        std::optional<QString> localURL READ localURL WRITE setLocalURL NOTIFY localURLChanged)
    Q_PROPERTY(QString windowTitle READ windowTitle NOTIFY titleChanged)
    Q_PROPERTY(QString windowSubtitle READ windowSubtitle NOTIFY windowSubtitleChanged)

public:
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
    const QStringList &openTabs() const { return m_openTabs; }
    void setOpenTabs(const QStringList &openTabs);
    const std::optional<QString> &activeTab() const { return m_activeTab; }
    void setActiveTab(const std::optional<QString> &activeTab);

    // The clone's root folder; absent only for a session without a clone. Set by the loader
    // once it knows the clone; the files read their baselines from it from then on.
    const std::optional<QString> &localURL() const { return m_localURL; }
    void setLocalURL(const std::optional<QString> &localURL);

    QString windowTitle() const { return m_title; }
    // "<org>/<slug>"
    QString windowSubtitle() const;

    // ---- The objects that own the rest -------------------------------------------------------

    ProjectFiles &files() { return *m_files; }
    const ProjectFiles &files() const { return *m_files; }
    AgentPaneState &agentPane() { return *m_agentPane; }
    const AgentPaneState &agentPane() const { return *m_agentPane; }
    SessionSaver &saver() { return *m_saver; }
    const SessionSaver &saver() const { return *m_saver; }
    DeliverableLifecycle &deliverables() { return *m_lifecycle; }
    AgentTurn &agentTurn();
    ChatStore &chatStore();
    // What each agent turn did to the files, to undo and redo it.
    TurnCheckpoints &turnCheckpoints();
    // Three-way merges waiting for the user to take a side.
    MergeConflicts &mergeConflicts();
    // Where every unsaved text is kept until it is saved, and what opening found there.
    RecoveryJournal &recoveryJournal() { return *m_journal; }
    // The grapheme counts of file texts the context estimate has counted, so an unchanged file
    // is not counted again on every refresh of the pane's figures.
    GraphemeCountCache &contextFileCounts() const { return m_contextFileCounts; }

    // Appends an assistant message with just this text to the active conversation: how a
    // failure of work the user started without a place of its own (a save) is shown.
    void appendAssistantMessage(const QString &text);

    // ---- Reading ---------------------------------------------------------------------------

    // A deliverable's folder path whose tab is the cut: no node, a group, or the childless node
    // of a manifest deliverable that has no files yet. Any other plain file is a text tab.
    bool isCutTab(const QString &path) const;
    // "S1E2: Pilot" for a deliverable's folder, else the last path component.
    QString tabTitle(const QString &path) const;
    // The path lies in a deliverable whose manifest entry (as edited in memory) is "shipped".
    bool isShipped(const QString &path) const;
    // The first entry with this slug in the manifest text held in memory.
    std::optional<ShowManifest::Entry> manifestEntry(const QString &slug) const;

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
    // The same for an editor that keeps the text in `text` and changes it in place: the text is
    // read from it when someone needs it, so a key press copies nothing.
    void updateContentsFrom(const QString &path, std::shared_ptr<const LineBreakText> text);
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

    // ---- Chats (kept by the chat store) -----------------------------------------------------

    // Writes the chats soon, coalescing bursts of changes.
    void scheduleChatPersist();
    // Replaces the conversations with the ones saved for this project, if any.
    void restoreChat();
    // Writes the chats now.
    void persistChatNow();

    // ---- Agent turn and conversation tabs (ProjectSessionAgent.cpp) -------------------------

    void sendComposer();
    void stopAgent();
    void beginEditing(const QUuid &messageId);
    void cancelEditing();
    void regenerateTitle(const QUuid &conversationId);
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
    // Writes the dirty files into the clone; reports nothing and changes no state.
    void autosaveToDisk();

    // ---- Deliverable lifecycle (ProjectSessionDeliverables.cpp) -----------------------------

    QCoro::Task<void> ship(QString deliverable, std::optional<QDate> airDate = std::nullopt);
    QCoro::Task<void> startRevision(QString deliverable);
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
    void openTabsChanged();
    void activeTabChanged();
    void localURLChanged();
    void windowSubtitleChanged();
    // Once per tab operation, for the tab strips.
    void tabsChanged();

private:
    // Whether `path` takes edits: not shipped, and its text was loaded.
    bool takesEdits(const QString &path) const;
    // The identity and the sidebar are the session's own to change: set at construction and
    // kept in step by its operations. (The properties keep their WRITE for the notice table
    // test; moc's accessor is a member.)
    void setTitle(const QString &title);
    void setSlug(const QString &slug);
    void setOrg(const QString &org);
    void setType(ProjectType type);
    void setSections(const QList<SidebarSection> &sections);

    // The one empty conversation every session starts with.
    void startConversations();
    // Lets the chat store and the preferences follow the pane's state, whoever changed it.
    void persistAgentPaneChanges();
    // Writes the text of every dirty file at or below `path` into the clone (which must be
    // there). Throws CloneWriter's ProjectError.
    void writeUnsavedEditsBelow(const QString &path);
    // Removes `path` from the tabs the way `close` does, reporting whether it was open.
    bool removeTab(const QString &path);
    // Runs one operation on the tab strip so that views hear one `tabsChanged` for it,
    // however many of the tabs and the active tab it moved.
    void editTabs(const std::function<void()> &edit);
    void tabsEdited();

    QString m_title;
    QString m_slug;
    QString m_org;
    ProjectType m_type;
    QList<SidebarSection> m_sections;
    QStringList m_openTabs;
    std::optional<QString> m_activeTab;
    std::optional<QString> m_localURL;
    // Children of the session: they outlive the session's destructor, which writes the chats
    // and the unsaved texts.
    ProjectFiles *m_files;
    AgentPaneState *m_agentPane;
    SessionSaver *m_saver;
    mutable GraphemeCountCache m_contextFileCounts;
    int m_tabEditDepth = 0;
    bool m_tabsEdited = false;
    // The concerns, owned by the session and destroyed before the state above: the turn and the
    // chat store (children, made on first use) by the destructor, the lifecycle with it.
    AgentTurn *m_agentTurn = nullptr;
    ChatStore *m_chatStore = nullptr;
    TurnCheckpoints *m_checkpoints = nullptr;
    MergeConflicts *m_conflicts = nullptr;
    // A child made with the session and deleted after the last autosave, which it hears of.
    RecoveryJournal *m_journal = nullptr;
    std::unique_ptr<DeliverableLifecycle> m_lifecycle;
};
