// A remote that accepts the connection and then says nothing: clone, fetch and push each end
// with "The remote stopped answering" once the read timeout passes, and stalled git work never
// holds the threads other background work (project loading, image decoding) runs on.
#include <chrono>
#include <vector>

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>
#include <QtTest>

#include <QCoro/QCoroTask>

#include "FullListener.h"
#include "GitFixture.h"
#include "GitOutcome.h"
#include "StalledRemote.h"
#include "core/base/GitError.h"
#include "core/git/GitSocketStream.h"
#include "core/git/GitTasks.h"

using namespace std::chrono_literals;

namespace {

// Short enough for a test, long enough that a loaded machine still connects in time.
constexpr auto testTimeout = 300ms;
// How long a stalled operation may take in all before the test calls it hung.
constexpr int hungAfterMs = 5000;

} // namespace

class tst_GitStalledRemote : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void stalledRemoteEndsTheOperation_data();
    void stalledRemoteEndsTheOperation();
    void remoteThatNeverTakesTheConnection();
    void stalledGitWorkLeavesTheSharedPoolFree();

private:
    QCoro::Task<QString> start(const QString &operation, const QString &url);

    QTemporaryDir m_emptyConfig;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_clone;
};

void tst_GitStalledRemote::initTestCase()
{
    QVERIFY(m_emptyConfig.isValid());
    GitFixture::isolateConfiguration(m_emptyConfig.path());
}

// A clone with one commit whose origin is set per test.
void tst_GitStalledRemote::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_clone = m_dir->path() + u"/clone"_qs;
    QVERIFY(GitFixture::init(m_clone));
    QVERIFY(GitFixture::writeFile(m_clone, u"script.md"_qs, "INT. DOCK\n"));
    QVERIFY(!GitFixture::commitAll(m_clone, u"First"_qs, 1772353800, 0).isEmpty());
    GitSocketStream::setTimeoutsForTesting(testTimeout, testTimeout);
}

void tst_GitStalledRemote::cleanup()
{
    GitSocketStream::setTimeoutsForTesting(std::nullopt, std::nullopt);
}

QCoro::Task<QString> tst_GitStalledRemote::start(const QString &operation, const QString &url)
{
    if (operation == u"clone")
        return outcome(GitTasks::clone(url, m_dir->path() + u"/new-clone"_qs));
    GitFixture::addOrigin(m_clone, url);
    if (operation == u"fetch")
        return outcome(GitTasks::fastForwardFromOrigin(m_clone));
    return outcome(GitTasks::push(u"HEAD:refs/heads/main"_qs, m_clone));
}

void tst_GitStalledRemote::stalledRemoteEndsTheOperation_data()
{
    QTest::addColumn<QString>("operation");
    QTest::newRow("clone") << u"clone"_qs;
    QTest::newRow("fetch") << u"fetch"_qs;
    QTest::newRow("push") << u"push"_qs;
}

void tst_GitStalledRemote::stalledRemoteEndsTheOperation()
{
    QFETCH(QString, operation);
    StalledRemote remote;
    QVERIFY(remote.listen());
    QElapsedTimer clock;
    clock.start();
    QCoro::Task<QString> task = start(operation, remote.url(u"git/demo/pilot.git"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), hungAfterMs);
    const qint64 elapsed = clock.elapsed();
    const QString message = QCoro::waitFor(task);
    qInfo("%s ended after %lld ms: %s", qPrintable(operation), elapsed, qPrintable(message));
    QVERIFY2(message.endsWith(u": The remote stopped answering"_qs), qPrintable(message));
    QVERIFY(remote.connections() >= 1);
}

// No answer to the connection itself, as from a host that is down: the connect timeout ends it.
void tst_GitStalledRemote::remoteThatNeverTakesTheConnection()
{
    FullListener remote;
    QVERIFY(remote.listen());
    QCoro::Task<QString> task = start(u"clone"_qs, remote.url(u"git/demo/pilot.git"_qs));
    QTRY_VERIFY_WITH_TIMEOUT(task.isReady(), hungAfterMs);
    const QString message = QCoro::waitFor(task);
    QVERIFY2(message.endsWith(u": The remote stopped answering"_qs), qPrintable(message));
}

void tst_GitStalledRemote::stalledGitWorkLeavesTheSharedPoolFree()
{
    // Held for the whole test: no stall ends on its own while the shared pool is looked at.
    GitSocketStream::setTimeoutsForTesting(testTimeout, 60s);
    StalledRemote remote;
    QVERIFY(remote.listen());
    const int stalled = QThreadPool::globalInstance()->maxThreadCount();
    std::vector<QCoro::Task<QString>> clones;
    for (int i = 0; i < stalled; ++i)
        clones.push_back(outcome(GitTasks::clone(remote.url(u"git/demo/pilot.git"_qs),
                                                 m_dir->path() + u"/c"_qs + QString::number(i))));
    QTRY_COMPARE_WITH_TIMEOUT(remote.connections(), stalled, hungAfterMs);

    QFuture<int> other = QtConcurrent::run([] { return 7; });
    QTRY_VERIFY_WITH_TIMEOUT(other.isFinished(), 2000);
    QCOMPARE(other.result(), 7);

    remote.release();
    for (QCoro::Task<QString> &clone : clones)
        QTRY_VERIFY_WITH_TIMEOUT(clone.isReady(), hungAfterMs);
}

QTEST_GUILESS_MAIN(tst_GitStalledRemote)
#include "tst_GitStalledRemote.moc"
