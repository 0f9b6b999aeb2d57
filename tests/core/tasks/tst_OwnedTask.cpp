// A task started for an owner: its failure reaches the owner's handler once, a clean end calls
// nothing, and a failure after the owner is gone touches nothing.
#include <memory>
#include <stdexcept>

#include <QTimer>
#include <QtTest>

#include <QCoro/QCoroTimer>

#include "core/tasks/OwnedTask.h"

namespace {

class Owner : public QObject {
public:
    int failures = 0;
    QString lastMessage;

    void failed(std::exception_ptr error)
    {
        ++failures;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &caught) {
            lastMessage = QString::fromUtf8(caught.what());
        }
    }
};

// Waits a turn of the event loop, then throws if asked.
QCoro::Task<void> laterThrowing(bool shouldThrow)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(1);
    co_await timer;
    if (shouldThrow)
        throw std::runtime_error("render refused");
}

} // namespace

class tst_OwnedTask : public QObject {
    Q_OBJECT

private slots:
    void routesAFailureToItsHandler_data()
    {
        QTest::addColumn<bool>("shouldThrow");
        QTest::addColumn<int>("failures");
        QTest::addColumn<QString>("message");
        QTest::newRow("clean end") << false << 0 << QString();
        QTest::newRow("failure") << true << 1 << u"render refused"_qs;
    }

    void routesAFailureToItsHandler()
    {
        QFETCH(bool, shouldThrow);
        QFETCH(int, failures);
        QFETCH(QString, message);
        Owner owner;
        OwnedTask::start(&owner, laterThrowing(shouldThrow), &Owner::failed);
        QTest::qWait(50);
        QCOMPARE(owner.failures, failures);
        QCOMPARE(owner.lastMessage, message);
    }

    void leavesAClosedOwnerAlone()
    {
        auto owner = std::make_unique<Owner>();
        OwnedTask::start(owner.get(), laterThrowing(true), &Owner::failed);
        owner.reset();
        QTest::ignoreMessage(QtWarningMsg, "A background task failed after its owner was closed");
        QTest::qWait(50);
    }
};

QTEST_GUILESS_MAIN(tst_OwnedTask)
#include "tst_OwnedTask.moc"
