/*
 * Tests the tab operations on a session's conversations: create, close, close all, close others,
 * move and rename. It uses a session built directly, with no sidebar or files and no project
 * loading. Each test starts from the single conversation a new session holds. makeThree records
 * that conversation's id and adds two more, giving tabs a, b and c in that order with c active.
 * The helper ids reads the pane's current order, which most checks compare against.
 */
#include <QSignalSpy>
#include <QTest>

#include "core/agent/AgentConversation.h"
#include "core/session/ProjectSession.h"

namespace {

QList<QUuid> ids(const ProjectSession &session)
{
    QList<QUuid> result;
    for (const AgentConversation *conversation : session.agentPane().conversations())
        result.append(conversation->id());
    return result;
}

} // namespace

class tst_ConversationTabs : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void newConversationIsAppendedAndActive();
    void closingTheOnlyTabLeavesAFreshOne();
    void closingTheActiveTabActivatesTheLast();
    void theRunningConversationCannotBeClosed();
    void closeAllWhileATurnRuns();
    void closeOthers();
    void move_data();
    void move();
    void rename_data();
    void rename();

private:
    void makeThree();

    std::unique_ptr<ProjectSession> m_session;
    QUuid m_a;
    QUuid m_b;
    QUuid m_c;
};

void tst_ConversationTabs::init()
{
    m_session =
        std::make_unique<ProjectSession>(u"Harbour"_qs, u"harbour"_qs, u"alice"_qs,
                                         ProjectType::Film, QList<SidebarSection>(), QStringList());
}

void tst_ConversationTabs::cleanup()
{
    m_session.reset();
}

void tst_ConversationTabs::makeThree()
{
    // The first id must be read before newConversation makes another conversation active.
    m_a = m_session->agentPane().activeConversation()->id();
    m_b = m_session->newConversation()->id();
    m_c = m_session->newConversation()->id();
}

void tst_ConversationTabs::newConversationIsAppendedAndActive()
{
    // Adding one tab must emit conversationsChanged exactly once.
    QSignalSpy changed(&m_session->agentPane(), &AgentPaneState::conversationsChanged);
    const QUuid first = m_session->agentPane().activeConversation()->id();
    AgentConversation *added = m_session->newConversation();
    QCOMPARE(ids(*m_session), (QList<QUuid>{first, added->id()}));
    QCOMPARE(m_session->agentPane().activeConversationId(), added->id());
    QCOMPARE(changed.count(), 1);
    // The new conversation must come with its messages-changed callback already set.
    QVERIFY(added->onMessagesChanged());
}

void tst_ConversationTabs::closingTheOnlyTabLeavesAFreshOne()
{
    const QUuid only = m_session->agentPane().activeConversation()->id();
    // Closing the last tab replaces it with a fresh one, so the pane is never empty and the active
    // id points at the replacement.
    m_session->closeConversation(only);
    QCOMPARE(m_session->agentPane().conversations().size(), 1);
    QVERIFY(m_session->agentPane().activeConversation()->id() != only);
    QCOMPARE(m_session->agentPane().activeConversationId(),
             m_session->agentPane().activeConversation()->id());
    QVERIFY(m_session->agentPane().activeConversation()->onMessagesChanged());
    m_session->closeConversation(QUuid::createUuid()); // unknown: nothing
    QCOMPARE(m_session->agentPane().conversations().size(), 1);
}

void tst_ConversationTabs::closingTheActiveTabActivatesTheLast()
{
    makeThree();
    m_session->agentPane().setActiveConversationId(m_a);
    m_session->closeConversation(m_a);
    QCOMPARE(ids(*m_session), (QList<QUuid>{m_b, m_c}));
    // Closing the active tab a activates the last remaining tab, c, not its neighbour b.
    QCOMPARE(m_session->agentPane().activeConversationId(), m_c);
    m_session->agentPane().setActiveConversationId(m_b);
    m_session->closeConversation(m_c); // not the active one: the active tab stays
    QCOMPARE(m_session->agentPane().activeConversationId(), m_b);
}

void tst_ConversationTabs::theRunningConversationCannotBeClosed()
{
    makeThree();
    // Both the busy flag and the busy id are set. Closing b is refused, while closing any other
    // tab still works.
    m_session->agentPane().setAgentBusy(true);
    m_session->agentPane().setBusyConversationId(m_b);
    m_session->closeConversation(m_b);
    QCOMPARE(ids(*m_session), (QList<QUuid>{m_a, m_b, m_c}));
    m_session->closeConversation(m_a);
    QCOMPARE(ids(*m_session), (QList<QUuid>{m_b, m_c}));
}

void tst_ConversationTabs::closeAllWhileATurnRuns()
{
    makeThree();
    m_session->agentPane().setActiveConversationId(m_a);
    m_session->agentPane().setAgentBusy(true);
    m_session->agentPane().setBusyConversationId(m_b);
    // b is running, so it survives close-all and becomes active even though a was the active tab.
    m_session->closeAllConversations();
    QCOMPARE(ids(*m_session), QList<QUuid>{m_b});
    QCOMPARE(m_session->agentPane().activeConversationId(), m_b);

    // Once the turn has ended, close-all removes b too and leaves a fresh tab.
    m_session->agentPane().setAgentBusy(false);
    m_session->agentPane().setBusyConversationId(std::nullopt);
    m_session->closeAllConversations();
    QCOMPARE(m_session->agentPane().conversations().size(), 1);
    QVERIFY(m_session->agentPane().activeConversation()->id() != m_b);
    QCOMPARE(m_session->agentPane().activeConversationId(),
             m_session->agentPane().activeConversation()->id());
}

void tst_ConversationTabs::closeOthers()
{
    makeThree();
    m_session->agentPane().setActiveConversationId(m_c);
    // Only b stays, and it becomes active even though c was active.
    m_session->closeOtherConversations(m_b);
    QCOMPARE(ids(*m_session), QList<QUuid>{m_b});
    QCOMPARE(m_session->agentPane().activeConversationId(), m_b);

    // An unknown id closes everything and leaves a fresh tab.
    m_session->closeOtherConversations(QUuid::createUuid());
    QCOMPARE(m_session->agentPane().conversations().size(), 1);
    QVERIFY(m_session->agentPane().activeConversation()->id() != m_b);
}

void tst_ConversationTabs::move_data()
{
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("over");
    QTest::addColumn<QList<int>>("order");
    // The moved tab takes the target's place. For example, moving a onto c in a, b, c gives b, c,
    // a, and moving c onto a gives c, a, b.
    QTest::newRow("first over last") << 0 << 2 << QList<int>{1, 2, 0};
    QTest::newRow("last over first") << 2 << 0 << QList<int>{2, 0, 1};
    QTest::newRow("over a neighbour") << 0 << 1 << QList<int>{1, 0, 2};
    QTest::newRow("over itself") << 1 << 1 << QList<int>{0, 1, 2};
}

void tst_ConversationTabs::move()
{
    QFETCH(int, from);
    QFETCH(int, over);
    QFETCH(QList<int>, order);
    makeThree();
    const QList<QUuid> before{m_a, m_b, m_c};
    m_session->moveConversation(before.at(from), before.at(over));
    QList<QUuid> expected;
    for (int index : order)
        expected.append(before.at(index));
    QCOMPARE(ids(*m_session), expected);
    // An unknown target leaves the order unchanged.
    m_session->moveConversation(m_a, QUuid::createUuid());
    QCOMPARE(ids(*m_session), expected);
}

void tst_ConversationTabs::rename_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<std::optional<QString>>("customTitle");
    // Spaces and tabs at both ends are trimmed.
    QTest::newRow("trimmed") << u" \tPilot notes\t "_qs
                             << std::optional<QString>(u"Pilot notes"_qs);
    // A blank name clears the custom title back to none instead of storing an empty one.
    QTest::newRow("only spaces clears it") << u"   "_qs << std::optional<QString>();
    // Only spaces and tabs are trimmed, so a leading newline survives.
    QTest::newRow("newlines are not trimmed")
        << u"\nPilot"_qs << std::optional<QString>(u"\nPilot"_qs);
}

void tst_ConversationTabs::rename()
{
    QFETCH(QString, name);
    QFETCH(std::optional<QString>, customTitle);
    AgentConversation *conversation = m_session->agentPane().activeConversation();
    // Starting with a custom title shows that renaming replaces or clears an existing one.
    conversation->setCustomTitle(u"Before"_qs);
    m_session->renameConversation(conversation->id(), name);
    QCOMPARE(conversation->customTitle(), customTitle);
}

QTEST_GUILESS_MAIN(tst_ConversationTabs)
#include "tst_ConversationTabs.moc"
