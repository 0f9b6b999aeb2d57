/*
 * Checks how AgentContext sizes the agent's context for a ProjectSession: a character-count
 * estimate before any turn, the service's reported breakdown after one, the context window chosen
 * from the model settings, and the file snapshots sent with a request. Each test builds a fresh
 * session from makeSession over the six-file sidebar from sections(), wraps it in an AgentContext
 * that reads the session live, then changes the session and compares the answers. The last two
 * tests cover slash-command suggestions for skill files and the folding of thought blocks, both
 * reached through the same session.
 */
#include <memory>

#include <QTest>

#include "core/agent/AgentConversation.h"
#include "core/agent/AgentTestFiles.h"
#include "core/agent/ThoughtFolds.h"
#include "core/session/AgentContext.h"
#include "core/session/ProjectSession.h"
#include "core/session/SkillCommandsMenu.h"

namespace {

using AgentTestFiles::file;

// Paths and texts sized so the estimate is easy to follow: paths 13 + 14 + 15 + 23 + 23 + 19
// characters, each plus 4.
QList<SidebarSection> sections()
{
    // One section holds every file; the audio entry has no text and a true third argument, and
    // projectSnapshot later reports it as "(binary audio)".
    return {SidebarSection{
        u"all"_qs,
        u"All"_qs,
        {file(u"slatebox.yaml"_qs, QString(40, u'm')),
         file(u"bible/world.md"_qs, QString(20, u'w')),
         file(u"script.fountain"_qs, QString(100, u's')),
         file(u".slatebox/rules/tone.md"_qs, QString(8, u'r')),
         file(u".slatebox/skills/pitch.md"_qs, u"---\ndescription: Write a pitch\n---\n"_qs),
         file(u"audio/theme.MP3"_qs, {}, true)}}};
}

std::unique_ptr<ProjectSession> makeSession()
{
    auto session =
        std::make_unique<ProjectSession>(u"Night Shift"_qs, u"night-shift"_qs, u"kestrel"_qs,
                                         ProjectType::Series, sections(), QStringList{});
    // Auto model choice is on, which leaves contextWindowTokens empty until a turn reports a
    // window; windowFollowsTheModelChoice turns it off.
    session->agentPane().setAgentAuto(true);
    session->agentPane().setAgentModelId(u"grok-4.6"_qs);
    return session;
}

// Keeps only the token counts, in slice order, so a breakdown compares as a plain list.
QList<qint64> tokens(const QList<ContextSlice> &slices)
{
    QList<qint64> result;
    for (const ContextSlice &slice : slices)
        result.append(slice.tokens);
    return result;
}

} // namespace

class tst_AgentContext : public QObject {
    Q_OBJECT

private slots:
    void estimateBeforeTheFirstTurn();
    void serviceBreakdownAfterATurn();
    void windowFollowsTheModelChoice();
    void snapshotAndFrozenLayout();
    void slashCommands();
    void thoughtFolds();
};

void tst_AgentContext::estimateBeforeTheFirstTurn()
{
    const auto session = makeSession();
    const AgentContext context(*session);
    // The 12-character message matches the final slice of 3 (12 / 4).
    session->agentPane().activeConversation()->setMessages({AgentMessage::user(QString(12, u'u'))});
    // Paths 13+14+15+23+25+15 = 105, plus 6 × 4 = 129; core 40 + 20 = 60; 189 / 4 = 47.
    QCOMPARE(tokens(context.estimatedBreakdown()), (QList<qint64>{47, 2, 3}));
    QCOMPARE(context.contextBreakdown(), context.estimatedBreakdown());
    // With no turn yet the used total is the estimate's sum, 47 + 2 + 3 = 52.
    QCOMPARE(context.contextTokensUsed(), 52);
    QCOMPARE(context.contextWindowTokens(), std::nullopt);
    // No window is known, so usage divides by the 15000 the test expects as the fallback.
    QCOMPARE(context.contextUsage(), 52.0 / 15000.0);

    // The file of the active editor tab counts as a core file.
    session->setActiveTab(u"script.fountain"_qs);
    // The 100-character script joins the core text: 129 + 60 + 100 = 289, and 289 / 4 rounds down
    // to 72.
    QCOMPARE(tokens(context.estimatedBreakdown()), (QList<qint64>{72, 2, 3}));
}

void tst_AgentContext::serviceBreakdownAfterATurn()
{
    const auto session = makeSession();
    const AgentContext context(*session);
    AgentConversation *first = session->agentPane().activeConversation();
    // The service reports 10000 input tokens against a 256000 window, with a five-part prompt
    // breakdown summing to 7000.
    first->setLastUsage(AgentTurnUsage{10000, 50, u"grok-4.6"_qs, 256000,
                                       AgentTurnUsage::PromptBreakdown{3000, 2000, 0, 1000, 1000}});
    // The parts are scaled to the 10000 input tokens: 3000 of 7000 is about 4285.7, 2000 about
    // 2857.1, each 1000 about 1428.6, and the expected counts add up to exactly 10000.
    QCOMPARE(tokens(context.contextBreakdown()), (QList<qint64>{4285, 2857, 0, 1429, 1429}));
    QCOMPARE(context.contextTokensUsed(), 10000);
    QCOMPARE(context.contextWindowTokens(), 256000);
    QCOMPARE(context.contextUsage(), 10000.0 / 256000.0);

    // Another tab without a turn shows its own estimate.
    session->newConversation();
    // The new tab has no usage of its own, so it gets the three-slice estimate rather than the
    // first tab's service breakdown.
    QCOMPARE(context.contextBreakdown().size(), 3);
    session->agentPane().setActiveConversationId(first->id());
    QCOMPARE(context.contextBreakdown().size(), 5);
}

void tst_AgentContext::windowFollowsTheModelChoice()
{
    const auto session = makeSession();
    const AgentContext context(*session);
    session->agentPane().setAgentAuto(false);
    // With auto off the window comes from the chosen model id: 2000000 for the first, 500000 for
    // the second.
    QCOMPARE(context.contextWindowTokens(), 2000000);
    session->agentPane().setAgentModelId(u"claude-opus-5"_qs);
    QCOMPARE(context.contextWindowTokens(), 500000);
    session->agentPane().activeConversation()->setLastUsage(
        AgentTurnUsage{1000, 10, u"claude-opus-5"_qs, std::nullopt, std::nullopt});
    // A usage report without a window leaves the model's window in place.
    QCOMPARE(context.contextWindowTokens(), 500000);
    QCOMPARE(context.contextUsage(), 1000.0 / 500000.0);
}

void tst_AgentContext::snapshotAndFrozenLayout()
{
    const auto session = makeSession();
    const AgentContext context(*session);
    FileIndex files = session->files().index();
    files[u"bible/world.md"_qs].contents = u"Edited, not saved."_qs;
    session->files().setIndex(files);
    const QList<AgentChatBody::File> snapshot = context.projectSnapshot();
    QCOMPARE(snapshot.size(), 6);
    QCOMPARE(snapshot.at(0).path, u".slatebox/rules/tone.md"_qs);
    QCOMPARE(snapshot.at(2).contents, u"(binary audio)"_qs);
    QCOMPARE(snapshot.at(3).contents, u"Edited, not saved."_qs);

    AgentConversation *conversation = session->agentPane().activeConversation();
    // The layout is fixed per conversation: a file added afterwards stays out of it, while a new
    // conversation's layout includes it.
    const QStringList layout = context.layoutSnapshot(*conversation);
    files.insert(u"bible/new.md"_qs, file(u"bible/new.md"_qs, u"new"_qs));
    session->files().setIndex(files);
    QCOMPARE(context.layoutSnapshot(*conversation), layout);
    QVERIFY(context.layoutSnapshot(*session->newConversation()).contains(u"bible/new.md"_qs));
}

void tst_AgentContext::slashCommands()
{
    const auto session = makeSession();
    AgentConversation *conversation = session->agentPane().activeConversation();
    const QList<ChatAttachment> images{
        {QUuid::createUuid(), u"a.png"_qs, u"image/png"_qs, u"AAAA"_qs}};
    conversation->setPendingAttachments(images);

    // Matching ignores case: "/PI" finds the pitch skill, described by its front-matter
    // description.
    conversation->setComposer(u"/PI"_qs);
    QCOMPARE(session->composerSlashSuggestions(),
             (QList<SkillCommand>{{u"pitch"_qs, u"Write a pitch"_qs}}));
    // Completing writes the command and a trailing space but keeps the pending image, and the
    // finished command suggests nothing more.
    session->completeSlashCommand(u"pitch"_qs);
    QCOMPARE(conversation->composer(), u"/pitch "_qs);
    QCOMPARE(conversation->pendingAttachments(), images);
    QVERIFY(session->composerSlashSuggestions().isEmpty());

    // A skill the agent has just written is offered at once.
    FileIndex files = session->files().index();
    // An empty skill file counts too: "/p" now offers both, and the menu still lists pitch first.
    files.insert(u".slatebox/skills/plan.md"_qs, file(u".slatebox/skills/plan.md"_qs, {}));
    session->files().setIndex(files);
    conversation->setComposer(u"/p"_qs);
    QCOMPARE(session->composerSlashSuggestions().size(), 2);
    QCOMPARE(SkillCommandsMenu(*session).skillCommands().at(0).name, u"pitch"_qs);
}

// Folding is view state beside the transcript: one click unfolds, the next folds again.
void tst_AgentContext::thoughtFolds()
{
    auto session = makeSession();
    const QUuid message = QUuid::createUuid();
    // Keys combine the message id and the thought's index; toggling index 1 twice removes it,
    // leaving only index 0 open.
    session->toggleThought(message, 1);
    QCOMPARE(session->agentPane().expandedThoughts(),
             (QSet<QString>{ThoughtFolds::thoughtKey(message, 1)}));
    session->toggleThought(message, 0);
    session->toggleThought(message, 1);
    QCOMPARE(session->agentPane().expandedThoughts(),
             (QSet<QString>{ThoughtFolds::thoughtKey(message, 0)}));

    QVERIFY(!session->agentPane().liveThinkingCollapsed());
    session->toggleLiveThinking();
    QVERIFY(session->agentPane().liveThinkingCollapsed());
    session->toggleLiveThinking();
    QVERIFY(!session->agentPane().liveThinkingCollapsed());
}

QTEST_GUILESS_MAIN(tst_AgentContext)
#include "tst_AgentContext.moc"
