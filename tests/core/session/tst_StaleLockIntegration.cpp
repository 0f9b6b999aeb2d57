// A clone whose last save was killed half-way: the lock files it left would fail every later
// save, so opening the project removes the ones no process holds, and a lock that is live stays.
#include <QFile>
#include <QTest>

#include "SessionRepo.h"
#include "core/session/ProjectOpener.h"

class tst_StaleLockIntegration : public QObject {
    Q_OBJECT

private slots:
    void reopenedCloneSavesAgain_data();
    void reopenedCloneSavesAgain();
    void aLiveLockIsKept();

private:
    static std::unique_ptr<ProjectSession> openClone(const SessionRepo &repo)
    {
        return std::unique_ptr<ProjectSession>(
            QCoro::waitFor(ProjectOpener::open(repo.clone(), {u"acme"_qs, u"harbour"_qs})));
    }
};

// Where a kill leaves a lock: staging or committing (the index), moving the branch, and the
// push or fetch moving the remote-tracking branch.
void tst_StaleLockIntegration::reopenedCloneSavesAgain_data()
{
    QTest::addColumn<QString>("lock");
    QTest::newRow("index") << u"index.lock"_qs;
    QTest::newRow("branch") << u"refs/heads/main.lock"_qs;
    QTest::newRow("remote-tracking branch") << u"refs/remotes/origin/main.lock"_qs;
    // Not a lock, but left the same way by a save killed before its rename.
    QTest::newRow("staged write") << u".atomic-write-k1LLed"_qs;
}

void tst_StaleLockIntegration::reopenedCloneSavesAgain()
{
    QFETCH(QString, lock);
    SessionRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.tree().write(u"clone/.git/"_qs + lock, {}));

    const auto session = openClone(repo);
    QVERIFY(session);
    QVERIFY(!QFile::exists(repo.clone() + u"/.git/"_qs + lock));
    session->updateContents(u"bible/world.md"_qs, u"After the crash.\n"_qs);
    QCOMPARE(SessionOutcome::wait(session->saveNow()), u"ok"_qs);
    QCOMPARE(repo.remoteText(u"bible/world.md"_qs), u"After the crash."_qs);
}

void tst_StaleLockIntegration::aLiveLockIsKept()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    const QString lock = repo.clone() + u"/.git/index.lock"_qs;
    QFile held(lock);
    QVERIFY(held.open(QIODevice::WriteOnly));

    const auto session = openClone(repo);
    QVERIFY(session);
    QVERIFY(QFile::exists(lock));
    session->updateContents(u"bible/world.md"_qs, u"While another writer works.\n"_qs);
    const QString outcome = SessionOutcome::wait(session->saveNow());
    QVERIFY2(outcome.contains(u"the index is locked"_qs), qPrintable(outcome));
    QVERIFY(session->files().dirtyPaths().contains(u"bible/world.md"_qs));
}

QTEST_GUILESS_MAIN(tst_StaleLockIntegration)
#include "tst_StaleLockIntegration.moc"
