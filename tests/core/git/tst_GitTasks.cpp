// The awaitable forms: values come back on the awaiting thread, GitError is rethrown there.
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <QCoro/QCoroTask>

#include "GitFixture.h"
#include "GitOutcome.h"
#include "core/base/GitError.h"
#include "core/git/GitTasks.h"

namespace {

// Holds what headAndThread saw after its await: the head commit, and the thread the coroutine
// resumed on.
struct Resumed {
    QString head;
    QThread *thread = nullptr;
};

// repo is taken by value, so the coroutine frame keeps its own copy of it across the suspension.
QCoro::Task<Resumed> headAndThread(QString repo)
{
    Resumed resumed;
    resumed.head = co_await GitTasks::headCommit(repo);
    // This is read after the co_await, so it records the thread the coroutine resumed on; the test
    // compares it with the thread that called waitFor.
    resumed.thread = QThread::currentThread();
    co_return resumed;
}

} // namespace

class tst_GitTasks : public QObject {
    Q_OBJECT

private slots:
    // All test functions share one repository with one commit, so they see each other's changes;
    // workRunsInTurn adds a commit and a tag to it.
    void initTestCase()
    {
        QVERIFY(m_emptyConfig.isValid() && m_dir.isValid());
        GitFixture::isolateConfiguration(m_emptyConfig.path());
        m_repo = m_dir.path() + u"/repo"_qs;
        QVERIFY(GitFixture::init(m_repo));
        QVERIFY(GitFixture::writeFile(m_repo, u"a.md"_qs, "a\n"));
        // A fixed author time and offset make the date in logNumstat's output the same on every
        // run.
        m_head = GitFixture::commitAll(m_repo, u"First"_qs, 1772353800, 0);
        QVERIFY(!m_head.isEmpty());
    }

    void valuesComeBackOnTheAwaitingThread()
    {
        const Resumed resumed = QCoro::waitFor(headAndThread(m_repo));
        QCOMPARE(resumed.head, m_head);
        QCOMPARE(resumed.thread, QThread::currentThread());
        // The expected output is the date, a tab, and the subject, then a numstat line of lines
        // added, lines removed and path: one line added to a.md.
        QCOMPARE(QCoro::waitFor(GitTasks::logNumstat(1, m_repo)),
                 u"2026-03-01T08:30:00Z\tFirst\n1\t0\ta.md"_qs);
        // The repository has no tags yet, so even the match-all pattern gives an empty list.
        QCOMPARE(QCoro::waitFor(GitTasks::tags(u"*"_qs, m_repo)), QStringList());
    }

    void workRunsInTurn()
    {
        // Only the untracked b.md shows in the status. Each later step relies on the one before it
        // (staged, committed, tagged), and together they move HEAD off m_head.
        QVERIFY(GitFixture::writeFile(m_repo, u"b.md"_qs, "b\n"));
        QCOMPARE(QCoro::waitFor(GitTasks::statusPaths(m_repo)), QSet<QString>{u"b.md"_qs});
        // outcome turns a task's result into a string: "ok" on success, and otherwise the error
        // message, whose prefixes gitErrorsAreRethrown checks.
        QCOMPARE(QCoro::waitFor(outcome(GitTasks::addAll(m_repo))), u"ok"_qs);
        QCOMPARE(QCoro::waitFor(outcome(GitTasks::commit(u"Second"_qs, m_repo))), u"ok"_qs);
        QCOMPARE(QCoro::waitFor(outcome(GitTasks::createTag(u"v1"_qs, m_repo))), u"ok"_qs);
        QCOMPARE(QCoro::waitFor(GitTasks::tags(u"v*"_qs, m_repo)), QStringList{u"v1"_qs});
        QVERIFY(QCoro::waitFor(GitTasks::headCommit(m_repo)) != m_head);
    }

    void gitErrorsAreRethrown()
    {
        const QString missing = m_dir.path() + u"/missing"_qs;
        const QString prefix = u"git open "_qs + missing + u": "_qs;
        // Opening a folder that does not exist fails with a message that starts with the operation
        // and the path.
        QVERIFY(QCoro::waitFor(outcome(GitTasks::addAll(missing))).startsWith(prefix));
        QVERIFY(QCoro::waitFor(outcome(GitTasks::headCommit(missing))).startsWith(prefix));
        // m_repo has no origin, so fetch and push fail, and their messages carry "(remote)" in the
        // prefix.
        QVERIFY(QCoro::waitFor(outcome(GitTasks::fastForwardFromOrigin(m_repo)))
                    .startsWith(u"git fetch (remote): "_qs));
        QVERIFY(QCoro::waitFor(outcome(GitTasks::push(u"HEAD:refs/heads/main"_qs, m_repo)))
                    .startsWith(u"git push (remote): "_qs));
        QVERIFY(QCoro::waitFor(outcome(GitTasks::clone(missing, m_dir.path() + u"/c"_qs)))
                    .startsWith(u"git clone "_qs + missing + u": "_qs));
        // statusPaths on a missing repository gives an empty set rather than an error.
        QCOMPARE(QCoro::waitFor(GitTasks::statusPaths(missing)), QSet<QString>());
    }

    // The service's clone address is untrusted: only one the token may go to is cloned, and a
    // refused one makes nothing on disk.
    void serviceCloneAddresses_data()
    {
        QTest::addColumn<QString>("url");
        // Every row is refused with the same message naming the address: local paths, file, ssh,
        // scp-like, plain http, the git protocol, option-like text and the empty string.
        QTest::newRow("local path") << m_repo;
        QTest::newRow("file") << u"file://"_qs + m_repo;
        QTest::newRow("ssh") << u"ssh://git@127.0.0.1/demo/x.git"_qs;
        QTest::newRow("scp-like") << u"git@127.0.0.1:demo/x.git"_qs;
        QTest::newRow("plain http elsewhere") << u"http://192.0.2.1/demo/x.git"_qs;
        QTest::newRow("git protocol") << u"git://127.0.0.1/demo/x.git"_qs;
        QTest::newRow("option-like") << u"--upload-pack=touch /tmp/x"_qs;
        QTest::newRow("empty") << QString();
    }

    void serviceCloneAddresses()
    {
        QFETCH(QString, url);
        const QString target = m_dir.path() + u"/from-service"_qs;
        const QString message = QCoro::waitFor(outcome(GitTasks::cloneFromService(url, target)));
        QCOMPARE(message, u"git clone: the service gave an address that is not https: "_qs + url);
        // A refused address leaves no target folder behind.
        QVERIFY(!QFileInfo::exists(target));
    }

private:
    QTemporaryDir m_emptyConfig;
    QTemporaryDir m_dir;
    QString m_repo;
    QString m_head;
};

QTEST_GUILESS_MAIN(tst_GitTasks)
#include "tst_GitTasks.moc"
