// clone, fetch with fast-forward and push against a bare repository on the local file system
// (no credentials involved; the HTTP side is in tst_GitClientIntegration).
#include <QTemporaryDir>
#include <QtTest>

#include "GitFixture.h"
#include "core/base/GitError.h"
#include "core/base/PushRefusedError.h"
#include "core/git/GitClient.h"

namespace {

using GitFixture::failureOf;
using GitFixture::mainRefspec;

// Settles "settled.md" as "both\n"; every other file both sides changed is a conflict.
std::optional<QString> settleOneFile(const QString &path, const QString &, const QString &,
                                     const QString &)
{
    // Only the path is read; the three texts are ignored. Returning nullopt leaves that file as a
    // conflict in the merge outcome.
    if (path == u"settled.md"_qs)
        return u"both\n"_qs;
    return std::nullopt;
}

} // namespace

class tst_GitClientRemote : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void cloneChecksOutTheDefaultBranch();
    void cloneOfAMissingRemoteFails();
    void fastForwardWhenBehind();
    void fastForwardKeepsLocalEditsOfTheSameFiles();
    void fastForwardRefusesDivergedHistory();
    void fastForwardWithoutUpstreamOrBranch();
    void pushBranchAndTag();
    void mergeFromOriginCombinesDivergedWork();
    void mergeFromOriginStopsForADecision();
    void mergeFromOriginWhenOnlyBehindOrAhead();
    void pushAndFetchNeedOrigin();

private:
    QString path(const QString &name) const { return m_dir->path() + u'/' + name; }
    // Commits every change of `clone` and pushes it to main.
    void commitAndPush(const QString &clone, const QString &message);

    QTemporaryDir m_emptyConfig;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_remote;
    QString m_a;
    QString m_b;
};

void tst_GitClientRemote::initTestCase()
{
    QVERIFY(m_emptyConfig.isValid());
    // Git configuration is isolated from the user's, and a fallback identity lets commits succeed
    // without any configured name.
    GitFixture::isolateConfiguration(m_emptyConfig.path());
    GitClient::setFallbackIdentity(u"Tester"_qs, u"tester@x.test"_qs);
}

// A bare remote with one commit on main and two clones of it, a and b.
void tst_GitClientRemote::init()
{
    // A new directory for every test means each test starts from the same one-commit remote and
    // fresh clones.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_remote = path(u"remote.git"_qs);
    // The remote is bare, so pushes to its main are accepted without a working tree.
    QVERIFY(GitFixture::init(m_remote, true));
    const QString seed = path(u"seed"_qs);
    QVERIFY(GitFixture::init(seed));
    QVERIFY(GitFixture::writeFile(seed, u"script.md"_qs, "INT. DOCK\nMara waits.\n"));
    QVERIFY(GitFixture::writeFile(seed, u"notes/a.md"_qs, "note\n"));
    QVERIFY(!GitFixture::commitAll(seed, u"Template"_qs, 1772353800, 0).isEmpty());
    // The seed has no remote until origin is added, and the push right after needs it.
    QVERIFY(GitFixture::addOrigin(seed, m_remote));
    GitClient::push(mainRefspec, seed);

    m_a = path(u"a"_qs);
    m_b = path(u"b"_qs);
    // Both clones check out the single seed commit, which is the state every test starts from.
    GitClient::clone(m_remote, m_a);
    GitClient::clone(m_remote, m_b);
}

void tst_GitClientRemote::commitAndPush(const QString &clone, const QString &message)
{
    // Adds everything, commits, then pushes to main. The push fails if origin has moved on since
    // the clone last synchronised.
    GitClient::addAll(clone);
    GitClient::commit(message, clone);
    GitClient::push(mainRefspec, clone);
}

void tst_GitClientRemote::cloneChecksOutTheDefaultBranch()
{
    QCOMPARE(GitFixture::headName(m_a), u"refs/heads/main"_qs);
    // a's HEAD is the seed commit that was pushed to the remote.
    QCOMPARE(GitClient::headCommit(m_a), GitClient::headCommit(path(u"seed"_qs)));
    QCOMPARE(GitFixture::readFile(m_a + u"/notes/a.md"_qs), QByteArray("note\n"));
    QCOMPARE(GitClient::statusPaths(m_a), QSet<QString>());
    // Immediately after cloning there is nothing to take.
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), false); // up to date
}

void tst_GitClientRemote::cloneOfAMissingRemoteFails()
{
    const QString url = path(u"nowhere.git"_qs);
    // Cloning a path where no repository exists fails, and the message starts with the clone
    // prefix and the URL.
    const QString message = failureOf([&] { GitClient::clone(url, path(u"c"_qs)); });
    QVERIFY2(message.startsWith(u"git clone "_qs + url + u": "_qs), qPrintable(message));
}

// Behind origin: the branch, index and files move; a local edit of a file the update does not
// touch stays.
void tst_GitClientRemote::fastForwardWhenBehind()
{
    QVERIFY(GitFixture::writeFile(m_b, u"script.md"_qs, "INT. DOCK\nMara runs.\n"));
    QVERIFY(GitFixture::writeFile(m_b, u"new/shot.yaml"_qs, "id: s1\n"));
    // b pushes a change to script.md and a new file. a then edits only notes/a.md, which the
    // update does not touch.
    commitAndPush(m_b, u"Update"_qs);
    QVERIFY(GitFixture::writeFile(m_a, u"notes/a.md"_qs, "local edit\n"));

    // a fast-forwards: HEAD matches b, both updated files appear, and the unrelated local edit
    // survives as the only changed path.
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), true);
    QCOMPARE(GitClient::headCommit(m_a), GitClient::headCommit(m_b));
    QCOMPARE(GitFixture::readFile(m_a + u"/script.md"_qs), QByteArray("INT. DOCK\nMara runs.\n"));
    QCOMPARE(GitFixture::readFile(m_a + u"/new/shot.yaml"_qs), QByteArray("id: s1\n"));
    QCOMPARE(GitFixture::readFile(m_a + u"/notes/a.md"_qs), QByteArray("local edit\n"));
    QCOMPARE(GitClient::statusPaths(m_a), QSet<QString>{u"notes/a.md"_qs});
    // A second call finds nothing new.
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), false);
}

void tst_GitClientRemote::fastForwardKeepsLocalEditsOfTheSameFiles()
{
    QVERIFY(GitFixture::writeFile(m_b, u"script.md"_qs, "INT. DOCK\nMara runs.\n"));
    commitAndPush(m_b, u"Update"_qs);
    const QString before = GitClient::headCommit(m_a);
    // a edits the same file the update changes, so the update would overwrite unsaved work.
    QVERIFY(GitFixture::writeFile(m_a, u"script.md"_qs, "my own version\n"));

    // The fast-forward is declined: HEAD and the local text stay as they were.
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), false);
    QCOMPARE(GitClient::headCommit(m_a), before);
    QCOMPARE(GitFixture::readFile(m_a + u"/script.md"_qs), QByteArray("my own version\n"));
    QCOMPARE(GitClient::statusPaths(m_a), QSet<QString>{u"script.md"_qs});
    // The fetch itself happened: origin's branch is known locally.
    QCOMPARE(GitFixture::revisionId(m_a, u"refs/remotes/origin/main"_qs),
             GitClient::headCommit(m_b));
}

void tst_GitClientRemote::fastForwardRefusesDivergedHistory()
{
    QVERIFY(GitFixture::writeFile(m_b, u"b.md"_qs, "b\n"));
    // b and a each commit on top of the seed, so their histories diverge.
    commitAndPush(m_b, u"From b"_qs);
    QVERIFY(GitFixture::writeFile(m_a, u"a.md"_qs, "a\n"));
    GitClient::addAll(m_a);
    GitClient::commit(u"From a"_qs, m_a);
    const QString before = GitClient::headCommit(m_a);

    // A diverged branch is not fast-forwarded, and b's file does not appear.
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), false);
    QCOMPARE(GitClient::headCommit(m_a), before);
    QVERIFY(!QFile::exists(m_a + u"/b.md"_qs));
    // A push of the diverged branch is refused too, with the refspec in the message.
    const QString message = failureOf([this] { GitClient::push(mainRefspec, m_a); });
    QVERIFY2(message.startsWith(u"git push HEAD:refs/heads/main: "_qs), qPrintable(message));
}

void tst_GitClientRemote::fastForwardWithoutUpstreamOrBranch()
{
    QVERIFY(GitFixture::writeFile(m_b, u"b.md"_qs, "b\n"));
    commitAndPush(m_b, u"From b"_qs);
    const QString before = GitClient::headCommit(m_a);

    // A local branch origin does not have.
    GitFixture::withRepository(m_a, [](git_repository *repository) {
        git_reference *ref = nullptr;
        git_reference_symbolic_create(&ref, repository, "HEAD", "refs/heads/draft", 1, nullptr);
        git_reference_free(ref);
        git_oid id;
        git_reference_name_to_id(&id, repository, "refs/heads/main");
        git_reference_create(&ref, repository, "refs/heads/draft", &id, 0, nullptr);
        git_reference_free(ref);
    });
    QCOMPARE(GitFixture::headName(m_a), u"refs/heads/draft"_qs);
    // There is no upstream, so nothing moves.
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), false);
    QCOMPARE(GitClient::headCommit(m_a), before);

    // Detached HEAD.
    GitFixture::withRepository(m_a, [](git_repository *repository) {
        git_oid id;
        git_reference_name_to_id(&id, repository, "refs/heads/main");
        // HEAD now holds the commit id directly, and headName returns an empty text.
        git_repository_set_head_detached(repository, &id);
    });
    QCOMPARE(GitFixture::headName(m_a), QString());
    QCOMPARE(GitClient::fastForwardFromOrigin(m_a), false);
    QCOMPARE(GitClient::headCommit(m_a), before);
    // In both cases neither HEAD nor the files moved: b.md from origin is absent.
    QVERIFY(!QFile::exists(m_a + u"/b.md"_qs));
}

void tst_GitClientRemote::pushBranchAndTag()
{
    QVERIFY(GitFixture::writeFile(m_a, u"a.md"_qs, "a\n"));
    commitAndPush(m_a, u"From a"_qs);
    // The remote's main is now a's commit.
    QCOMPARE(GitFixture::revisionId(m_remote, u"refs/heads/main"_qs), GitClient::headCommit(m_a));

    GitClient::createTag(u"ship/pilot-1"_qs, m_a);
    GitClient::push(u"refs/tags/ship/pilot-1:refs/tags/ship/pilot-1"_qs, m_a);
    // The tag on the remote points at the same commit as a's HEAD.
    QCOMPARE(GitFixture::revisionId(m_remote, u"refs/tags/ship/pilot-1"_qs),
             GitClient::headCommit(m_a));
}

void tst_GitClientRemote::pushAndFetchNeedOrigin()
{
    const QString lone = path(u"lone"_qs);
    // This repository never gets a remote until the last step.
    QVERIFY(GitFixture::init(lone));
    QVERIFY(GitFixture::writeFile(lone, u"a.md"_qs, "a\n"));
    QVERIFY(!GitFixture::commitAll(lone, u"x"_qs, 1772353800, 0).isEmpty());
    // Without origin, push and fetch fail with "(remote)" in place of a remote name.
    QVERIFY(failureOf([&] {
                GitClient::push(mainRefspec, lone);
            }).startsWith(u"git push (remote): "_qs));
    QVERIFY(failureOf([&] {
                GitClient::fastForwardFromOrigin(lone);
            }).startsWith(u"git fetch (remote): "_qs));
    // An origin that has gone away fails the fetch step.
    QVERIFY(GitFixture::addOrigin(lone, path(u"gone.git"_qs)));
    QVERIFY(failureOf([&] {
                GitClient::fastForwardFromOrigin(lone);
            }).startsWith(u"git fetch origin: "_qs));
}

// Diverged: a push is refused as stale; the merge commits both histories, settles what both
// changed through the merger, and the push then goes through.
void tst_GitClientRemote::mergeFromOriginCombinesDivergedWork()
{
    // b adds b.md and settled.md, changes notes/a.md and deletes script.md. a adds a.md and its
    // own settled.md, so settled.md is the one file both sides touched.
    QVERIFY(GitFixture::writeFile(m_b, u"b.md"_qs, "b\n"));
    QVERIFY(GitFixture::writeFile(m_b, u"settled.md"_qs, "theirs\n"));
    QVERIFY(GitFixture::writeFile(m_b, u"notes/a.md"_qs, "note\nfrom b\n"));
    QVERIFY(QFile::remove(m_b + u"/script.md"_qs));
    commitAndPush(m_b, u"From b"_qs);
    QVERIFY(GitFixture::writeFile(m_a, u"a.md"_qs, "a\n"));
    QVERIFY(GitFixture::writeFile(m_a, u"settled.md"_qs, "ours\n"));
    GitClient::addAll(m_a);
    GitClient::commit(u"From a"_qs, m_a);
    const QString ours = GitClient::headCommit(m_a);
    // The remote already has b's commit, which a lacks, so the push is refused with
    // PushRefusedError rather than a plain GitError.
    QVERIFY_THROWS_EXCEPTION(PushRefusedError, GitClient::push(mainRefspec, m_a));

    // The merger settles settled.md as "both\n", so the merge has no conflicts and is committed.
    const GitMergeOutcome outcome = GitClient::mergeFromOrigin(u"main"_qs, settleOneFile, m_a);
    QCOMPARE(outcome.kind, GitMergeOutcome::Kind::Merged);
    QVERIFY(outcome.conflicts.isEmpty());
    // changed lists b's side in path order; a.md is absent because a already had it. The deleted
    // script.md has the first flag set and no text. The settled file carries the merger's text.
    QCOMPARE(outcome.changed,
             (QList<GitChangedFile>{{u"b.md"_qs, false, false, u"b\n"_qs},
                                    {u"notes/a.md"_qs, false, false, u"note\nfrom b\n"_qs},
                                    {u"script.md"_qs, true, false, {}},
                                    {u"settled.md"_qs, false, false, u"both\n"_qs}}));
    QVERIFY(!QFile::exists(m_a + u"/script.md"_qs));
    QCOMPARE(GitFixture::readFile(m_a + u"/settled.md"_qs), QByteArray("both\n"));
    QCOMPARE(GitFixture::readFile(m_a + u"/a.md"_qs), QByteArray("a\n"));
    // The merge left nothing uncommitted.
    QCOMPARE(GitClient::statusPaths(m_a), QSet<QString>());
    // HEAD has two parents: a's commit first and b's second.
    QCOMPARE(GitFixture::commitInfo(m_a).parents, 2);
    QCOMPARE(GitFixture::revisionId(m_a, u"HEAD^1"_qs), ours);
    QCOMPARE(GitFixture::revisionId(m_a, u"HEAD^2"_qs), GitClient::headCommit(m_b));
    // The merge contains origin's commit, so this push is accepted, and b can then fast-forward to
    // it.
    GitClient::push(mainRefspec, m_a);
    QVERIFY(GitClient::fastForwardFromOrigin(m_b));
    QCOMPARE(GitClient::headCommit(m_b), GitClient::headCommit(m_a));
}

// A conflict commits nothing: HEAD stays, the file keeps our text, what settled is in place, and
// the next commit completes the merge with both parents.
void tst_GitClientRemote::mergeFromOriginStopsForADecision()
{
    // Both sides change the second line of script.md differently. b also adds b.md, which merges
    // cleanly.
    QVERIFY(GitFixture::writeFile(m_b, u"script.md"_qs, "INT. DOCK\nMara runs.\n"));
    QVERIFY(GitFixture::writeFile(m_b, u"b.md"_qs, "b\n"));
    commitAndPush(m_b, u"From b"_qs);
    QVERIFY(GitFixture::writeFile(m_a, u"script.md"_qs, "INT. DOCK\nMara hides.\n"));
    GitClient::addAll(m_a);
    GitClient::commit(u"From a"_qs, m_a);
    const QString ours = GitClient::headCommit(m_a);

    // settleOneFile returns nothing for script.md, so it stays a conflict.
    const GitMergeOutcome outcome = GitClient::mergeFromOrigin(u"main"_qs, settleOneFile, m_a);
    QCOMPARE(outcome.kind, GitMergeOutcome::Kind::Conflicted);
    // The conflict lists the common text first, then a's text, then b's.
    QCOMPARE(
        outcome.conflicts,
        (QList<GitFileConflict>{{u"script.md"_qs, u"INT. DOCK\nMara waits.\n"_qs,
                                 u"INT. DOCK\nMara hides.\n"_qs, u"INT. DOCK\nMara runs.\n"_qs}}));
    // b.md, which merged cleanly, is reported as changed and written to disk.
    QCOMPARE(outcome.changed, (QList<GitChangedFile>{{u"b.md"_qs, false, false, u"b\n"_qs}}));
    QCOMPARE(GitClient::headCommit(m_a), ours);
    // HEAD is unchanged and the conflicted file keeps a's text, not conflict markers.
    QCOMPARE(GitFixture::readFile(m_a + u"/script.md"_qs), QByteArray("INT. DOCK\nMara hides.\n"));
    QCOMPARE(GitFixture::readFile(m_a + u"/b.md"_qs), QByteArray("b\n"));
    // The repository is left mid-merge until the next commit.
    QVERIFY(GitClient::isMerging(m_a));

    QVERIFY(GitFixture::writeFile(m_a, u"script.md"_qs, "INT. DOCK\nMara runs and hides.\n"));
    GitClient::addAll(m_a);
    // Committing after the decision completes the merge: merging ends, and HEAD has two parents
    // with b's commit second.
    GitClient::commit(u"Decided"_qs, m_a);
    QVERIFY(!GitClient::isMerging(m_a));
    QCOMPARE(GitFixture::commitInfo(m_a).parents, 2);
    QCOMPARE(GitFixture::revisionId(m_a, u"HEAD^2"_qs), GitClient::headCommit(m_b));
    GitClient::push(mainRefspec, m_a);
}

void tst_GitClientRemote::mergeFromOriginWhenOnlyBehindOrAhead()
{
    // Only behind: a fast-forward.
    QVERIFY(GitFixture::writeFile(m_b, u"b.md"_qs, "b\n"));
    commitAndPush(m_b, u"From b"_qs);
    // a has no commits of its own, so the merge only fast-forwards, and changed lists b's new
    // file.
    GitMergeOutcome outcome = GitClient::mergeFromOrigin(u"main"_qs, settleOneFile, m_a);
    QCOMPARE(outcome.kind, GitMergeOutcome::Kind::FastForwarded);
    QCOMPARE(outcome.changed, (QList<GitChangedFile>{{u"b.md"_qs, false, false, u"b\n"_qs}}));
    QCOMPARE(GitClient::headCommit(m_a), GitClient::headCommit(m_b));

    // Only ahead: nothing to do.
    QVERIFY(GitFixture::writeFile(m_a, u"a.md"_qs, "a\n"));
    GitClient::addAll(m_a);
    GitClient::commit(u"From a"_qs, m_a);
    const QString ahead = GitClient::headCommit(m_a);
    // Now a is ahead and origin has nothing new, so the result is UpToDate and HEAD stays.
    outcome = GitClient::mergeFromOrigin(u"main"_qs, settleOneFile, m_a);
    QCOMPARE(outcome.kind, GitMergeOutcome::Kind::UpToDate);
    QCOMPARE(GitClient::headCommit(m_a), ahead);
}

QTEST_GUILESS_MAIN(tst_GitClientRemote)
#include "tst_GitClientRemote.moc"
