// A turn of the reference service's agent, scripted step by step, driven through the real pane:
// what the user sees while it streams and after it ends.

#include <memory>

#include <QDir>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "core/agent/AgentConversation.h"
#include "core/agent/ContextUsageText.h"
#include "core/git/GitClient.h"
#include "core/git/GitThreadCheck.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/service/SharedNetwork.h"
#include "core/session/AgentTurn.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "support/ServerProcess.h"
#include "support/ServiceRequest.h"
#include "ui/agent/AgentPaneView.h"
#include "ui/agent/ComposerTextEdit.h"
#include "ui/agent/ComposerView.h"
#include "ui/agent/ContextUsageRing.h"
#include "ui/agent/TranscriptTabs.h"
#include "ui/agent/TranscriptTextView.h"

using namespace Qt::StringLiterals;

namespace {

// This token matches the "--user alice=token" argument passed to the server, so both the test's
// requests and the saved device token act as alice.
const QString token = u"alice-token-1"_s;
const QString org = u"alice"_s;

// Wraps one agent event together with the pause that precedes it. The script posted to
// /v1/test/agent-turn is a list of these steps.
QJsonObject step(const QJsonObject &event, int pauseMs = 5)
{
    return {{u"pauseMs"_s, pauseMs}, {u"event"_s, event}};
}

} // namespace

// The service process, the network manager and the clone folder live for the whole test case. The
// pane is a member and is reset before the session it views goes away.
class tst_AgentPaneIntegration : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void scriptedTurnThroughThePane();

private:
    QJsonObject request(const QByteArray &verb, const QString &path, const QJsonObject &body);
    std::unique_ptr<ProjectSession> openNewProject(const QString &slug);
    QString transcriptText() const;

    ServerProcess m_server;
    QNetworkAccessManager m_network;
    QTemporaryDir m_clones;
    std::unique_ptr<AgentPaneView> m_pane;
};

void tst_AgentPaneIntegration::initTestCase()
{
    // The secret store is set before saveDeviceToken() runs, so the token is stored in it.
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    GitClient::setFallbackIdentity(u"Alice"_s, u"alice@x.test"_s);
    // The test stops here, reporting the server's own error message, if the service does not
    // start.
    QVERIFY2(m_server.start({u"--user"_s, u"alice="_s + token, u"--test-hooks"_s}),
             qPrintable(m_server.errorString()));
    KeychainStore::saveDeviceToken(token, m_server.baseUrl());
    QSettings().setValue(u"apiBaseURL"_s, m_server.baseUrl().toString());
    // The code under test is given m_network, the same manager that request() uses.
    SharedNetwork::setManager(&m_network);
    // Chats saved by an earlier run of this test would come back with their usage.
    QDir(ChatStore::chatsRoot()).removeRecursively();
}

QJsonObject tst_AgentPaneIntegration::request(const QByteArray &verb, const QString &path,
                                              const QJsonObject &body)
{
    return ServiceRequest::send(m_network, m_server.baseUrl(), token, verb, path, body);
}

std::unique_ptr<ProjectSession> tst_AgentPaneIntegration::openNewProject(const QString &slug)
{
    // The service creates the project for alice. Its reply supplies the cloneUrl cloned below.
    const QJsonObject created = request(
        "POST", u"/v1/projects"_s,
        {{u"org"_s, org}, {u"slug"_s, slug}, {u"title"_s, u"Harbour"_s}, {u"type"_s, u"film"_s}});
    const QString clone = m_clones.filePath(slug);
    {
        // The guard is scoped to the clone alone, which is the only git call here made on the UI
        // thread.
        const GitThreadCheck::AllowOnUiThread deliberately;
        GitClient::clone(created.value(u"cloneUrl"_s).toString(), clone);
    }
    auto session = std::unique_ptr<ProjectSession>(ProjectLoader::load(clone, org, slug));
    // Agent mode is set before the pane is built on this session.
    session->agentPane().setAgentMode(AgentMode::Agent);
    return session;
}

QString tst_AgentPaneIntegration::transcriptText() const
{
    return m_pane->transcripts()->currentView()->toPlainText();
}

void tst_AgentPaneIntegration::scriptedTurnThroughThePane()
{
    auto session = openNewProject(u"pane-turn"_s);
    QVERIFY(session);
    const QString overview = u"bible/overview.md"_s;
    const QStringList tabsBefore = session->openTabs();
    // With 120000 input tokens in a 200000 window, the ring should show about 0.6, and more if
    // other tokens are counted.
    const QJsonObject usage{{u"inputTokens"_s, 120000},
                            {u"outputTokens"_s, 400},
                            {u"model"_s, u"grok-4.6"_s},
                            {u"contextWindow"_s, 200000}};
    // The two 400 ms pauses keep the turn running long enough for the streamed reasoning to be
    // caught on screen before the reply folds it.
    const QJsonArray steps{
        step({{u"reasoning"_s, u"The overview needs a calmer opening."_s}}),
        // Long enough to see the live reasoning on screen.
        step({{u"reasoning"_s, u" Keep the harbour image."_s}}, 400),
        step({{u"tool"_s, QJsonObject{{u"name"_s, u"write"_s}, {u"detail"_s, overview}}}}, 400),
        step({{u"edit"_s,
               QJsonObject{{u"path"_s, overview}, {u"contents"_s, u"# Overview\n\nCalm.\n"_s}}}}),
        step({{u"delta"_s, u"Rewrote the overview"_s}}),
        step({{u"delta"_s, u" around the harbour."_s}}), step({{u"usage"_s, usage}}),
        step({{u"done"_s, true}})};
    // The script is posted before the message is sent, so the next agent turn plays it.
    request("POST", u"/v1/test/agent-turn"_s, {{u"steps"_s, steps}});

    m_pane = std::make_unique<AgentPaneView>(*session);
    m_pane->resize(360, 700);
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    auto *ring = m_pane->findChild<ContextUsageRing *>();
    // The starting arc is kept so the test can prove later that the usage actually moved the ring.
    const double ringBefore = ring->arcFraction();

    // The spy is created before sending so the end of the turn cannot be missed.
    QSignalSpy ended(&session->agentTurn(), &AgentTurn::turnEnded);
    ComposerTextEdit *field = m_pane->composer()->field();
    field->setFocus();
    QTest::keyClicks(field, u"Calm the overview"_s);
    QTest::keyClick(field, Qt::Key_Return);

    // The reasoning streams under "Thinking" while the turn runs.
    QTRY_VERIFY_WITH_TIMEOUT(transcriptText().contains(u"Keep the harbour image."_s), 10000);
    QVERIFY2(transcriptText().contains(u"Thinking"_s), qPrintable(transcriptText()));

    // The turn may already have ended; if it has not, the test waits up to 30 seconds.
    QVERIFY(!ended.isEmpty() || ended.wait(30000));
    // Flushing moves any streamed text that is still pending into the view before its text is
    // read.
    m_pane->transcripts()->currentView()->flush();
    const QString text = transcriptText();
    // The reasoning is folded once the reply starts; notes come before the reply.
    QVERIFY2(!text.contains(u"Keep the harbour image."_s), qPrintable(text));
    // The expected order is the user's message, then the "Wrote:" note for the edit, then the
    // reply.
    const qsizetype note = text.indexOf(u"Wrote: bible/overview.md"_s);
    const qsizetype reply = text.indexOf(u"Rewrote the overview around the harbour."_s);
    QVERIFY2(note >= 0 && reply > note, qPrintable(text));
    QVERIFY2(text.indexOf(u"Calm the overview"_s) < note, qPrintable(text));

    // The edit reached the session and opened nothing.
    QCOMPARE(session->files().index().value(overview).contents, u"# Overview\n\nCalm.\n"_s);
    QCOMPARE(session->openTabs(), tabsBefore);

    // The usage fills the ring: the turn's tokens over the model's window.
    QCOMPARE(session->contextWindowTokens(), std::make_optional<qint64>(200000));
    // Example: 120400 tokens used gives 120400 / 200000 = 0.602.
    const double used = double(session->contextTokensUsed()) / 200000;
    QVERIFY2(session->contextTokensUsed() >= 120000, qPrintable(QString::number(used)));
    // QTRY retries until the ring shows the fraction, since the ring may update after the turn has
    // ended.
    QTRY_COMPARE(ring->arcFraction(), ContextUsageText::ringFraction(used));
    QVERIFY2(ring->arcFraction() != ringBefore,
             qPrintable(u"%1 %2 %3"_s.arg(ringBefore).arg(used).arg(session->contextUsage())));
    QCOMPARE(m_pane->findChild<QWidget *>(u"agent-context-usage"_s)->toolTip(),
             ContextUsageText::ringHelp(used));
    // The pane holds a reference to the session, so it is destroyed before the local session is.
    m_pane.reset();
}

QTEST_MAIN(tst_AgentPaneIntegration)
#include "tst_AgentPaneIntegration.moc"
