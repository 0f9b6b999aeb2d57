// The local operations of GitClient on scratch repositories: identity, staging, status,
// commits, tags, HEAD, show and the commit-time format.
#include <functional>

#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

#include "GitFixture.h"
#include "core/base/GitError.h"
#include "core/git/GitClient.h"

namespace {

using GitFixture::failureOf;

} // namespace

// Slots run in declaration order, and the first two identity tests rely on that: they expect the
// process-wide fallback identity to be unset, and later tests change it for the rest of the run.
class tst_GitClient : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test. It points all libgit2 configuration levels at an empty folder for
    // the whole process, so no test sees a user or system identity, and m_emptyConfig must outlive
    // every test.
    void initTestCase()
    {
        QVERIFY(m_emptyConfig.isValid());
        GitFixture::isolateConfiguration(m_emptyConfig.path());
    }

    // Each test gets a fresh temporary folder, and replacing the pointer deletes the previous
    // test's folder. m_repo is only a path inside it, and it exists once the test initialises it
    // or writes into it.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_repo = m_dir->path() + u"/repo";
    }

    // Runs first: the process has not set an identity yet.
    void fallbackIdentityDefaultsToSlatebox()
    {
        const GitIdentity identity = GitClient::fallbackIdentity();
        QCOMPARE(identity.name, QStringLiteral("Slatebox"));
        QVERIFY(identity.email.startsWith(QStringLiteral("no-reply@")));
        // The address must also have something after the @.
        QVERIFY(!identity.email.endsWith(QLatin1Char('@')));
    }

    // Still before any identity is set: a repository without user config commits as the
    // built-in identity. Its first commit has no parent and creates the branch HEAD names.
    void firstCommitWithoutIdentityUsesTheBuiltInOne()
    {
        QVERIFY(GitFixture::init(m_repo));
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "one\n"));
        // The branch does not exist yet, so the commit below is the one that creates it.
        QVERIFY(GitFixture::revisionId(m_repo, u"refs/heads/main"_qs).isEmpty());
        GitClient::addAll(m_repo);
        GitClient::commit(u"First"_qs, m_repo);

        const GitFixture::CommitInfo info = GitFixture::commitInfo(m_repo);
        QCOMPARE(info.parents, 0);
        QCOMPARE(info.author, u"Slatebox"_qs);
        QCOMPARE(info.email, GitClient::fallbackIdentity().email);
        QCOMPARE(info.message, u"First"_qs);
        QCOMPARE(GitFixture::headName(m_repo), u"refs/heads/main"_qs);
        // headCommit must report the commit that the new branch points at.
        QCOMPARE(GitFixture::revisionId(m_repo, u"refs/heads/main"_qs),
                 GitClient::headCommit(m_repo));
    }

    void fallbackIdentityKeepsTheLastPair()
    {
        // Only the second of two calls in a row remains. This pair is still set when the next test
        // starts.
        GitClient::setFallbackIdentity(QStringLiteral("Mara Quinn"), QStringLiteral("mara@x.test"));
        GitClient::setFallbackIdentity(QStringLiteral("Ada"), QStringLiteral("ada@x.test"));
        QCOMPARE(GitClient::fallbackIdentity(),
                 (GitIdentity{QStringLiteral("Ada"), QStringLiteral("ada@x.test")}));
    }

    // Writers on worker threads while this thread reads: a read never mixes two pairs.
    void fallbackIdentityIsNeverTorn()
    {
        // The writers capture stop by reference, so all of them are waited for before this
        // function returns.
        std::atomic<bool> stop = false;
        QList<QFuture<void>> writers;
        for (int writer = 0; writer < 3; ++writer) {
            writers.append(QtConcurrent::run([&stop, writer] {
                for (int round = 0; !stop; ++round) {
                    const QString tag = QString::number(writer) + u'-' + QString::number(round);
                    GitClient::setFallbackIdentity(u"name " + tag, tag + u"@x.test");
                }
            }));
        }
        bool consistent = true;
        // Stops at the first torn pair; 20000 reads give the writers time to interleave with the
        // reads.
        for (int read = 0; read < 20000 && consistent; ++read) {
            const GitIdentity identity = GitClient::fallbackIdentity();
            consistent = identity.email == identity.name.mid(5) + u"@x.test" ||
                         identity.name == QStringLiteral("Ada");
        }
        // stop is set before waiting, or the writers' loops would never end.
        stop = true;
        for (QFuture<void> &writer : writers) {
            writer.waitForFinished();
        }
        QVERIFY(consistent);
    }

    // The fallback pair signs commits until the repository has an identity of its own; every
    // later commit has HEAD's commit as its one parent.
    void commitPrefersTheRepositoryIdentity()
    {
        // The repository has no user config yet, so this fallback pair signs the first commit.
        GitClient::setFallbackIdentity(u"Mara Quinn"_qs, u"mara@x.test"_qs);
        QVERIFY(GitFixture::init(m_repo));
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "one\n"));
        GitClient::addAll(m_repo);
        GitClient::commit(u"By the fallback"_qs, m_repo);
        GitFixture::CommitInfo info = GitFixture::commitInfo(m_repo);
        QCOMPARE(info.author, u"Mara Quinn"_qs);
        QCOMPARE(info.email, u"mara@x.test"_qs);
        const QString first = GitClient::headCommit(m_repo);

        // The repository's own identity is set through libgit2 directly, not through GitClient.
        QVERIFY(GitFixture::setConfig(m_repo, "user.name", u"Repo Owner"_qs));
        QVERIFY(GitFixture::setConfig(m_repo, "user.email", u"owner@x.test"_qs));
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "two\n"));
        GitClient::addAll(m_repo);
        GitClient::commit(u"By the owner"_qs, m_repo);
        info = GitFixture::commitInfo(m_repo);
        QCOMPARE(info.author, u"Repo Owner"_qs);
        QCOMPARE(info.parents, 1);
        // HEAD~1 being the first commit shows that the new commit's one parent is the previous
        // HEAD.
        QCOMPARE(GitFixture::revisionId(m_repo, u"HEAD~1"_qs), first);
    }

    // A plain folder is no repository: every operation fails at the opening step with the
    // folder's path, except statusPaths, which answers an empty set.
    void operationsOutsideARepositoryFailAtOpen()
    {
        // writeFile creates m_repo as a plain folder holding a file, and no repository is
        // initialised in it.
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "one\n"));
        // statusPaths answers an empty set both for a folder that is not a repository and for a
        // path that does not exist.
        QCOMPARE(GitClient::statusPaths(m_repo), QSet<QString>());
        QCOMPARE(GitClient::statusPaths(m_dir->path() + u"/missing"_qs), QSet<QString>());

        // Each failure must read "git open <path>: " followed by some text from the library.
        const QString prefix = u"git open "_qs + m_repo + u": "_qs;
        // Each operation carries its name only so that a failing check says which operation
        // failed.
        const QList<std::pair<const char *, std::function<void()>>> operations{
            {"addAll", [this] { GitClient::addAll(m_repo); }},
            {"commit", [this] { GitClient::commit(u"x"_qs, m_repo); }},
            {"push", [this] { GitClient::push(u"HEAD:refs/heads/main"_qs, m_repo); }},
            {"createTag", [this] { GitClient::createTag(u"v1"_qs, m_repo); }},
            {"tags", [this] { GitClient::tags(u"*"_qs, m_repo); }},
            {"headCommit", [this] { GitClient::headCommit(m_repo); }},
            {"show", [this] { GitClient::show(u"HEAD:a.txt"_qs, m_repo); }},
            {"logNumstat", [this] { GitClient::logNumstat(5, m_repo); }},
            {"fastForward", [this] { GitClient::fastForwardFromOrigin(m_repo); }},
        };
        for (const auto &[name, operation] : operations) {
            const QString message = failureOf(operation);
            QVERIFY2(message.startsWith(prefix) && message.size() > prefix.size(),
                     qPrintable(QString::fromLatin1(name) + u": "_qs + message));
        }
        // The library's text is there, not a bare code (it has one for a missing repository).
        QVERIFY(!failureOf([this] { GitClient::addAll(m_repo); }).endsWith(u"error -3"_qs));
    }

    // Staged changes win over unstaged ones; untracked folders are listed file by file;
    // deletions are staged by addAll; a clean tree lists nothing.
    void statusPathsAndAddAll()
    {
        QVERIFY(GitFixture::init(m_repo));
        QVERIFY(GitFixture::writeFile(m_repo, u"keep.txt"_qs, "keep\n"));
        QVERIFY(GitFixture::writeFile(m_repo, u"edit.txt"_qs, "before\n"));
        QVERIFY(GitFixture::writeFile(m_repo, u"gone.txt"_qs, "bye\n"));
        // A fixed author time keeps the fixture commit independent of the clock. A clean tree
        // right after that commit lists nothing.
        QVERIFY(!GitFixture::commitAll(m_repo, u"base"_qs, 1772353800, 0).isEmpty());
        QCOMPARE(GitClient::statusPaths(m_repo), QSet<QString>());

        QVERIFY(GitFixture::writeFile(m_repo, u"edit.txt"_qs, "after\n"));
        QVERIFY(QFile::remove(m_repo + u"/gone.txt"_qs));
        QVERIFY(GitFixture::writeFile(m_repo, u"new/deep/shot.yaml"_qs, "id: s1\n"));
        // A file name with non-ASCII letters checks that paths come back as the same Unicode text.
        QVERIFY(GitFixture::writeFile(m_repo, u"naïve café.md"_qs, "x\n"));
        // The edit, the deletion, the file deep inside an untracked folder and the non-ASCII name
        // are each listed as one path.
        const QSet<QString> changed{u"edit.txt"_qs, u"gone.txt"_qs, u"new/deep/shot.yaml"_qs,
                                    u"naïve café.md"_qs};
        QCOMPARE(GitClient::statusPaths(m_repo), changed);

        GitClient::addAll(m_repo);
        // After staging, the same four paths are still reported, now as staged changes.
        QCOMPARE(GitClient::statusPaths(m_repo), changed);
        GitClient::commit(u"Changes"_qs, m_repo);
        QCOMPARE(GitClient::statusPaths(m_repo), QSet<QString>());
        // The deletion reached the commit, so the file is gone from HEAD.
        QVERIFY(failureOf([this] {
                    GitClient::show(u"HEAD:gone.txt"_qs, m_repo);
                }).startsWith(u"git show HEAD:gone.txt: "_qs));
        QCOMPARE(GitClient::show(u"HEAD:edit.txt"_qs, m_repo), u"after\n"_qs);
        QCOMPARE(GitClient::show(u"HEAD:new/deep/shot.yaml"_qs, m_repo), u"id: s1\n"_qs);
    }

    void headCommitIsFortyLowerCaseHexDigits()
    {
        QVERIFY(GitFixture::init(m_repo));
        // In a repository with no commit HEAD cannot be resolved, and the error carries the
        // rev-parse prefix.
        QVERIFY(failureOf([this] {
                    GitClient::headCommit(m_repo);
                }).startsWith(u"git rev-parse HEAD: "_qs));
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "one\n"));
        const QString id = GitFixture::commitAll(m_repo, u"base"_qs, 1772353800, 0);
        const QString head = GitClient::headCommit(m_repo);
        QCOMPARE(head, id);
        QVERIFY(QRegularExpression(u"^[0-9a-f]{40}$"_qs).match(head).hasMatch());
    }

    void tagsAreCreatedOnceAndListedByGlob()
    {
        QVERIFY(GitFixture::init(m_repo));
        // Tagging needs a commit, so it fails before the first one.
        QVERIFY(failureOf([this] {
                    GitClient::createTag(u"v0"_qs, m_repo);
                }).startsWith(u"git tag v0: "_qs));
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "one\n"));
        const QString id = GitFixture::commitAll(m_repo, u"base"_qs, 1772353800, 0);
        // A fresh repository lists no tags, even for the catch-all glob.
        QCOMPARE(GitClient::tags(u"*"_qs, m_repo), QStringList());
        for (const QString &name :
             {u"ship/pilot-2"_qs, u"ship/pilot-1"_qs, u"ship/finale-1"_qs, u"release"_qs}) {
            GitClient::createTag(name, m_repo);
        }
        QCOMPARE(GitFixture::revisionId(m_repo, u"refs/tags/ship/pilot-1"_qs), id);

        // Creating a tag that already exists fails instead of moving it.
        const QString again =
            failureOf([this] { GitClient::createTag(u"ship/pilot-1"_qs, m_repo); });
        QVERIFY2(again.startsWith(u"git tag ship/pilot-1: "_qs), qPrintable(again));
        QVERIFY(failureOf([this] {
                    GitClient::createTag(u"bad..name"_qs, m_repo);
                }).startsWith(u"git tag bad..name: "_qs));

        QStringList pilots = GitClient::tags(u"ship/pilot*"_qs, m_repo);
        // The list is sorted here so that the check does not depend on the order tags are returned
        // in.
        pilots.sort();
        QCOMPARE(pilots, (QStringList{u"ship/pilot-1"_qs, u"ship/pilot-2"_qs}));
        QCOMPARE(GitClient::tags(u"ship/*"_qs, m_repo).size(), 3);
        QCOMPARE(GitClient::tags(u"*"_qs, m_repo).size(), 4);
        // A pattern without a star matches only a tag of exactly that name, and there is none.
        QCOMPARE(GitClient::tags(u"ship/pilot"_qs, m_repo), QStringList());

        // A tag at a named commit stays there when HEAD has moved on.
        QVERIFY(GitFixture::writeFile(m_repo, u"a.txt"_qs, "two\n"));
        // The new commit differs from id, so HEAD has moved away from the commit that the tag is
        // created at.
        QVERIFY(GitFixture::commitAll(m_repo, u"next"_qs, 1772353900, 0) != id);
        GitClient::createTagAt(u"ship/pilot-3"_qs, id, m_repo);
        QCOMPARE(GitFixture::revisionId(m_repo, u"refs/tags/ship/pilot-3"_qs), id);
        // A revision that names no commit fails with the tag's prefix.
        QVERIFY(failureOf([this] {
                    GitClient::createTagAt(u"ship/pilot-4"_qs, u"no-such-commit"_qs, m_repo);
                }).startsWith(u"git tag ship/pilot-4: "_qs));
    }

    // Stored bytes are decoded as UTF-8. An invalid byte or a stray continuation byte becomes
    // U+FFFD, and a NUL byte stays in the text, which keeps its length of 3.
    void showReadsAFileAtARevision_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("plain") << QByteArray("Mara walks in.\n") << u"Mara walks in.\n"_qs;
        // An empty file shows as an empty text.
        QTest::newRow("empty") << QByteArray() << QString();
        QTest::newRow("utf-8") << QByteArray("caf\xc3\xa9 \xf0\x9f\x8e\xac")
                               << QString::fromUtf8("caf\xc3\xa9 \xf0\x9f\x8e\xac");
        QTest::newRow("invalid byte") << QByteArray("a\xff"
                                                    "b")
                                      << u"a\uFFFDb"_qs;
        QTest::newRow("lone continuation") << QByteArray("\x80x") << u"\uFFFDx"_qs;
        QTest::newRow("nul kept") << QByteArray("a\0b", 3) << QString::fromUtf16(u"a\0b", 3);
    }

    void showReadsAFileAtARevision()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QVERIFY(GitFixture::init(m_repo));
        QVERIFY(GitFixture::writeFile(m_repo, u"notes/file.md"_qs, bytes));
        QVERIFY(!GitFixture::commitAll(m_repo, u"base"_qs, 1772353800, 0).isEmpty());
        // The working tree is not what show reads.
        QVERIFY(GitFixture::writeFile(m_repo, u"notes/file.md"_qs, "changed since"));
        const QString shown = GitClient::show(u"HEAD:notes/file.md"_qs, m_repo);
        QCOMPARE(shown, text);
    }

    void showFailsForWhatIsNotAFile()
    {
        QVERIFY(GitFixture::init(m_repo));
        QVERIFY(GitFixture::writeFile(m_repo, u"notes/file.md"_qs, "x\n"));
        QVERIFY(!GitFixture::commitAll(m_repo, u"base"_qs, 1772353800, 0).isEmpty());

        const QString missing =
            failureOf([this] { GitClient::show(u"HEAD:notes/no.md"_qs, m_repo); });
        QVERIFY2(missing.startsWith(u"git show HEAD:notes/no.md: "_qs), qPrintable(missing));
        // A missing path gives the library's message, not the not-a-file text used for trees and
        // commits.
        QVERIFY(!missing.endsWith(u"not a file"_qs));
        // A folder or a bare commit resolves to an object that is not file content, and that gives
        // the fixed "not a file" message.
        QCOMPARE(failureOf([this] { GitClient::show(u"HEAD:notes"_qs, m_repo); }),
                 u"git show HEAD:notes: not a file"_qs);
        QCOMPARE(failureOf([this] { GitClient::show(u"HEAD"_qs, m_repo); }),
                 u"git show HEAD: not a file"_qs);
    }

    // offset is in minutes east of UTC, and the text shows the commit's local clock with that
    // offset. At the same instant, 60 gives +01:00 and 330 gives +05:30, four and a half hours
    // later on the clock. A zero offset is written as Z.
    void isoDateWritesTheCommitsOwnZone_data()
    {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("text");
        QTest::newRow("epoch, zero offset is Z") << qint64(0) << 0 << u"1970-01-01T00:00:00Z"_qs;
        QTest::newRow("east") << qint64(1772353800) << 60 << u"2026-03-01T09:30:00+01:00"_qs;
        QTest::newRow("west") << qint64(1772353800) << -300 << u"2026-03-01T03:30:00-05:00"_qs;
        QTest::newRow("half hour") << qint64(1772353800) << 330 << u"2026-03-01T14:00:00+05:30"_qs;
        // A negative offset can carry the local time back into the previous day.
        QTest::newRow("west across midnight")
            << qint64(1772325000) << -90 << u"2026-02-28T23:00:00-01:30"_qs;
        QTest::newRow("east into a leap day's morrow")
            << qint64(1709247600) << 60 << u"2024-03-01T00:00:00+01:00"_qs;
        QTest::newRow("far east") << qint64(1772353800) << 840 << u"2026-03-01T22:30:00+14:00"_qs;
        // Negative seconds count back from the epoch.
        QTest::newRow("before 1970") << qint64(-1) << 0 << u"1969-12-31T23:59:59Z"_qs;
    }

    void isoDateWritesTheCommitsOwnZone()
    {
        QFETCH(qint64, seconds);
        QFETCH(int, offset);
        QFETCH(QString, text);
        QCOMPARE(GitClient::isoDate(seconds, offset), text);
    }

    // Times no calendar holds (a corrupt commit) give an empty text, never a crash.
    void isoDateOutOfRangeIsEmpty()
    {
        // The extreme qint64 values, pushed further by the offset, lie outside any calendar date
        // and give an empty text.
        QCOMPARE(GitClient::isoDate(std::numeric_limits<qint64>::max(), 60), QString());
        QCOMPARE(GitClient::isoDate(std::numeric_limits<qint64>::min(), -60), QString());
    }

private:
    // Created with the test object, so it exists when initTestCase hands its path to libgit2, and
    // it lasts until the last test.
    QTemporaryDir m_emptyConfig;
    // Held by pointer so that init can replace it with a new folder for each test.
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_repo;
};

// Runs the tests with only a core application and no GUI.
QTEST_GUILESS_MAIN(tst_GitClient)
#include "tst_GitClient.moc"
