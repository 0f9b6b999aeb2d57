/*
 * Checks the process-wide guard on which threads may run git. Before enable(), every thread is
 * allowed. Afterwards the test's own thread is refused, a QtConcurrent worker is allowed, and an
 * AllowOnUiThread object in scope allows the current thread until it is destroyed, with nesting
 * supported.
 */
#include <QFuture>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>

#include "core/git/GitThreadCheck.h"

// The check is process-wide and cannot be switched off, so the cases run in this order.
class tst_GitThreadCheck : public QObject {
    Q_OBJECT

private slots:
    void everythingIsAllowedUntilEnabled()
    {
        QVERIFY(!GitThreadCheck::isEnabled());
        QVERIFY(GitThreadCheck::isAllowedHere());
    }

    void onceEnabledOnlyWorkersAndAllowancesMayRunGit()
    {
        GitThreadCheck::enable();
        QVERIFY(GitThreadCheck::isEnabled());
        QVERIFY(!GitThreadCheck::isAllowedHere());
        // result() blocks until the lambda has run on a global pool thread, so the check runs off
        // the test's thread.
        QVERIFY(QtConcurrent::run([] { return GitThreadCheck::isAllowedHere(); }).result());
        {
            const GitThreadCheck::AllowOnUiThread deliberately;
            QVERIFY(GitThreadCheck::isAllowedHere());
            {
                // Leaving the inner allowance's scope does not end the outer one; the thread is
                // refused again only after both are gone.
                const GitThreadCheck::AllowOnUiThread nested;
                QVERIFY(GitThreadCheck::isAllowedHere());
            }
            QVERIFY(GitThreadCheck::isAllowedHere());
        }
        QVERIFY(!GitThreadCheck::isAllowedHere());
    }
};

QTEST_GUILESS_MAIN(tst_GitThreadCheck)
#include "tst_GitThreadCheck.moc"
