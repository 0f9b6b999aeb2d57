/*
 * Tests how a project session saves and restores its chats, from start to finish. Each test loads
 * a session through ProjectLoader from a temporary clone, works on conversations through the agent
 * pane, and then checks two things: the JSON file that ChatStore keeps under its chats root, and
 * the agent preferences kept in QSettings. Before every test, init wipes the chats root and the
 * preferences key and builds a fresh clone with a manifest and one bible file, so no test sees
 * another test's file. Writes are observed through the bytes on disk and through the store's
 * writeCount, isWritePending and lastWrite. The timing tests replace the clock or shorten the
 * debounce delay before they make any change.
 */
#include <memory>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include "core/agent/AgentConversation.h"
#include "core/agent/SavedChats.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "support/FileMode.h"
#include "support/ScratchHome.h"
#include "support/TempTree.h"

using namespace std::chrono_literals;

namespace {

// Built once before any test slot runs and kept alive for the whole process, so whatever it sets
// up stays in place for every test.
const ScratchHome scratchHome;
// Together with the slug, this names the chat file (Chats/<org>/<slug>.json) and the preferences
// key (agentPrefs.<org>/<slug>), as the path and preferences tests assert.
const QString org = u"alice"_qs;
const QString slug = u"harbour"_qs;

// Returns an empty array when the file cannot be opened, so a missing file reads the same as an
// empty one. Tests use QFile::exists where that difference matters.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Creates any missing parent folders first, so a test can plant a chat file before the store has
// made its folder. Returns false if the open fails or the write is short.
bool writeAll(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           file.write(bytes) == bytes.size();
}

} // namespace

// The slots do not depend on each other: init resets the state on disk and in settings, and
// cleanup drops the clone, so a session opened in one slot leaves nothing for the next.
class tst_ChatStore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void noFileWithoutUserMessages();
    void restartRestoresConversations();
    void activeIdOfADroppedChatFallsBackToTheLast();
    void restoreTrimsMessages();
    void onlyAssistantMessagesKeepTheFreshConversation();
    void singleChatLayoutRestores();
    void unreadableFileIsKeptAsideByTheNextWrite();
    void closingTheLastConversationWithMessagesDeletesTheFile();
    void unreadableFileIsKeptAsideInsteadOfDeleted();
    void leadingWriteThenDebounce();
    void burstIsWrittenOnceAfterItsLastChange();
    void unchangedChatsAreNotRewritten();
    void closingTheWindowWritesWhatWasWaiting();
    void prefs_data();
    void prefs();
    void prefsFollowEveryAssignment();
    void sessionWithoutCloneNeverReadsOrWrites();
    void chatsAreOwnerOnly();

private:
    // Loads a new session from the current clone under the fixed org and slug. The restore tests
    // rely on chats and preferences already being restored when this returns.
    std::unique_ptr<ProjectSession> open();
    QString chatFile() const { return ChatStore::chatFile(org, slug); }

    std::unique_ptr<TempTree> m_clone;
};

void tst_ChatStore::init()
{
    // Removing the whole chats root, not just this project's file, also clears any file that an
    // earlier slot moved aside with the unreadable suffix.
    QDir(ChatStore::chatsRoot()).removeRecursively();
    // Without this, a preference map stored by an earlier slot would break the prefs row that
    // expects nothing stored.
    QSettings().remove(ChatStore::prefsKey(org, slug));
    m_clone = std::make_unique<TempTree>();
    QVERIFY(m_clone->write(u"slatebox.yaml"_qs, "type: film\ntitle: \"Harbour\"\n"));
    QVERIFY(m_clone->write(u"bible/world.md"_qs, "# World\n"));
}

void tst_ChatStore::cleanup()
{
    // Deletes only the temporary clone. The chat file under the chats root stays until the next
    // init removes it.
    m_clone.reset();
}

std::unique_ptr<ProjectSession> tst_ChatStore::open()
{
    return std::unique_ptr<ProjectSession>(ProjectLoader::load(m_clone->root(), org, slug));
}

// A conversation that holds only an assistant notice, such as a failed save message, is not saved.
// Neither an immediate persist nor a scheduled one creates the file.
void tst_ChatStore::noFileWithoutUserMessages()
{
    QVERIFY(chatFile().startsWith(ChatStore::chatsRoot()));
    QVERIFY(chatFile().endsWith(u"/Slatebox/Chats/alice/harbour.json"));
    {
        auto session = open();
        session->newConversation();
        session->agentPane().activeConversation()->appendMessage(
            AgentMessage::assistant(u"Save failed: offline"_qs));
        session->persistChatNow();
        session->scheduleChatPersist();
        QVERIFY(!QFile::exists(chatFile()));
    }
    // The session that just went out of scope flushes anything still pending when it is destroyed,
    // so this second check also covers the scheduled persist.
    auto again = open();
    QCOMPARE(again->agentPane().conversations().size(), 1);
    QVERIFY(!QFile::exists(chatFile()));
}

void tst_ChatStore::restartRestoresConversations()
{
    AgentTurnUsage usage;
    usage.inputTokens = 10;
    usage.outputTokens = 2;
    usage.model = u"grok-4.6"_qs;
    QUuid firstId;
    QUuid secondId;
    QList<AgentMessage> transcript;
    {
        auto session = open();
        AgentConversation *first = session->agentPane().activeConversation();
        firstId = first->id();
        first->appendMessage(AgentMessage::user(u"Tighten the pilot"_qs));
        first->appendMessage(AgentMessage::assistant(u"Done."_qs));
        first->setConversationLayout(QStringList{u"bible/world.md"_qs});
        first->setLastUsage(usage);
        first->setGeneratedTitle(u"Pilot pass"_qs);
        transcript = first->messages();
        AgentConversation *second = session->newConversation();
        secondId = second->id();
        second->appendMessage(AgentMessage::user(u"Another"_qs));
        // The spaces and the tab around the name are trimmed, so the restored customTitle is
        // exactly "Mine".
        session->renameConversation(secondId, u"  Mine \t"_qs);
        // The draft is set last and is expected back empty, because the composer is not part of
        // the saved data.
        first->setComposer(u"a draft is not saved"_qs);
        // Switching back to the first tab shows that activeId records the chosen tab, not the
        // newest one.
        session->agentPane().setActiveConversationId(firstId);
        session->persistChatNow();
    }
    auto session = open();
    QCOMPARE(session->agentPane().conversations().size(), 2);
    // Restored conversations come back in the order they were created.
    const AgentConversation *first = session->agentPane().conversations().at(0);
    const AgentConversation *second = session->agentPane().conversations().at(1);
    QCOMPARE(first->id(), firstId);
    QCOMPARE(first->messages(), transcript);
    QCOMPARE(first->generatedTitle(), u"Pilot pass"_qs);
    QCOMPARE(first->conversationLayout(), QStringList{u"bible/world.md"_qs});
    QCOMPARE(first->lastUsage(), usage);
    QCOMPARE(first->composer(), QString());
    QCOMPARE(second->id(), secondId);
    QCOMPARE(second->customTitle(), u"Mine"_qs);
    QCOMPARE(session->agentPane().activeConversationId(), firstId);

    // Restored conversations save themselves again.
    const QByteArray before = readAll(chatFile());
    session->agentPane().conversations().at(1)->appendMessage(AgentMessage::user(u"More"_qs));
    session->persistChatNow();
    QVERIFY(readAll(chatFile()) != before);
    QVERIFY(readAll(chatFile()).contains("More"));
}

// An empty conversation is never written as a chat, but its id can still be the saved activeId. On
// restore that id matches nothing, so the pane falls back to the last saved chat.
void tst_ChatStore::activeIdOfADroppedChatFallsBackToTheLast()
{
    QUuid lastId;
    {
        auto session = open();
        session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"one"_qs));
        AgentConversation *second = session->newConversation();
        second->appendMessage(AgentMessage::user(u"two"_qs));
        lastId = second->id();
        session->newConversation(); // empty and active: written as activeId, never as a chat
        session->persistChatNow();
        // Decoded straight from disk, the file holds only the two chats that have user messages,
        // yet activeId names the empty third one.
        const auto saved = SavedChats::decode(readAll(chatFile()));
        QVERIFY(saved);
        QCOMPARE(saved->chats.size(), 2);
        QCOMPARE(saved->activeId, session->agentPane().activeConversationId());
    }
    auto session = open();
    QCOMPARE(session->agentPane().conversations().size(), 2);
    QCOMPARE(session->agentPane().activeConversationId(), lastId);
}

// The restored transcript drops the assistant notice that comes before the first user message and
// the trailing reply that is only whitespace. Hello, hi and "and?" are kept in order.
void tst_ChatStore::restoreTrimsMessages()
{
    SavedChats saved;
    SavedChat chat;
    chat.messages = {AgentMessage::assistant(u"Save failed: offline"_qs),
                     AgentMessage::user(u"hello"_qs), AgentMessage::assistant(u"hi"_qs),
                     AgentMessage::user(u"and?"_qs), AgentMessage::assistant(u" \n "_qs)};
    saved.chats = {chat};
    QVERIFY(writeAll(chatFile(), saved.encode()));
    auto session = open();
    QCOMPARE(session->agentPane().conversations().size(), 1);
    QCOMPARE(session->agentPane().activeConversation()->messages(),
             (QList<AgentMessage>{chat.messages.at(1), chat.messages.at(2), chat.messages.at(3)}));
    // The test never gave the SavedChat an id, yet the restored conversation must have a non-null
    // one.
    QVERIFY(!session->agentPane().activeConversation()->id().isNull());
}

// Neither saved chat has a user message: one holds only an assistant notice and the other is
// empty. Restore therefore keeps just the single empty conversation the session starts with.
void tst_ChatStore::onlyAssistantMessagesKeepTheFreshConversation()
{
    SavedChats saved;
    SavedChat chat;
    chat.messages = {AgentMessage::assistant(u"Save failed: offline"_qs)};
    saved.chats = {chat, SavedChat()};
    QVERIFY(writeAll(chatFile(), saved.encode()));
    auto session = open();
    QCOMPARE(session->agentPane().conversations().size(), 1);
    QVERIFY(session->agentPane().activeConversation()->messages().isEmpty());
}

// Writes one chat object at the top level instead of the versioned list that encode() produces. It
// still restores, and its title becomes the custom title.
void tst_ChatStore::singleChatLayoutRestores()
{
    SavedChat chat;
    chat.title = u"Old file"_qs;
    chat.messages = {AgentMessage::user(u"from an older client"_qs),
                     AgentMessage::assistant(u"yes"_qs)};
    QVERIFY(writeAll(chatFile(), QJsonDocument(chat.toJson()).toJson()));
    auto session = open();
    QCOMPARE(session->agentPane().conversations().size(), 1);
    QCOMPARE(session->agentPane().activeConversation()->messages(), chat.messages);
    QCOMPARE(session->agentPane().activeConversation()->customTitle(), u"Old file"_qs);
}

void tst_ChatStore::unreadableFileIsKeptAsideByTheNextWrite()
{
    // Cut off in the middle of a message object, so decoding fails.
    const QByteArray truncated = R"({"version":2,"chats":[{"messages":[{"id":"6F1B)";
    const QString aside = chatFile() + ChatStore::UnreadableSuffix;
    QVERIFY(writeAll(chatFile(), truncated));
    // An existing file at the aside path shows that the next write replaces it instead of keeping
    // the older copy.
    QVERIFY(writeAll(aside, "an older unreadable file"));
    auto session = open();
    QCOMPARE(session->agentPane().conversations().size(), 1);
    QVERIFY(session->agentPane().activeConversation()->messages().isEmpty());
    QCOMPARE(readAll(chatFile()), truncated); // reading never destroys it

    session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"new start"_qs));
    session->persistChatNow();
    // The first save after the failed restore moves the unreadable bytes aside, overwriting the
    // older aside file. It then writes a fresh file holding only the new chat.
    QCOMPARE(readAll(aside), truncated);
    const auto saved = SavedChats::decode(readAll(chatFile()));
    QVERIFY(saved);
    QCOMPARE(saved->chats.size(), 1);

    // Only the first write after the failed restore moves a file aside.
    session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"again"_qs));
    session->persistChatNow();
    QCOMPARE(readAll(aside), truncated);
}

void tst_ChatStore::closingTheLastConversationWithMessagesDeletesTheFile()
{
    auto session = open();
    AgentConversation *first = session->agentPane().activeConversation();
    first->appendMessage(AgentMessage::user(u"hi"_qs));
    AgentConversation *empty = session->newConversation();
    session->persistChatNow();
    QVERIFY(QFile::exists(chatFile()));
    session->closeConversation(empty->id());
    // Closing the empty tab still leaves a chat with a user message, so the file stays.
    QVERIFY(QFile::exists(chatFile()));
    session->closeConversation(first->id());
    // Once no conversation has a user message, the file is removed instead of rewritten, and a
    // fresh empty conversation takes the closed one's place.
    QVERIFY(!QFile::exists(chatFile()));
    QCOMPARE(session->agentPane().conversations().size(), 1);
    QVERIFY(session->agentPane().activeConversation()->messages().isEmpty());
    // Persisting that empty state must not bring the file back.
    session->persistChatNow();
    QVERIFY(!QFile::exists(chatFile()));
}

// After a failed restore, emptying the chats would normally delete the file. Instead the
// unparseable bytes end up at the aside path and the original path is gone.
void tst_ChatStore::unreadableFileIsKeptAsideInsteadOfDeleted()
{
    const QByteArray invalid = "not json at all";
    QVERIFY(writeAll(chatFile(), invalid));
    auto session = open();
    session->closeAllConversations();
    QVERIFY(!QFile::exists(chatFile()));
    QCOMPARE(readAll(chatFile() + ChatStore::UnreadableSuffix), invalid);
}

void tst_ChatStore::leadingWriteThenDebounce()
{
    auto session = open();
    ChatStore &store = session->chatStore();
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);
    // The injected clock decides whether a change comes long after the last write. The debounce
    // timer still runs on real time, which is why QElapsedTimer measures the delay.
    store.setClock([&now] { return now; });
    AgentConversation *conversation = session->agentPane().activeConversation();

    conversation->appendMessage(
        AgentMessage::user(u"one"_qs)); // long after the last write: written at once
    QCOMPARE(store.writeCount(), 1);
    QCOMPARE(session->chatStore().lastWrite(), now);
    QVERIFY(!store.isWritePending());

    // 200 ms later by the clock is inside the window, so this change only arms the timer and the
    // count stays at 1.
    now = now.addMSecs(200);
    QElapsedTimer elapsed;
    elapsed.start();
    conversation->appendMessage(AgentMessage::assistant(u"two"_qs));
    QCOMPARE(store.writeCount(), 1);
    QVERIFY(store.isWritePending());
    // The pending write lands within 3 s. The 780 ms floor shows the default delay held it back
    // for most of a second of real time.
    QTRY_COMPARE_WITH_TIMEOUT(store.writeCount(), 2, 3000);
    QVERIFY2(elapsed.elapsed() >= 780, qPrintable(QString::number(elapsed.elapsed())));
    QVERIFY(!store.isWritePending());
    QVERIFY(readAll(chatFile()).contains("two"));

    // Six seconds later by the clock is outside the window again, so the change is written at once
    // without a timer and the count reaches 3.
    now = now.addSecs(6);
    conversation->appendMessage(AgentMessage::assistant(u"three"_qs));
    QCOMPARE(store.writeCount(), 3);
}

void tst_ChatStore::burstIsWrittenOnceAfterItsLastChange()
{
    auto session = open();
    ChatStore &store = session->chatStore();
    // The delay is long against the pauses between changes, so a busy machine that stretches a
    // pause does not end the burst early.
    store.setDebounceDelay(600ms);
    AgentConversation *conversation = session->agentPane().activeConversation();
    // The first change is written at once. Every change after it falls inside the window.
    conversation->appendMessage(AgentMessage::user(u"start"_qs));
    QCOMPARE(store.writeCount(), 1);
    QElapsedTimer elapsed;
    elapsed.start();
    qint64 lastChange = 0;
    for (int i = 0; i < 6; ++i) {
        // Each call extends message 0, so after six rounds its text is "start" followed by six
        // dots, which the final file must contain.
        conversation->appendToMessageText(0, u"."_qs);
        lastChange = elapsed.elapsed();
        QTest::qWait(20);
    }
    QCOMPARE(store.writeCount(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(store.writeCount(), 2, 4000);
    // The single trailing write comes at least 590 ms after the last change, not after the first
    // one, so each change restarted the 600 ms timer.
    QVERIFY(elapsed.elapsed() >= lastChange + 590);
    // Waiting past another full delay shows that no second timer was left armed.
    QTest::qWait(700);
    QCOMPARE(store.writeCount(), 2);
    QVERIFY(readAll(chatFile()).contains("start......"));
}

// A change inside the debounce window, then the window closes: the write happens on the way out.
void tst_ChatStore::closingTheWindowWritesWhatWasWaiting()
{
    auto session = open();
    AgentConversation *conversation = session->agentPane().activeConversation();
    conversation->appendMessage(AgentMessage::user(u"start"_qs));
    // This append comes within the window after the leading write, so it is only pending.
    conversation->appendMessage(AgentMessage::assistant(u"said just before closing"_qs));
    QVERIFY(session->chatStore().isWritePending());
    // Destroying the session writes the pending change before the file is read.
    session.reset();
    QVERIFY(readAll(chatFile()).contains("said just before closing"));
}

void tst_ChatStore::unchangedChatsAreNotRewritten()
{
    auto session = open();
    ChatStore &store = session->chatStore();
    session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"hi"_qs));
    QCOMPARE(store.writeCount(), 1);
    // The content matches the last write, so nothing is written.
    session->persistChatNow();
    QCOMPARE(store.writeCount(), 1);
    // A file removed behind the store's back is written again.
    QVERIFY(QFile::remove(chatFile()));
    session->persistChatNow();
    QCOMPARE(store.writeCount(), 2);
    QVERIFY(QFile::exists(chatFile()));
    // Composer drafts are not saved, so changing one counts as no change.
    session->agentPane().activeConversation()->setComposer(u"drafts are not saved"_qs);
    session->persistChatNow();
    QCOMPARE(store.writeCount(), 2);

    // Reopening and closing the project leaves the file as it was read.
    session.reset();
    // A freshly loaded session treats the restored content as already on disk. Neither
    // persistChatNow nor destroying the session writes, and the bytes stay identical.
    const QByteArray onDisk = readAll(chatFile());
    auto reopened = open();
    reopened->persistChatNow();
    QCOMPARE(reopened->chatStore().writeCount(), 0);
    reopened.reset();
    QCOMPARE(readAll(chatFile()), onDisk);
}

void tst_ChatStore::prefs_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<AgentMode>("mode");
    QTest::addColumn<bool>("automatic");
    QTest::addColumn<QString>("model");
    // Rows that expect the default model compare against this id.
    const QString fallback = AgentPaneState::DefaultModelId;
    QTest::newRow("nothing stored") << QVariant() << AgentMode::Ask << true << fallback;
    QTest::newRow("agent, chosen model")
        << QVariant(QVariantMap{
               {u"mode"_qs, u"agent"_qs}, {u"auto"_qs, false}, {u"model"_qs, u"claude-opus-5"_qs}})
        << AgentMode::Agent << false << u"claude-opus-5"_qs;
    // An unknown model id is dropped, while the mode and auto values from the same map still
    // apply.
    QTest::newRow("unknown model keeps the default")
        << QVariant(QVariantMap{
               {u"mode"_qs, u"agent"_qs}, {u"auto"_qs, false}, {u"model"_qs, u"gpt-9"_qs}})
        << AgentMode::Agent << false << fallback;
    // A capitalised mode word, a string where auto needs a bool and a number where model needs a
    // string each fall back to their defaults.
    QTest::newRow("wrong types are ignored")
        << QVariant(
               QVariantMap{{u"mode"_qs, u"Agent"_qs}, {u"auto"_qs, u"false"_qs}, {u"model"_qs, 42}})
        << AgentMode::Ask << true << fallback;
    // A stored value that is not a map is ignored as a whole.
    QTest::newRow("not a map") << QVariant(u"agent"_qs) << AgentMode::Ask << true << fallback;
}

void tst_ChatStore::prefs()
{
    QFETCH(QVariant, stored);
    QFETCH(AgentMode, mode);
    QFETCH(bool, automatic);
    QFETCH(QString, model);
    // Settings are written only when the row has a value; init has already removed the key.
    if (stored.isValid())
        QSettings().setValue(ChatStore::prefsKey(org, slug), stored);
    auto session = open();
    QCOMPARE(session->agentPane().agentMode(), mode);
    QCOMPARE(session->agentPane().agentAuto(), automatic);
    QCOMPARE(session->agentPane().agentModelId(), model);
}

void tst_ChatStore::prefsFollowEveryAssignment()
{
    QCOMPARE(ChatStore::prefsKey(org, slug), u"agentPrefs.alice/harbour"_qs);
    {
        auto session = open();
        session->agentPane().setAgentMode(AgentMode::Agent);
        // The preferences follow the pane's state, whoever changes it.
        session->agentPane().setAgentModelId(u"claude-sonnet-5"_qs);
        session->agentPane().setAgentAuto(false);
    }
    // Read after the session is gone. The mode is stored as its lowercase word and auto as a bool,
    // the same forms the prefs rows accept.
    const QVariantMap stored = QSettings().value(ChatStore::prefsKey(org, slug)).toMap();
    QCOMPARE(stored, (QVariantMap{{u"mode"_qs, u"agent"_qs},
                                  {u"auto"_qs, false},
                                  {u"model"_qs, u"claude-sonnet-5"_qs}}));
    auto session = open();
    QCOMPARE(session->agentPane().agentMode(), AgentMode::Agent);
    QCOMPARE(session->agentPane().agentAuto(), false);
    QCOMPARE(session->agentPane().agentModelId(), u"claude-sonnet-5"_qs);
}

void tst_ChatStore::sessionWithoutCloneNeverReadsOrWrites()
{
    SavedChats saved;
    SavedChat chat;
    chat.messages = {AgentMessage::user(u"on disk"_qs)};
    saved.chats = {chat};
    QVERIFY(writeAll(chatFile(), saved.encode()));
    const QByteArray before = readAll(chatFile());

    // Built directly, without ProjectLoader and without a clone root, so the store has no chat
    // file URL.
    ProjectSession session(u"Harbour"_qs, slug, org, ProjectType::Film, {}, {});
    QCOMPARE(session.chatStore().chatFileURL(), std::nullopt);
    // Even an explicit restore leaves the planted file unread.
    session.restoreChat();
    QVERIFY(session.agentPane().activeConversation()->messages().isEmpty());
    session.agentPane().activeConversation()->appendMessage(AgentMessage::user(u"in memory"_qs));
    session.persistChatNow();
    session.closeAllConversations();
    // Neither persisting nor closing every conversation changed the planted file.
    QCOMPARE(readAll(chatFile()), before);
}

// Conversations are the user's own: with a umask that lets everyone read, the chats folders
// and the file are still closed to others, and a file an earlier release left open is closed
// by the next write.
void tst_ChatStore::chatsAreOwnerOnly()
{
    // With umask 022, new folders would otherwise be 755 and files 644.
    const UmaskScope umask(022);
    const QString appFolder = QFileInfo(ChatStore::chatsRoot()).path();
    // Removing the app folder makes the store create all three folder levels itself.
    QDir(appFolder).removeRecursively();
    auto session = open();
    session->agentPane().activeConversation()->appendMessage(
        AgentMessage::user(u"Private notes"_qs));
    session->persistChatNow();
    QVERIFY(QFile::exists(chatFile()));
    for (const QString &folder : {appFolder, ChatStore::chatsRoot(), QFileInfo(chatFile()).path()})
        QCOMPARE(QString::number(fileMode(folder), 8) + u' ' + folder, u"700 "_qs + folder);
    QCOMPARE(QString::number(fileMode(chatFile()), 8), u"600"_qs);

    // Opens the file and the chats root to others, to check that the next write narrows both back.
    QVERIFY(QFile::setPermissions(chatFile(), QFile::permissions(chatFile()) | QFile::ReadOther));
    QVERIFY(QFile::setPermissions(ChatStore::chatsRoot(), QFile::permissions(appFolder) |
                                                              QFile::ReadOther | QFile::ExeOther));
    session->agentPane().activeConversation()->appendMessage(AgentMessage::user(u"More"_qs));
    session->persistChatNow();
    QCOMPARE(QString::number(fileMode(chatFile()), 8), u"600"_qs);
    QCOMPARE(QString::number(fileMode(ChatStore::chatsRoot()), 8), u"700"_qs);
}

QTEST_GUILESS_MAIN(tst_ChatStore)
#include "tst_ChatStore.moc"
