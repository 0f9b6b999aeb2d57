// The runner: work runs on the pool, the awaiting coroutine resumes on its own thread with the
// result, and an exception crosses back with its type and message.
#include <atomic>
#include <stdexcept>

#include <QThread>
#include <QtTest>

#include <QCoro/QCoroTask>

#include "core/base/GitError.h"
#include "core/base/ProjectError.h"
#include "core/tasks/OffThread.h"

namespace {

// Where the work ran and where the awaiting coroutine went on; the test compares both with the
// test's own thread.
struct Threads {
    QThread *worker = nullptr;
    QThread *resumed = nullptr;
};

QCoro::Task<QThread *> workerThread()
{
    return OffThread::run([] { return QThread::currentThread(); });
}

QCoro::Task<Threads> threadsOfRun()
{
    Threads threads;
    QCoro::Task<QThread *> running = workerThread();
    threads.worker = co_await std::move(running);
    // Read after the await, so it names the thread the coroutine resumed on.
    threads.resumed = QThread::currentThread();
    co_return threads;
}

// The target is atomic because the pool writes it and the test thread reads it.
QCoro::Task<void> storeLater(std::atomic<int> *target, int value)
{
    return OffThread::run([target, value] { target->store(value); });
}

// What the awaiting side caught: "ok", or the exception's kind and message.
template<typename T>
QCoro::Task<QString> caught(QCoro::Task<T> task)
{
    // The project's error types are caught before std::exception, so a base handler can't take one
    // of them first if they derive from it.
    try {
        co_await std::move(task);
    } catch (const GitError &error) {
        co_return u"GitError: "_qs + error.message();
    } catch (const ProjectError &error) {
        co_return u"ProjectError: "_qs + error.message();
    } catch (const std::exception &error) {
        co_return u"std::exception: "_qs + QString::fromUtf8(error.what());
    }
    co_return u"ok"_qs;
}

// Throws the kind of error the row names; kind 0 throws nothing.
void throwIfAsked(int kind)
{
    // Kinds 1 to 3 match the data rows git, project and standard; any other kind returns normally.
    if (kind == 1)
        throw GitError(u"no repository"_qs);
    if (kind == 2)
        throw ProjectError(u"slatebox.yaml is missing"_qs);
    if (kind == 3)
        throw std::runtime_error("disk full");
}

QCoro::Task<int> throwingValue(int kind)
{
    // Declares int so the value-returning form of run is tested; the void form follows in
    // throwingVoid.
    return OffThread::run([kind]() -> int {
        throwIfAsked(kind);
        return 1;
    });
}

QCoro::Task<void> throwingVoid(int kind)
{
    return OffThread::run([kind] { throwIfAsked(kind); });
}

} // namespace

class tst_OffThread : public QObject {
    Q_OBJECT

private slots:
    void workRunsOnThePoolAndResumesOnTheAwaitingThread()
    {
        // waitFor runs an event loop until the task ends, which is when the resumed thread gets
        // recorded.
        const Threads threads = QCoro::waitFor(threadsOfRun());
        QVERIFY(threads.worker != nullptr);
        QVERIFY(threads.worker != QThread::currentThread());
        QCOMPARE(threads.resumed, QThread::currentThread());
    }

    void workWithoutResultFinishesBeforeTheTaskEnds()
    {
        std::atomic<int> target{0};
        // When waitFor returns, the store on the pool has already happened.
        QCoro::waitFor(storeLater(&target, 42));
        QCOMPARE(target.load(), 42);
    }

    void exceptionsCrossWithTypeAndMessage_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none") << 0 << u"ok"_qs;
        QTest::newRow("git") << 1 << u"GitError: no repository"_qs;
        QTest::newRow("project") << 2 << u"ProjectError: slatebox.yaml is missing"_qs;
        QTest::newRow("standard") << 3 << u"std::exception: disk full"_qs;
    }

    void exceptionsCrossWithTypeAndMessage()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        // Work that returns a value and work that returns nothing must hand back the same
        // exception text.
        QCOMPARE(QCoro::waitFor(caught(throwingValue(kind))), expected);
        QCOMPARE(QCoro::waitFor(caught(throwingVoid(kind))), expected);
    }
};

QTEST_GUILESS_MAIN(tst_OffThread)
#include "tst_OffThread.moc"
