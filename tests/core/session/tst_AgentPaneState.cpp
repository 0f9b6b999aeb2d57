/*
 * Tests AgentPaneState, the QObject holding the agent pane's view state for a ProjectSession. Two
 * data-driven tests share the property table from addPaneRows: one writes through Qt's meta-object
 * system to check that each property notifies once per real change, the other checks that the
 * session reaches these properties only through agentPane and declares none of the same name. The
 * remaining tests cover the signals for streamed reasoning and the parent-child ownership of
 * conversations.
 */
#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "core/agent/AgentConversation.h"
#include "core/session/AgentPaneState.h"
#include "core/session/ProjectSession.h"

class TestAgentPaneState : public QObject {
    Q_OBJECT

    // Every property of the pane, with a value other than its initial one.
    static void addPaneRows()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        // Each row is named after its property, so a failing row names the property it was
        // testing.
        const auto row = [](const char *name, const QVariant &value) {
            QTest::newRow(name) << QByteArray(name) << value;
        };
        row("agentMode", QVariant::fromValue(AgentMode::Agent));
        row("agentAuto", QVariant(false));
        row("agentModelId", QVariant("claude-opus-5"));
        row("activeConversationId", QVariant::fromValue(QUuid::createUuid()));
        row("agentVisible", QVariant(false));
        row("agentBusy", QVariant(true));
        row("busyConversationId", QVariant::fromValue(std::optional<QUuid>(QUuid::createUuid())));
        row("agentActivity", QVariant::fromValue(std::optional<QString>("Reading")));
        row("agentReasoning", QVariant::fromValue(std::optional<QString>("Hm")));
        row("liveThinkingCollapsed", QVariant(true));
        row("expandedThoughts", QVariant::fromValue(QSet<QString>{"k"}));
    }

private slots:
    // Sessions restore the agent preferences stored for their project.
    void init() { QSettings().clear(); }

    void propertiesNotifyOnceAndNotOnEqualValues_data() { addPaneRows(); }

    void propertiesNotifyOnceAndNotOnEqualValues()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        // A bare pane in Ask mode with no parent, so the agentMode row's Agent value is a real
        // change.
        AgentPaneState pane(AgentMode::Ask, nullptr);
        const QMetaProperty metaProperty =
            pane.metaObject()->property(pane.metaObject()->indexOfProperty(property));
        QVERIFY(metaProperty.isValid());
        QSignalSpy spy(&pane, metaProperty.notifySignal());

        // Writing back the current value must stay silent; writing the new value twice must then
        // notify exactly once and store it.
        QVERIFY(metaProperty.write(&pane, metaProperty.read(&pane)));
        QCOMPARE(spy.count(), 0);
        QVERIFY(metaProperty.write(&pane, value));
        QVERIFY(metaProperty.write(&pane, value));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(metaProperty.read(&pane), value);
    }

    // The pane's state has one owner: views read and hear it on the pane under the session's
    // agent names, and the session keeps no copy of its own that could drift from it.
    void sessionLeavesThePanesStateToThePane_data() { addPaneRows(); }

    void sessionLeavesThePanesStateToThePane()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        ProjectSession session("Harbour Lights", "harbour", "kestrel", ProjectType::Series, {}, {});
        AgentPaneState &pane = session.agentPane();
        const QMetaProperty onPane =
            pane.metaObject()->property(pane.metaObject()->indexOfProperty(property));
        QVERIFY(onPane.isValid());
        // -1 means the session's meta-object has no property of that name.
        QCOMPARE(session.metaObject()->indexOfProperty(property), -1);
        QSignalSpy told(&pane, onPane.notifySignal());
        QVERIFY(onPane.write(&pane, value));
        QCOMPARE(told.count(), 1);
        QCOMPARE(onPane.read(&pane), value);
    }

    void streamedReasoningIsRetoldPieceByPiece()
    {
        ProjectSession session("Harbour Lights", "harbour", "kestrel", ProjectType::Series, {}, {});
        // Each appended piece is told on its own, while agentReasoningChanged fires for the
        // accumulated whole.
        QSignalSpy pieces(&session.agentPane(), &AgentPaneState::agentReasoningAppended);
        QSignalSpy whole(&session.agentPane(), &AgentPaneState::agentReasoningChanged);
        session.agentPane().appendAgentReasoning(u"Weigh");
        session.agentPane().appendAgentReasoning(u"ing");
        QCOMPARE(pieces.count(), 2);
        // The second signal carries only its own piece, not the joined text.
        QCOMPARE(pieces.at(1).first().toString(), QStringLiteral("ing"));
        QCOMPARE(whole.count(), 2);
        QCOMPARE(session.agentPane().agentReasoning(), std::optional<QString>("Weighing"));
    }

    // The conversations belong to the pane, which belongs to the session: one left out of the
    // list goes, and the rest go with the session.
    void paneOwnsItsConversations()
    {
        auto session = std::make_unique<ProjectSession>("Harbour Lights", "harbour", "kestrel",
                                                        ProjectType::Series,
                                                        QList<SidebarSection>{}, QStringList{});
        QPointer<AgentConversation> first = session->agentPane().conversations().first();
        QPointer<AgentConversation> second = new AgentConversation();
        // Replacing the list with one that omits the first conversation reparents the new one to
        // the pane.
        session->agentPane().setConversations({second});
        QCOMPARE(second->parent(), &session->agentPane());
        // QTRY_VERIFY polls, since the dropped conversation may be deleted only after control
        // returns to the event loop; the QPointer goes null once it is.
        QTRY_VERIFY(!first);
        // Destroying the session destroys the pane and, as its child, the second conversation.
        session.reset();
        QVERIFY(!second);
    }
};

QTEST_GUILESS_MAIN(TestAgentPaneState)
#include "tst_AgentPaneState.moc"
