// Two clones of one project at the reference service: the app's session, and a second one driven
// by the git command line. When the second pushed first, a save fetches, merges and pushes by
// itself; a true conflict stops it with both versions kept until the user decides.
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "SessionRepo.h"
#include "core/agent/AgentConversation.h"
#include "core/agent/AgentMessage.h"
#include "core/editor/LineMergeSide.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/project/LockFile.h"
#include "core/project/ProjectRef.h"
#include "core/service/APIEnvironment.h"
#include "core/service/SlateboxAPI.h"
#include "core/service/TaskOutcome.h"
#include "core/session/MergeConflicts.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectOpener.h"
#include "core/session/SessionSaver.h"
#include "support/ServerProcess.h"

using namespace Qt::StringLiterals;

namespace {

const QString token = u"alice-token-1"_s;

// Ten numbered lines: room for edits in different places.
QString numberedLines(const QMap<int, QString> &replaced = {})
{
    QString text;
    for (int line = 1; line <= 10; ++line)
        text += replaced.value(line, u"line %1"_s.arg(line)) + u'\n';
    return text;
}

// The first plain text file below `folder` in the session's index, in path order.
QString firstNonGroupFile(const ProjectSession &session, const QString &folder)
{
    QStringList paths;
    for (auto it = session.files().index().cbegin(); it != session.files().index().cend(); ++it) {
        if (it.key().startsWith(folder) && !it->isGroup() && !it->isBinary)
            paths.append(it.key());
    }
    paths.sort();
    return paths.value(0);
}

} // namespace

class tst_SaveMergeIntegration : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();

    void concurrentEditsMergeAndPush_data();
    void concurrentEditsMergeAndPush();
    void sameLineStopsForADecisionThenPushes_data();
    void sameLineStopsForADecisionThenPushes();
    void typingDuringAMergingSaveStaysOnTop();
    void typingThatClashesWithTheMergeIsAskedAbout();
    void aThirdPushDuringTheMergeIsMergedToo();
    void openingACloneBehindAndAheadMerges();

private:
    // A new project at the service, cloned by the command line into `m_cli`.
    bool createWithCommandLineClone(const QString &slug);
    // The app's clone of the project, opened as a session.
    std::unique_ptr<ProjectSession> openSession(const QString &slug);
    // Writes `files` in the command-line clone, commits them and pushes to main.
    bool commandLinePush(const QMap<QString, QString> &files, const QString &message);
    bool commandLine(const QStringList &arguments)
    {
        return SessionRepo::git(arguments, cli()).first;
    }
    QString cli() const { return m_scratch.path() + u"/cli"_s; }
    QString bare(const QString &slug) const
    {
        return m_server.dataDir() + u"/git/alice/"_s + slug + u".git"_s;
    }
    QString cliText(const QString &path) const
    {
        QFile file(cli() + u'/' + path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // git fsck finds nothing wrong in the service's repository, the app's clone and the
    // command line's.
    bool allClean(const QString &slug, const QString &appClone) const
    {
        return SessionRepo::git({u"--git-dir"_s, bare(slug), u"fsck"_s, u"--no-progress"_s})
                   .first &&
               SessionRepo::git({u"fsck"_s, u"--no-progress"_s}, appClone).first &&
               SessionRepo::git({u"fsck"_s, u"--no-progress"_s}, cli()).first;
    }

    ServerProcess m_server;
    QTemporaryDir m_scratch;
    QString m_cloneUrl;
};

void tst_SaveMergeIntegration::initTestCase()
{
    if (qEnvironmentVariableIsEmpty("SLATEBOX_SERVER_BINARY"))
        QSKIP("needs the reference service (SLATEBOX_SERVER_BINARY)");
    QVERIFY2(m_server.start({u"--user"_s, u"alice="_s + token}),
             qPrintable(m_server.errorString()));
    QSettings().setValue(u"apiBaseURL"_s, m_server.baseUrl().toString());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));
    auto store = std::make_shared<MemorySecretStore>();
    KeychainStore::setSecretStore(store);
    KeychainStore::saveDeviceToken(token, APIEnvironment::configured().baseURL);
    QVERIFY(m_scratch.isValid());
}

bool tst_SaveMergeIntegration::createWithCommandLineClone(const QString &slug)
{
    const auto created = TaskOutcome::wait(SlateboxAPI::current().createProject(
        u"alice"_s, slug, u"Harbour Lights"_s, ProjectType::Series));
    if (created.outcome != u"ok"_s)
        return false;
    QDir(cli()).removeRecursively();
    m_cloneUrl = created.value->cloneUrl;
    QUrl url(m_cloneUrl);
    url.setUserName(u"token"_s);
    url.setPassword(token);
    return SessionRepo::git({u"clone"_s, u"-q"_s, url.toString(), cli()}).first;
}

std::unique_ptr<ProjectSession> tst_SaveMergeIntegration::openSession(const QString &slug)
{
    const ProjectRef ref{u"alice"_s, slug};
    QDir(ref.localURL()).removeRecursively();
    QDir().mkpath(QFileInfo(ref.localURL()).absolutePath());
    try {
        const GitThreadCheck::AllowOnUiThread deliberately;
        GitClient::clone(m_cloneUrl, ref.localURL());
    } catch (const UserFacingError &error) {
        qWarning() << "clone:" << error.message();
        return nullptr;
    }
    return std::unique_ptr<ProjectSession>(
        QCoro::waitFor(ProjectOpener::open(ref.localURL(), {ref.org, ref.slug})));
}

bool tst_SaveMergeIntegration::commandLinePush(const QMap<QString, QString> &files,
                                               const QString &message)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        QDir().mkpath(QFileInfo(cli() + u'/' + it.key()).absolutePath());
        QFile file(cli() + u'/' + it.key());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(it.value().toUtf8()) < 0)
            return false;
    }
    return commandLine({u"add"_s, u"-A"_s}) && commandLine({u"commit"_s, u"-qm"_s, message}) &&
           commandLine({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD:main"_s});
}

void tst_SaveMergeIntegration::concurrentEditsMergeAndPush_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("base"); // every file's text before either side's edit
    QTest::addColumn<QString>("theirPath");
    QTest::addColumn<QString>("theirText");
    QTest::addColumn<QString>("myPath");
    QTest::addColumn<QString>("myText");
    QTest::addColumn<QString>("merged"); // the shared file's text afterwards, when they share one

    QTest::newRow("different files") << u"apart"_s << numberedLines() << u"bible/theirs.md"_s
                                     << numberedLines({{2, u"theirs"_s}}) << u"bible/mine.md"_s
                                     << numberedLines({{9, u"mine"_s}}) << QString();
    QTest::newRow("one file, different places")
        << u"together"_s << numberedLines() << u"bible/shared.md"_s
        << numberedLines({{2, u"theirs"_s}}) << u"bible/shared.md"_s
        << numberedLines({{9, u"mine"_s}}) << numberedLines({{2, u"theirs"_s}, {9, u"mine"_s}});
    QTest::newRow("pins of different shots")
        << u"pins"_s << LockFile::serialize({}) << u"slatebox.lock"_s
        << LockFile::serialize({{u"hash-b"_s, u"take-b"_s}}) << u"slatebox.lock"_s
        << LockFile::serialize({{u"hash-a"_s, u"take-a"_s}})
        << LockFile::serialize({{u"hash-a"_s, u"take-a"_s}, {u"hash-b"_s, u"take-b"_s}});
    const QString manifest = QString::fromUtf8(SampleProject::harbourManifest());
    const QString third = u"  - slug: s1e03\n    kind: episode\n    title: Fog\n"_s;
    const QString fourth = u"  - slug: s1e04\n    kind: episode\n    title: Tide\n"_s;
    QTest::newRow("new deliverables on both sides")
        << u"slates"_s << manifest << u"slatebox.yaml"_s << manifest + fourth << u"slatebox.yaml"_s
        << manifest + third << manifest + third + fourth;
}

void tst_SaveMergeIntegration::concurrentEditsMergeAndPush()
{
    QFETCH(QString, slug);
    QFETCH(QString, base);
    QFETCH(QString, theirPath);
    QFETCH(QString, theirText);
    QFETCH(QString, myPath);
    QFETCH(QString, myText);
    QFETCH(QString, merged);
    QVERIFY(createWithCommandLineClone(slug));
    QVERIFY(commandLinePush({{theirPath, base}, {myPath, base}}, u"base"_s));
    auto session = openSession(slug);
    QVERIFY(session);

    QVERIFY(commandLinePush({{theirPath, theirText}}, u"their edit"_s));
    session->updateContents(myPath, myText);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_s);

    const QString mine = merged.isEmpty() ? myText : merged;
    const QString theirs = merged.isEmpty() ? theirText : merged;
    // The service has both; the session shows what the merge made, clean and with fresh
    // baselines, without a reopen.
    QCOMPARE(SessionRepo::show(bare(slug), u"main:"_s + myPath), mine.trimmed());
    QCOMPARE(SessionRepo::show(bare(slug), u"main:"_s + theirPath), theirs.trimmed());
    QVERIFY(SessionRepo::log(bare(slug)).contains(u"their edit"_s));
    QCOMPARE(session->files().index().value(theirPath).contents, theirs);
    QCOMPARE(session->files().index().value(myPath).contents, mine);
    QVERIFY(session->files().dirtyPaths().isEmpty());
    {
        const GitThreadCheck::AllowOnUiThread deliberately;
        QCOMPARE(session->files().baseline(theirPath), std::optional<QString>(theirs));
    }
    // The other clone takes the merge as a fast-forward.
    QVERIFY(commandLine({u"pull"_s, u"-q"_s, u"--ff-only"_s, u"origin"_s, u"main"_s}));
    QCOMPARE(cliText(myPath), mine);
    QVERIFY(allClean(slug, *session->localURL()));
}

void tst_SaveMergeIntegration::sameLineStopsForADecisionThenPushes_data()
{
    QTest::addColumn<QString>("slug");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("mine");
    QTest::addColumn<QString>("theirs");
    QTest::addColumn<QString>("decided"); // their version as the user finally edits it

    QTest::newRow("one line both ways")
        << u"clash"_s << u"bible/shared.md"_s << numberedLines()
        << numberedLines({{5, u"my line five"_s}}) << numberedLines({{5, u"their line five"_s}})
        << numberedLines({{5, u"their line five, and mine"_s}});
    QTest::newRow("one shot pinned to different takes")
        << u"takes"_s << u"slatebox.lock"_s << LockFile::serialize({})
        << LockFile::serialize({{u"hash-a"_s, u"take-mine"_s}})
        << LockFile::serialize({{u"hash-a"_s, u"take-theirs"_s}})
        << LockFile::serialize({{u"hash-a"_s, u"take-theirs"_s}, {u"hash-b"_s, u"take-b"_s}});
}

void tst_SaveMergeIntegration::sameLineStopsForADecisionThenPushes()
{
    QFETCH(QString, slug);
    QFETCH(QString, path);
    QFETCH(QString, base);
    QFETCH(QString, mine);
    QFETCH(QString, theirs);
    QFETCH(QString, decided);
    const QString other = u"bible/other.md"_s;
    QVERIFY(createWithCommandLineClone(slug));
    QVERIFY(commandLinePush({{path, base}, {other, numberedLines()}}, u"base"_s));
    auto session = openSession(slug);
    QVERIFY(session);
    const QString root = *session->localURL();

    const QString theirOther = numberedLines({{1, u"their other edit"_s}});
    QVERIFY(commandLinePush({{path, theirs}, {other, theirOther}}, u"their edit"_s));
    session->updateContents(path, mine);
    session->save();
    QTRY_VERIFY(!session->saver().isSaving());

    // Stopped before the merge's commit: the service keeps their text, the file keeps mine on
    // disk and in memory, both versions wait in the conflict, and the chat names the file.
    QCOMPARE(SessionRepo::show(bare(slug), u"main:"_s + path), theirs.trimmed());
    QCOMPARE(session->files().index().value(path).contents, mine);
    QFile onDisk(root + u'/' + path);
    QVERIFY(onDisk.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(onDisk.readAll()), mine);
    const MergeConflict *conflict = session->mergeConflicts().find(path);
    QVERIFY(conflict);
    QCOMPARE(conflict->result.resolved(LineMergeSide::Ours), mine);
    QCOMPARE(conflict->result.resolved(LineMergeSide::Theirs), theirs);
    QCOMPARE(session->activeTab(), std::optional<QString>(path));
    const AgentConversation *chat = session->agentPane().activeConversation();
    QVERIFY(chat && !chat->messages().isEmpty());
    const QString shown = chat->messages().last().text;
    QVERIFY2(shown.startsWith(u"Save failed: Someone else changed the same lines of "_s + path),
             qPrintable(shown));
    // What merged by itself is already in the session.
    QCOMPARE(session->files().index().value(other).contents, theirOther);

    // Saving again before deciding changes nothing at the service.
    QCOMPARE(SessionOutcome::wait(session->saveNow()),
             u"Choose which version to keep of "_s + path + u", then save again."_s);
    QCOMPARE(SessionRepo::show(bare(slug), u"main:"_s + path), theirs.trimmed());

    // Their line taken, then edited: the next save completes the merge and pushes.
    session->mergeConflicts().resolve(path, LineMergeSide::Theirs);
    QCOMPARE(session->files().index().value(path).contents, theirs);
    session->updateContents(path, decided);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_s);
    QCOMPARE(SessionRepo::show(bare(slug), u"main:"_s + path), decided.trimmed());
    QCOMPARE(SessionRepo::show(bare(slug), u"main:"_s + other), theirOther.trimmed());
    // The merge commit has both histories: my save's commit and theirs.
    const QStringList log = SessionRepo::log(bare(slug));
    QVERIFY(log.contains(u"their edit"_s));
    QVERIFY(log.contains(u"save: "_s + path.section(u'/', -1)));
    QCOMPARE(SessionRepo::git({u"--git-dir"_s, bare(slug), u"rev-list"_s, u"--merges"_s,
                               u"--count"_s, u"main"_s})
                 .second,
             u"1"_s);
    QVERIFY(!QFile::exists(root + u"/.git/MERGE_HEAD"_s));
    QVERIFY(commandLine({u"pull"_s, u"-q"_s, u"--ff-only"_s, u"origin"_s, u"main"_s}));
    QCOMPARE(cliText(path), decided);
    QVERIFY(allClean(slug, root));
}

// Words typed while the save merges, on the very line their change arrives on: the typing stays,
// their line waits beside it, and no save goes on until one is chosen.
void tst_SaveMergeIntegration::typingThatClashesWithTheMergeIsAskedAbout()
{
    const QString path = u"bible/shared.md"_s;
    QVERIFY(createWithCommandLineClone(u"clashing"_s));
    QVERIFY(commandLinePush({{path, numberedLines()}}, u"base"_s));
    auto session = openSession(u"clashing"_s);
    QVERIFY(session);
    QVERIFY(commandLinePush({{path, numberedLines({{2, u"theirs"_s}})}}, u"their edit"_s));

    session->updateContents(path, numberedLines({{9, u"mine"_s}}));
    QCoro::Task<void> saving = session->saveNow();
    const QString typed = numberedLines({{2, u"typed"_s}, {9, u"mine"_s}});
    session->updateContents(path, typed);
    QCOMPARE(SessionOutcome::wait(std::move(saving)), u"ok"_s);

    const QString merged = numberedLines({{2, u"theirs"_s}, {9, u"mine"_s}});
    QCOMPARE(SessionRepo::show(bare(u"clashing"_s), u"main:"_s + path), merged.trimmed());
    QCOMPARE(session->files().index().value(path).contents, typed);
    const MergeConflict *conflict = session->mergeConflicts().find(path);
    QVERIFY(conflict);
    QCOMPARE(conflict->result.resolved(LineMergeSide::Theirs), merged);
    QCOMPARE(SessionOutcome::wait(session->saveNow()),
             u"Choose which version to keep of "_s + path + u", then save again."_s);
    QCOMPARE(SessionRepo::show(bare(u"clashing"_s), u"main:"_s + path), merged.trimmed());

    session->mergeConflicts().resolve(path, LineMergeSide::Theirs);
    QCOMPARE(session->files().index().value(path).contents, merged);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_s);
    QVERIFY(allClean(u"clashing"_s, *session->localURL()));
}

// Words typed while the save merges stay in the editor on top of the merged text, still to save.
void tst_SaveMergeIntegration::typingDuringAMergingSaveStaysOnTop()
{
    const QString path = u"bible/shared.md"_s;
    QVERIFY(createWithCommandLineClone(u"typing"_s));
    QVERIFY(commandLinePush({{path, numberedLines()}}, u"base"_s));
    auto session = openSession(u"typing"_s);
    QVERIFY(session);
    QVERIFY(commandLinePush({{path, numberedLines({{2, u"theirs"_s}})}}, u"their edit"_s));

    session->updateContents(path, numberedLines({{9, u"mine"_s}}));
    QCoro::Task<void> saving = session->saveNow();
    session->updateContents(path, numberedLines({{5, u"typed"_s}, {9, u"mine"_s}}));
    QCOMPARE(SessionOutcome::wait(std::move(saving)), u"ok"_s);

    QCOMPARE(SessionRepo::show(bare(u"typing"_s), u"main:"_s + path),
             numberedLines({{2, u"theirs"_s}, {9, u"mine"_s}}).trimmed());
    QCOMPARE(session->files().index().value(path).contents,
             numberedLines({{2, u"theirs"_s}, {5, u"typed"_s}, {9, u"mine"_s}}));
    QVERIFY(session->files().dirtyPaths().contains(path));
}

// Another clone pushes while the save merges: the service's receive hook moves main on to a
// commit waiting on a side branch just before the save's push lands, so that push is refused
// as stale and the save has to merge a second time.
void tst_SaveMergeIntegration::aThirdPushDuringTheMergeIsMergedToo()
{
    QVERIFY(createWithCommandLineClone(u"relay"_s));
    auto session = openSession(u"relay"_s);
    QVERIFY(session);
    QVERIFY(
        commandLinePush({{u"bible/second.md"_s, u"from the second clone\n"_s}}, u"second clone"_s));
    // The third clone's commit, on top of the second's, waits on a side branch.
    QFile third(cli() + u"/bible/third.md"_s);
    QVERIFY(third.open(QIODevice::WriteOnly));
    third.write("from the third clone\n");
    third.close();
    QVERIFY(commandLine({u"add"_s, u"-A"_s}));
    QVERIFY(commandLine({u"commit"_s, u"-qm"_s, u"third clone"_s}));
    QVERIFY(commandLine({u"push"_s, u"-q"_s, u"origin"_s, u"HEAD:refs/heads/third"_s}));

    const QString hook = bare(u"relay"_s) + u"/hooks/pre-receive"_s;
    QFile script(hook);
    QVERIFY(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n"
                 "cat >/dev/null\n"
                 "[ -e third-pushed ] && exit 0\n"
                 ": > third-pushed\n"
                 "env -u GIT_QUARANTINE_PATH -u GIT_OBJECT_DIRECTORY "
                 "-u GIT_ALTERNATE_OBJECT_DIRECTORIES git update-ref refs/heads/main "
                 "refs/heads/third\n");
    script.close();
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    const QString mine = firstNonGroupFile(*session, u"bible/"_s);
    QVERIFY(!mine.isEmpty());
    session->updateContents(mine, u"# Overview\n\nFrom the app.\n"_s);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_s);

    QVERIFY(QFile::exists(bare(u"relay"_s) + u"/third-pushed"_s));
    QCOMPARE(SessionRepo::show(bare(u"relay"_s), u"main:"_s + mine),
             u"# Overview\n\nFrom the app."_s);
    QCOMPARE(SessionRepo::show(bare(u"relay"_s), u"main:bible/second.md"_s),
             u"from the second clone"_s);
    QCOMPARE(SessionRepo::show(bare(u"relay"_s), u"main:bible/third.md"_s),
             u"from the third clone"_s);
    QCOMPARE(session->files().index().value(u"bible/third.md"_s).contents,
             u"from the third clone\n"_s);
    QVERIFY(commandLine({u"pull"_s, u"-q"_s, u"--ff-only"_s, u"origin"_s, u"main"_s}));
    QVERIFY(allClean(u"relay"_s, *session->localURL()));
}

// A save whose push failed left a commit behind, and another clone pushed since: opening the
// project merges, showing the one file that needs a decision, and the next save pushes it all.
void tst_SaveMergeIntegration::openingACloneBehindAndAheadMerges()
{
    const QString shared = u"bible/shared.md"_s;
    const QString other = u"bible/other.md"_s;
    QVERIFY(createWithCommandLineClone(u"reopen"_s));
    QVERIFY(commandLinePush({{shared, numberedLines()}, {other, numberedLines()}}, u"base"_s));
    auto session = openSession(u"reopen"_s);
    QVERIFY(session);
    const QString root = *session->localURL();
    session.reset();

    const QString mine = numberedLines({{3, u"my line three"_s}});
    QFile file(root + u'/' + shared);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(mine.toUtf8());
    file.close();
    QVERIFY(SessionRepo::git({u"commit"_s, u"-qam"_s, u"unpushed"_s}, root).first);
    const QString theirOther = numberedLines({{7, u"their seventh"_s}});
    QVERIFY(commandLinePush(
        {{shared, numberedLines({{3, u"their line three"_s}})}, {other, theirOther}},
        u"their edit"_s));

    session.reset(QCoro::waitFor(ProjectOpener::open(root, {u"alice"_s, u"reopen"_s})));
    QVERIFY(session);
    QCOMPARE(session->files().index().value(other).contents, theirOther);
    QCOMPARE(session->files().index().value(shared).contents, mine);
    QVERIFY(session->mergeConflicts().contains(shared));
    QCOMPARE(session->activeTab(), std::optional<QString>(shared));
    const AgentConversation *chat = session->agentPane().activeConversation();
    QVERIFY(chat && !chat->messages().isEmpty());
    QVERIFY(chat->messages().last().text.contains(shared));

    // Closed before deciding and opened again: the same question, and no save gets past it.
    session.reset();
    QVERIFY(QFile::exists(root + u"/.git/MERGE_HEAD"_s));
    session.reset(QCoro::waitFor(ProjectOpener::open(root, {u"alice"_s, u"reopen"_s})));
    QVERIFY(session);
    const MergeConflict *asked = session->mergeConflicts().find(shared);
    QVERIFY(asked);
    QCOMPARE(asked->result.resolved(LineMergeSide::Theirs),
             numberedLines({{3, u"their line three"_s}}));
    QCOMPARE(session->files().index().value(shared).contents, mine);
    QCOMPARE(session->files().index().value(other).contents, theirOther);
    QCOMPARE(SessionOutcome::wait(session->saveNow()),
             u"Choose which version to keep of "_s + shared + u", then save again."_s);

    session->mergeConflicts().resolve(shared, LineMergeSide::Ours);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_s);
    QCOMPARE(SessionRepo::show(bare(u"reopen"_s), u"main:"_s + shared), mine.trimmed());
    QCOMPARE(SessionRepo::show(bare(u"reopen"_s), u"main:"_s + other), theirOther.trimmed());
    QVERIFY(SessionRepo::log(bare(u"reopen"_s)).contains(u"unpushed"_s));
    QVERIFY(commandLine({u"pull"_s, u"-q"_s, u"--ff-only"_s, u"origin"_s, u"main"_s}));
    QVERIFY(allClean(u"reopen"_s, root));
}

QTEST_GUILESS_MAIN(tst_SaveMergeIntegration)
#include "tst_SaveMergeIntegration.moc"
