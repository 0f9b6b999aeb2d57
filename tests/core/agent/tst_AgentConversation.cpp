/*
 * Tests AgentConversation's stored fields, their change signals, the rules that derive its title,
 * and how message edits reach views. Each setter is expected to signal once for a new value and
 * stay silent for an equal one. The persistence hook set through setOnMessagesChanged runs after
 * every store of the message list, whether the value is equal or not. Edits are told through the
 * narrowest signal that fits: messageAppended, messageChanged or messageTextAppended, with
 * messagesReset only for a whole new list.
 */
#include <functional>

#include <QSignalSpy>
#include <QTest>

#include "core/agent/AgentConversation.h"

using Messages = QList<AgentMessage>;
using Mutation = std::function<void(AgentConversation &)>;
using OptionalText = std::optional<QString>;

// Lets the std::function mutations travel as QTest data columns inside QVariants.
Q_DECLARE_METATYPE(Mutation)

namespace {

// The first 46 characters of the sentence, longer than the 28 characters a derived title keeps.
const QString fortySix = u"The detective walks into the rain-soaked alley."_qs.left(46);

AgentMessage user(const QString &text)
{
    return AgentMessage::user(text);
}

AgentMessage assistant(const QString &text)
{
    return AgentMessage::assistant(text);
}

} // namespace

class tst_AgentConversation : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void title_data();
    void title();
    void titleChangesAreSignalled();
    void changeSignals_data();
    void changeSignals();
    void messagesHookRunsOnEveryStore();
    void updateMessageEditsInPlace();
    void hasUserMessages();
    void messageSignals_data();
    void messageSignals();
    void streamedReplyTellsOnlyItsTail();
};

void tst_AgentConversation::defaults()
{
    AgentConversation conversation;
    QVERIFY(!conversation.id().isNull());
    // Each default-constructed conversation is expected to get a fresh id.
    QVERIFY(AgentConversation().id() != conversation.id());
    QCOMPARE(conversation.customTitle(), std::nullopt);
    QCOMPARE(conversation.generatedTitle(), std::nullopt);
    QVERIFY(!conversation.isAwaitingGeneratedTitle());
    QVERIFY(conversation.messages().isEmpty());
    QVERIFY(conversation.composer().isEmpty());
    QVERIFY(conversation.pendingAttachments().isEmpty());
    QCOMPARE(conversation.lastUsage(), std::nullopt);
    QCOMPARE(conversation.conversationLayout(), std::nullopt);
    QCOMPARE(conversation.editingMessageId(), std::nullopt);
    QVERIFY(conversation.draftBeforeEditing().isEmpty());
    QVERIFY(conversation.draftAttachmentsBeforeEditing().isEmpty());
    QVERIFY(!conversation.onMessagesChanged());
    // With no titles and no messages, the title falls back to the placeholder.
    QCOMPARE(conversation.title(), u"New Agent"_qs);

    const QUuid id = QUuid::createUuid();
    QObject parent;
    // Owned by `parent`, which deletes it when leaving scope. The custom title wins over the
    // generated one.
    auto *given = new AgentConversation(id, u"Mine"_qs, u"Gen"_qs, {user(u"x"_qs)}, &parent);
    QCOMPARE(given->id(), id);
    QCOMPARE(given->parent(), &parent);
    QCOMPARE(given->title(), u"Mine"_qs);
}

// The rows follow the title's precedence. A non-empty custom title comes first, then a non-empty
// generated title, then the placeholder while a generated title is awaited. After that comes the
// first non-blank line of the first user message, trimmed and cut to 28 characters, and finally
// the placeholder.
void tst_AgentConversation::title_data()
{
    QTest::addColumn<OptionalText>("custom");
    QTest::addColumn<OptionalText>("generated");
    QTest::addColumn<bool>("awaiting");
    QTest::addColumn<Messages>("messages");
    QTest::addColumn<QString>("expected");

    const Messages hello{assistant(u"Welcome"_qs), user(u"Hello there\nsecond"_qs)};
    QTest::newRow("custom first") << OptionalText(u"Pilot notes"_qs) << OptionalText(u"Gen"_qs)
                                  << true << hello << u"Pilot notes"_qs;
    QTest::newRow("empty custom falls to generated")
        << OptionalText(u""_qs) << OptionalText(u"Gen"_qs) << false << hello << u"Gen"_qs;
    QTest::newRow("generated while awaiting")
        << OptionalText() << OptionalText(u"Gen"_qs) << true << hello << u"Gen"_qs;
    // An empty generated title while awaiting gives the placeholder, not the user's first line.
    QTest::newRow("awaiting, even with a user message")
        << OptionalText() << OptionalText(u""_qs) << true << hello << u"New Agent"_qs;
    QTest::newRow("first user message, first line")
        << OptionalText() << OptionalText() << false << hello << u"Hello there"_qs;
    QTest::newRow("leading empty lines skipped")
        << OptionalText() << OptionalText() << false << Messages{user(u"\n\n  Scene two\t\nx"_qs)}
        << u"Scene two"_qs;
    // The leading spaces are trimmed and the first line is 46 characters long, so 28 are kept and
    // an ellipsis is added.
    QTest::newRow("two spaces then 46 characters")
        << OptionalText() << OptionalText() << false
        << Messages{user(u"  "_qs + fortySix + u"\nmore text"_qs)} << fortySix.left(28) + u"…"_qs;
    // The tab and trailing space are trimmed, leaving exactly 28 characters, so no ellipsis is
    // added.
    QTest::newRow("exactly 28 kept whole")
        << OptionalText() << OptionalText() << false
        << Messages{user(u"\t"_qs + fortySix.left(28) + u" "_qs)} << fortySix.left(28);
    QTest::newRow("29 characters cut")
        << OptionalText() << OptionalText() << false << Messages{user(QString(29, u'x'))}
        << QString(28, u'x') + u"…"_qs;
    // The family emoji is several code points joined into one character. The 27 letters plus it
    // make 28, so the clapper board is the 29th and is cut.
    QTest::newRow("emoji count as one character")
        << OptionalText() << OptionalText() << false
        << Messages{user(QString(27, u'a') + u"👩‍👩‍👧🎬"_qs)}
        << QString(27, u'a') + u"👩‍👩‍👧…"_qs;
    // With no non-blank line, the whole message text is kept untrimmed.
    QTest::newRow("only newlines keeps the whole text")
        << OptionalText() << OptionalText() << false << Messages{user(u"\n\n"_qs)} << u"\n\n"_qs;
    QTest::newRow("second user message not used")
        << OptionalText() << OptionalText() << false << Messages{user(u"one"_qs), user(u"two"_qs)}
        << u"one"_qs;
    QTest::newRow("only assistant messages") << OptionalText() << OptionalText() << false
                                             << Messages{assistant(u"Hi"_qs)} << u"New Agent"_qs;
    QTest::newRow("no messages") << OptionalText() << OptionalText() << false << Messages{}
                                 << u"New Agent"_qs;
}

void tst_AgentConversation::title()
{
    QFETCH(OptionalText, custom);
    QFETCH(OptionalText, generated);
    QFETCH(bool, awaiting);
    QFETCH(Messages, messages);
    QFETCH(QString, expected);
    AgentConversation conversation(QUuid::createUuid(), custom, generated, messages);
    conversation.setAwaitingGeneratedTitle(awaiting);
    QCOMPARE(conversation.title(), expected);
}

void tst_AgentConversation::titleChangesAreSignalled()
{
    AgentConversation conversation;
    QSignalSpy spy(&conversation, &AgentConversation::titleChanged);
    // The derived title moves from the placeholder to the first user line, giving one signal.
    conversation.setMessages({user(u"Draft the pitch"_qs)});
    QCOMPARE(spy.count(), 1);
    conversation.appendMessage(assistant(u"Sure"_qs));
    // Neither an assistant reply nor an empty generated title changes the derived title, so no
    // further signal is expected.
    conversation.setGeneratedTitle(u""_qs);
    QCOMPARE(spy.count(), 1);
    conversation.setGeneratedTitle(u"Pitch"_qs);
    QCOMPARE(spy.count(), 2);
    // Read through the property system, so title must be exposed as a property.
    QCOMPARE(conversation.property("title").toString(), u"Pitch"_qs);
}

void tst_AgentConversation::changeSignals_data()
{
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<Mutation>("change");

    const QList<ChatAttachment> images{
        {QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, u"AAAA"_qs}};
    const AgentTurnUsage usage{10, 2, u"grok-4.6"_qs, 2000000, std::nullopt};
    const Messages messages{user(u"x"_qs)};
    const QUuid id = QUuid::createUuid();
    // Each row pairs a setter with the notify signal it should emit. The signal is named as a
    // string through SIGNAL so that QSignalSpy can take it from a column.
    auto row = [](const char *name, const QByteArray &signal, Mutation change) {
        QTest::newRow(name) << signal << change;
    };
    row("customTitle", SIGNAL(customTitleChanged()),
        [](AgentConversation &c) { c.setCustomTitle(u"A"_qs); });
    row("generatedTitle", SIGNAL(generatedTitleChanged()),
        [](AgentConversation &c) { c.setGeneratedTitle(u"A"_qs); });
    row("awaitingGeneratedTitle", SIGNAL(awaitingGeneratedTitleChanged()),
        [](AgentConversation &c) { c.setAwaitingGeneratedTitle(true); });
    row("messages", SIGNAL(messagesChanged()),
        [messages](AgentConversation &c) { c.setMessages(messages); });
    row("composer", SIGNAL(composerChanged()),
        [](AgentConversation &c) { c.setComposer(u"/pi"_qs); });
    row("pendingAttachments", SIGNAL(pendingAttachmentsChanged()),
        [images](AgentConversation &c) { c.setPendingAttachments(images); });
    row("lastUsage", SIGNAL(lastUsageChanged()),
        [usage](AgentConversation &c) { c.setLastUsage(usage); });
    row("conversationLayout", SIGNAL(conversationLayoutChanged()),
        [](AgentConversation &c) { c.setConversationLayout(QStringList{}); });
    row("editingMessageId", SIGNAL(editingMessageIdChanged()),
        [id](AgentConversation &c) { c.setEditingMessageId(id); });
    row("draftBeforeEditing", SIGNAL(draftBeforeEditingChanged()),
        [](AgentConversation &c) { c.setDraftBeforeEditing(u"d"_qs); });
    row("draftAttachmentsBeforeEditing", SIGNAL(draftAttachmentsBeforeEditingChanged()),
        [images](AgentConversation &c) { c.setDraftAttachmentsBeforeEditing(images); });
}

// A new value notifies once; the same value again, nothing.
void tst_AgentConversation::changeSignals()
{
    QFETCH(QByteArray, signal);
    QFETCH(Mutation, change);
    AgentConversation conversation;
    QSignalSpy spy(&conversation, signal.constData());
    // Fails on a signal name the class does not have, which would otherwise make the counts below
    // meaningless.
    QVERIFY(spy.isValid());
    change(conversation);
    QCOMPARE(spy.count(), 1);
    // The second call stores the same value, which must not notify.
    change(conversation);
    QCOMPARE(spy.count(), 1);
}

void tst_AgentConversation::messagesHookRunsOnEveryStore()
{
    AgentConversation conversation;
    int calls = 0;
    qsizetype sizeSeen = -1;
    // The hook reads the size back, which shows it runs after the new list is stored.
    conversation.setOnMessagesChanged([&] {
        ++calls;
        sizeSeen = conversation.messages().size();
    });
    QSignalSpy spy(&conversation, &AgentConversation::messagesChanged);

    const Messages one{user(u"x"_qs)};
    conversation.setMessages(one);
    QCOMPARE(calls, 1);
    QCOMPARE(sizeSeen, 1); // after storing
    conversation.setMessages(one);
    QCOMPARE(calls, 2); // an equal assignment is still an assignment for the hook
    // The equal assignment reached the hook but not messagesChanged.
    QCOMPARE(spy.count(), 1);
    conversation.appendMessage(assistant(u""_qs));
    QCOMPARE(calls, 3);
    QCOMPARE(sizeSeen, 2);
    // Index 1 is the empty assistant reply appended above. This edit is the third messagesChanged,
    // after the first setMessages and the append.
    conversation.updateMessage(1, [](AgentMessage &m) { m.text += u"Hi"_qs; });
    QCOMPARE(calls, 4);
    QCOMPARE(spy.count(), 3);
    // An index past the end and an unknown id both return false without running the hook.
    QVERIFY(!conversation.updateMessage(7, [](AgentMessage &) {}));
    QVERIFY(!conversation.updateMessage(QUuid::createUuid(), [](AgentMessage &) {}));
    QCOMPARE(calls, 4);
    // Other fields never reach the hook.
    conversation.setComposer(u"draft"_qs);
    conversation.setCustomTitle(u"t"_qs);
    QCOMPARE(calls, 4);
}

void tst_AgentConversation::updateMessageEditsInPlace()
{
    const AgentMessage reply = assistant(u"Hel"_qs);
    AgentConversation conversation(QUuid::createUuid(), std::nullopt, std::nullopt,
                                   {user(u"q"_qs), reply});
    QSignalSpy spy(&conversation, &AgentConversation::messagesChanged);
    QCOMPARE(conversation.indexOfMessage(reply.id), 1);
    QVERIFY(conversation.updateMessage(reply.id, [](AgentMessage &m) {
        m.text += u"lo"_qs;
        m.thoughts = QStringList{u"hmm"_qs};
    }));
    QCOMPARE(conversation.messages().at(1).text, u"Hello"_qs);
    QCOMPARE(conversation.messages().at(1).thoughts, QStringList{u"hmm"_qs});
    QCOMPARE(conversation.messages().at(1).id, reply.id);
    QCOMPARE(spy.count(), 1);
    // An edit that changes nothing still finds the message and returns true, but it signals
    // nothing.
    QVERIFY(conversation.updateMessage(1, [](AgentMessage &) {}));
    QCOMPARE(spy.count(), 1);
}

void tst_AgentConversation::hasUserMessages()
{
    AgentConversation conversation;
    QVERIFY(!conversation.hasUserMessages());
    conversation.setMessages({assistant(u"a"_qs)});
    QVERIFY(!conversation.hasUserMessages());
    conversation.appendMessage(user(u"u"_qs));
    QVERIFY(conversation.hasUserMessages());
}

void tst_AgentConversation::messageSignals_data()
{
    QTest::addColumn<Mutation>("change");
    QTest::addColumn<QList<qsizetype>>("appended");
    QTest::addColumn<QList<qsizetype>>("changed");
    QTest::addColumn<int>("resets");
    QTest::addColumn<int>("listNotices");

    using Indexes = QList<qsizetype>;
    // Every row starts from two messages, so an append lands at index 2.
    QTest::newRow("append") << Mutation(
                                   [](AgentConversation &c) { c.appendMessage(user(u"u"_qs)); })
                            << Indexes{2} << Indexes{} << 0 << 1;
    QTest::newRow("edit one message") << Mutation([](AgentConversation &c) {
        c.updateMessage(1, [](AgentMessage &m) { m.thoughts = QStringList{u"hmm"_qs}; });
    }) << Indexes{} << Indexes{1} << 0 << 1;
    QTest::newRow("edit that changes nothing")
        << Mutation([](AgentConversation &c) { c.updateMessage(0, [](AgentMessage &) {}); })
        << Indexes{} << Indexes{} << 0 << 0;
    // A new list resets the views and still counts as a list change.
    QTest::newRow("replace the list")
        << Mutation([](AgentConversation &c) { c.setMessages({assistant(u"other"_qs)}); })
        << Indexes{} << Indexes{} << 1 << 1;
    // Appending empty text is no change and signals nothing.
    QTest::newRow("append no text")
        << Mutation([](AgentConversation &c) { c.appendToMessageText(1, {}); }) << Indexes{}
        << Indexes{} << 0 << 0;
}

void tst_AgentConversation::messageSignals()
{
    QFETCH(Mutation, change);
    QFETCH(QList<qsizetype>, appended);
    QFETCH(QList<qsizetype>, changed);
    QFETCH(int, resets);
    QFETCH(int, listNotices);
    AgentConversation conversation(QUuid::createUuid(), std::nullopt, std::nullopt,
                                   {user(u"q"_qs), assistant(u"a"_qs)});
    QSignalSpy appendedSpy(&conversation, &AgentConversation::messageAppended);
    QSignalSpy changedSpy(&conversation, &AgentConversation::messageChanged);
    QSignalSpy resetSpy(&conversation, &AgentConversation::messagesReset);
    QSignalSpy listSpy(&conversation, &AgentConversation::messagesChanged);
    change(conversation);
    // Collects the first argument of each emission, which is the message index.
    const auto indexes = [](const QSignalSpy &spy) {
        QList<qsizetype> found;
        for (const QVariantList &arguments : spy)
            found.append(arguments.first().value<qsizetype>());
        return found;
    };
    QCOMPARE(indexes(appendedSpy), appended);
    QCOMPARE(indexes(changedSpy), changed);
    QCOMPARE(resetSpy.count(), resets);
    QCOMPARE(listSpy.count(), listNotices);
}

// A long streamed reply reaches the views as pieces of its own message, never as a new list.
void tst_AgentConversation::streamedReplyTellsOnlyItsTail()
{
    AgentConversation conversation(QUuid::createUuid(), std::nullopt, std::nullopt,
                                   {user(u"Tell me everything"_qs), assistant({})});
    int hookCalls = 0;
    conversation.setOnMessagesChanged([&] { ++hookCalls; });
    QSignalSpy resets(&conversation, &AgentConversation::messagesReset);
    QSignalSpy wholeList(&conversation, &AgentConversation::messagesChanged);
    QSignalSpy changed(&conversation, &AgentConversation::messageChanged);
    QSignalSpy title(&conversation, &AgentConversation::titleChanged);
    qsizetype pieces = 0;
    bool indexesRight = true;
    QString received;
    connect(&conversation, &AgentConversation::messageTextAppended,
            [&](qsizetype index, const QString &delta) {
                ++pieces;
                // Every piece must name message 1, the assistant reply.
                indexesRight = indexesRight && index == 1;
                received += delta;
            });

    // Each piece is a single digit, so `sent` ends up 200000 characters long for the comparisons
    // below.
    constexpr int deltas = 200000;
    QString sent;
    for (int i = 0; i < deltas; ++i) {
        const QString delta = QString::number(i % 10);
        sent += delta;
        conversation.appendToMessageText(1, delta);
    }
    QCOMPARE(pieces, deltas);
    QVERIFY(indexesRight);
    QCOMPARE(received, sent);
    QCOMPARE(conversation.messages().at(1).text, sent);
    QCOMPARE(resets.count(), 0);
    QCOMPARE(wholeList.count(), 0);
    QCOMPARE(changed.count(), 0);
    // The title is derived from user messages, so a growing assistant reply leaves it unchanged.
    QCOMPARE(title.count(), 0);
    // Persistence still sees every store.
    QCOMPARE(hookCalls, deltas);
}

QTEST_GUILESS_MAIN(tst_AgentConversation)
#include "tst_AgentConversation.moc"
