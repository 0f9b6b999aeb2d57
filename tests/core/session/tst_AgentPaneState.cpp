#include <QMetaProperty>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "core/agent/AgentConversation.h"
#include "core/session/AgentPaneState.h"
#include "core/session/ProjectSession.h"

class TestAgentPaneState : public QObject {
    Q_OBJECT

private slots:
    // Sessions restore the agent preferences stored for their project.
    void init() { QSettings().clear(); }

    void propertiesNotifyOnceAndNotOnEqualValues_data()
    {
        QTest::addColumn<QByteArray>("property");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("mode") << QByteArray("mode") << QVariant::fromValue(AgentMode::Agent);
        QTest::newRow("automatic") << QByteArray("automatic") << QVariant(false);
        QTest::newRow("modelId") << QByteArray("modelId") << QVariant("claude-opus-5");
        QTest::newRow("activeConversationId")
            << QByteArray("activeConversationId") << QVariant::fromValue(QUuid::createUuid());
        QTest::newRow("visible") << QByteArray("visible") << QVariant(false);
        QTest::newRow("busy") << QByteArray("busy") << QVariant(true);
        QTest::newRow("busyConversationId")
            << QByteArray("busyConversationId")
            << QVariant::fromValue(std::optional<QUuid>(QUuid::createUuid()));
        QTest::newRow("activity") << QByteArray("activity")
                                  << QVariant::fromValue(std::optional<QString>("Reading"));
        QTest::newRow("reasoning")
            << QByteArray("reasoning") << QVariant::fromValue(std::optional<QString>("Hm"));
        QTest::newRow("liveThinkingCollapsed")
            << QByteArray("liveThinkingCollapsed") << QVariant(true);
        QTest::newRow("expandedThoughts")
            << QByteArray("expandedThoughts") << QVariant::fromValue(QSet<QString>{"k"});
    }

    void propertiesNotifyOnceAndNotOnEqualValues()
    {
        QFETCH(QByteArray, property);
        QFETCH(QVariant, value);
        AgentPaneState pane(AgentMode::Ask, nullptr);
        const QMetaProperty metaProperty =
            pane.metaObject()->property(pane.metaObject()->indexOfProperty(property));
        QVERIFY(metaProperty.isValid());
        QSignalSpy spy(&pane, metaProperty.notifySignal());

        QVERIFY(metaProperty.write(&pane, metaProperty.read(&pane)));
        QCOMPARE(spy.count(), 0);
        QVERIFY(metaProperty.write(&pane, value));
        QVERIFY(metaProperty.write(&pane, value));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(metaProperty.read(&pane), value);
    }

    // The pane's state has one owner: views read and hear it on the pane, and the session
    // keeps no copy under the old names that could drift from it.
    void sessionLeavesThePanesStateToThePane_data()
    {
        QTest::addColumn<QByteArray>("paneProperty");
        QTest::addColumn<QByteArray>("sessionProperty");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("mode") << QByteArray("mode") << QByteArray("agentMode")
                              << QVariant::fromValue(AgentMode::Agent);
        QTest::newRow("automatic")
            << QByteArray("automatic") << QByteArray("agentAuto") << QVariant(false);
        QTest::newRow("modelId") << QByteArray("modelId") << QByteArray("agentModelId")
                                 << QVariant("claude-opus-5");
        QTest::newRow("activeConversationId")
            << QByteArray("activeConversationId") << QByteArray("activeConversationId")
            << QVariant::fromValue(QUuid::createUuid());
        QTest::newRow("visible") << QByteArray("visible") << QByteArray("agentVisible")
                                 << QVariant(false);
        QTest::newRow("busy") << QByteArray("busy") << QByteArray("agentBusy") << QVariant(true);
        QTest::newRow("busyConversationId")
            << QByteArray("busyConversationId") << QByteArray("busyConversationId")
            << QVariant::fromValue(std::optional<QUuid>(QUuid::createUuid()));
        QTest::newRow("activity") << QByteArray("activity") << QByteArray("agentActivity")
                                  << QVariant::fromValue(std::optional<QString>("Reading"));
        QTest::newRow("reasoning") << QByteArray("reasoning") << QByteArray("agentReasoning")
                                   << QVariant::fromValue(std::optional<QString>("Hm"));
        QTest::newRow("liveThinkingCollapsed")
            << QByteArray("liveThinkingCollapsed") << QByteArray("liveThinkingCollapsed")
            << QVariant(true);
        QTest::newRow("expandedThoughts")
            << QByteArray("expandedThoughts") << QByteArray("expandedThoughts")
            << QVariant::fromValue(QSet<QString>{"k"});
    }

    void sessionLeavesThePanesStateToThePane()
    {
        QFETCH(QByteArray, paneProperty);
        QFETCH(QByteArray, sessionProperty);
        QFETCH(QVariant, value);
        ProjectSession session("Harbour Lights", "harbour", "kestrel", ProjectType::Series, {}, {});
        AgentPaneState &pane = session.agentPane();
        const QMetaProperty onPane =
            pane.metaObject()->property(pane.metaObject()->indexOfProperty(paneProperty));
        QVERIFY(onPane.isValid());
        QCOMPARE(session.metaObject()->indexOfProperty(sessionProperty), -1);
        QSignalSpy told(&pane, onPane.notifySignal());
        QVERIFY(onPane.write(&pane, value));
        QCOMPARE(told.count(), 1);
        QCOMPARE(onPane.read(&pane), value);
    }

    void streamedReasoningIsRetoldPieceByPiece()
    {
        ProjectSession session("Harbour Lights", "harbour", "kestrel", ProjectType::Series, {}, {});
        QSignalSpy pieces(&session.agentPane(), &AgentPaneState::reasoningAppended);
        QSignalSpy whole(&session.agentPane(), &AgentPaneState::reasoningChanged);
        session.agentPane().appendReasoning(u"Weigh");
        session.agentPane().appendReasoning(u"ing");
        QCOMPARE(pieces.count(), 2);
        QCOMPARE(pieces.at(1).first().toString(), QStringLiteral("ing"));
        QCOMPARE(whole.count(), 2);
        QCOMPARE(session.agentPane().reasoning(), std::optional<QString>("Weighing"));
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
        session->agentPane().setConversations({second});
        QCOMPARE(second->parent(), &session->agentPane());
        QTRY_VERIFY(!first);
        session.reset();
        QVERIFY(!second);
    }
};

QTEST_GUILESS_MAIN(TestAgentPaneState)
#include "tst_AgentPaneState.moc"
