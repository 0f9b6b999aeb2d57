// logNumstat over a small history with fixed commit times: header lines, numstat lines,
// merges, binaries, limits.
#include <QTemporaryDir>
#include <QtTest>

#include "GitFixture.h"
#include "core/base/GitError.h"
#include "core/git/GitClient.h"

class tst_GitClientHistory : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();

    void limitBelowOneIsEmpty_data();
    void limitBelowOneIsEmpty();
    void wholeHistoryIsExact();
    void limitCountsCommitsNotLines();
    void unbornHeadFails();

private:
    QTemporaryDir m_emptyConfig;
    QTemporaryDir m_dir;
    QString m_repo;
    QString m_expected;
};

// History, oldest first:
//   root   (+01:00)  adds script.md (3 lines), old.txt (1 line) and a binary image
//   side   (-05:00)  on a branch off root: adds side.md
//   edit   (Z)       on main: changes one line of script.md, deletes old.txt
//   merge  (+05:30)  merges side into main
void tst_GitClientHistory::initTestCase()
{
    QVERIFY(m_emptyConfig.isValid() && m_dir.isValid());
    GitFixture::isolateConfiguration(m_emptyConfig.path());
    m_repo = m_dir.path() + u"/repo";
    QVERIFY(GitFixture::init(m_repo));

    // Both files are written before the first commit so that root adds all three files. In
    // m_expected, root's numstat lines come out in path order: art/plate.png, then old.txt, then
    // script.md.
    QVERIFY(GitFixture::writeFile(m_repo, u"script.md"_qs, "INT. DOCK\nMara waits.\nRain.\n"));
    QVERIFY(GitFixture::writeFile(m_repo, u"old.txt"_qs, "old\n"));
    // The content is not text, so git counts no lines for it. That is why its numstat line in
    // m_expected reads "-" for both counts instead of numbers.
    QVERIFY(GitFixture::writeFile(m_repo, u"art/plate.png"_qs,
                                  QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)));
    // The last argument is the zone offset in minutes: 60 gives +01:00, -300 gives -05:00, 0 gives
    // Z and 330 gives +05:30. The commit times are 3600 seconds apart, so the UTC times step by
    // one hour and only the offset changes the printed clock. For example, merge is at 11:30 UTC
    // and prints as 17:00+05:30. Only the subject "Start the pilot" reaches the output; the body
    // is dropped.
    const QString root =
        GitFixture::commitAll(m_repo, u"Start the pilot\n\nWith a body."_qs, 1772353800, 60);
    QVERIFY(!root.isEmpty());

    QVERIFY(GitFixture::writeFile(m_repo, u"side.md"_qs, "a\nb\n"));
    // The side commit has root as its parent and is stored under refs/heads/side. Its two-line
    // message "Side\nnotes" shows up as the single header "Side notes" in m_expected.
    const QString side = GitFixture::commitAll(m_repo, u"Side\nnotes"_qs, 1772357400, -300, {root},
                                               "refs/heads/side");
    QVERIFY(!side.isEmpty());
    // side.md is deleted from the working tree so that the edit commit on main neither adds nor
    // lists it.
    QVERIFY(QFile::remove(m_repo + u"/side.md"_qs));

    QVERIFY(GitFixture::writeFile(m_repo, u"script.md"_qs, "INT. DOCK\nMara runs.\nRain.\n"));
    QVERIFY(QFile::remove(m_repo + u"/old.txt"_qs));
    const QString edit = GitFixture::commitAll(m_repo, u"Mara runs"_qs, 1772361000, 0);
    QVERIFY(!edit.isEmpty());

    // side.md is restored before the merge so that the merge tree matches side's content. The
    // merge header in m_expected has no numstat lines under it.
    QVERIFY(GitFixture::writeFile(m_repo, u"side.md"_qs, "a\nb\n"));
    const QString merge =
        GitFixture::commitAll(m_repo, u"Merge side"_qs, 1772364600, 330, {edit, side});
    QVERIFY(!merge.isEmpty());

    // History is newest first, with each header as timestamp, tab, subject, followed by that
    // commit's numstat lines. There is no trailing newline.
    m_expected = u"2026-03-01T17:00:00+05:30\tMerge side\n"
                 u"2026-03-01T10:30:00Z\tMara runs\n"
                 u"0\t1\told.txt\n"
                 u"1\t1\tscript.md\n"
                 u"2026-03-01T04:30:00-05:00\tSide notes\n"
                 u"2\t0\tside.md\n"
                 u"2026-03-01T09:30:00+01:00\tStart the pilot\n"
                 u"-\t-\tart/plate.png\n"
                 u"1\t0\told.txt\n"
                 u"3\t0\tscript.md"_qs;
}

void tst_GitClientHistory::limitBelowOneIsEmpty_data()
{
    QTest::addColumn<int>("limit");
    QTest::newRow("zero") << 0;
    QTest::newRow("negative") << -3;
}

void tst_GitClientHistory::limitBelowOneIsEmpty()
{
    QFETCH(int, limit);
    // The call returns an empty text rather than throwing, and does so before it would read any
    // history.
    QCOMPARE(GitClient::logNumstat(limit, m_repo), QString());
}

void tst_GitClientHistory::wholeHistoryIsExact()
{
    QCOMPARE(GitClient::logNumstat(100, m_repo), m_expected);
}

void tst_GitClientHistory::limitCountsCommitsNotLines()
{
    // With limit 1 the output is only the merge header, because the merge carries no numstat
    // lines.
    QCOMPARE(GitClient::logNumstat(1, m_repo), u"2026-03-01T17:00:00+05:30\tMerge side"_qs);
    const QStringList lines = m_expected.split(u'\n');
    // Limit 2 yields four lines: the merge header, the edit header and edit's two numstat lines.
    // This shows that the limit counts commits, not output lines.
    QCOMPARE(GitClient::logNumstat(2, m_repo), lines.mid(0, 4).join(u'\n'));
    // There are exactly four commits, so limit 4 already gives the whole history, the same as
    // limit 100.
    QCOMPARE(GitClient::logNumstat(4, m_repo), m_expected);
}

void tst_GitClientHistory::unbornHeadFails()
{
    // The repository is freshly initialised and has no commits, so HEAD names a branch that does
    // not exist yet.
    const QString empty = m_dir.path() + u"/empty"_qs;
    QVERIFY(GitFixture::init(empty));
    try {
        GitClient::logNumstat(5, empty);
        // Reached only if logNumstat returned normally.
        QFAIL("no error");
    } catch (const GitError &error) {
        // The error message must start with "git log: ". QVERIFY2 prints the full message on
        // failure.
        QVERIFY2(error.message().startsWith(u"git log: "_qs), qPrintable(error.message()));
    }
}

QTEST_GUILESS_MAIN(tst_GitClientHistory)
#include "tst_GitClientHistory.moc"
