// Lock files and staged writes a killed process leaves in a clone: which are stale and removed,
// which are live and kept (held open by a process, or taken by a git command working in the clone).
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "GitFixture.h"
#include "core/git/GitStaleLocks.h"

class tst_GitStaleLocks : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_emptyConfig.isValid());
        GitFixture::isolateConfiguration(m_emptyConfig.path());
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_clone = QFileInfo(m_dir->path()).canonicalFilePath() + u"/clone"_qs;
        QVERIFY(GitFixture::init(m_clone));
    }

    void staleLocksGoAndNothingElse()
    {
        const QStringList stale{u"index.lock"_qs,
                                u"HEAD.lock"_qs,
                                u"packed-refs.lock"_qs,
                                u"refs/heads/main.lock"_qs,
                                u"refs/remotes/origin/main.lock"_qs,
                                u"logs/refs/heads/main.lock"_qs,
                                u".atomic-write-Ab12Cd"_qs};
        for (const QString &lock : stale)
            QVERIFY(GitFixture::writeFile(m_clone, u".git/"_qs + lock, {}));
        // Not locks, or not where a lock lives: left alone.
        const QStringList kept{u".git/objects/ab/odd.lock"_qs, u".git/description"_qs,
                               u"notes/draft.lock"_qs, u".atomic-write-Ab12Cd"_qs,
                               u".git/refs/.atomic-write-Ab12Cd"_qs};
        for (const QString &file : kept)
            QVERIFY(GitFixture::writeFile(m_clone, file, "x"));

        QStringList expected;
        for (const QString &lock : stale)
            expected.append(m_clone + u"/.git/"_qs + lock);
        expected.sort();
        QCOMPARE(GitStaleLocks::find(m_clone), expected);
        QCOMPARE(GitStaleLocks::removeStale(m_clone), expected);
        QCOMPARE(GitStaleLocks::find(m_clone), QStringList());
        for (const QString &file : kept)
            QVERIFY2(QFileInfo::exists(m_clone + u'/' + file), qPrintable(file));
        QCOMPARE(GitStaleLocks::removeStale(m_dir->path() + u"/no-clone"_qs), QStringList());
    }

    // A lock or staged write some process has open is being written: this one, here.
    void aLockHeldOpenStays_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("index lock") << u"index.lock"_qs;
        QTest::newRow("staged write") << u".atomic-write-Xy12Zw"_qs;
    }

    void aLockHeldOpenStays()
    {
        QFETCH(QString, name);
        const QString lock = m_clone + u"/.git/"_qs + name;
        QFile held(lock);
        QVERIFY(held.open(QIODevice::WriteOnly));
        QCOMPARE(GitStaleLocks::removeStale(m_clone), QStringList());
        QVERIFY(QFileInfo::exists(lock));
        held.close();
        QCOMPARE(GitStaleLocks::removeStale(m_clone), QStringList{lock});
    }

    // The command line may keep a lock taken with the file closed (while its editor runs): any
    // git process working in the clone keeps every lock, until it ends.
    void aGitCommandInTheCloneKeepsLocks()
    {
        const QString lock = m_clone + u"/.git/index.lock"_qs;
        QVERIFY(GitFixture::writeFile(m_clone, u".git/index.lock"_qs, {}));
        QProcess git;
        // Waits on its standard input, in the clone, until that closes.
        git.start(u"git"_qs, {u"-C"_qs, m_clone, u"hash-object"_qs, u"--stdin"_qs});
        QVERIFY(git.waitForStarted());
        QTRY_VERIFY(QFileInfo(u"/proc/"_qs + QString::number(git.processId()) + u"/cwd"_qs)
                        .symLinkTarget() == m_clone);
        QCOMPARE(GitStaleLocks::removeStale(m_clone), QStringList());
        git.closeWriteChannel();
        QVERIFY(git.waitForFinished());
        QCOMPARE(GitStaleLocks::removeStale(m_clone), QStringList{lock});
    }

private:
    QTemporaryDir m_emptyConfig;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_clone;
};

QTEST_GUILESS_MAIN(tst_GitStaleLocks)
#include "tst_GitStaleLocks.moc"
