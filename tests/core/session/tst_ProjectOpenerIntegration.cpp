// Opening a clone, as the project window, the tests and the crash runs all do it: the steps in
// their order, and a ref that cannot name a folder refused before any of them.
#include <QFile>
#include <QTest>

#include "SessionRepo.h"
#include "core/base/ProjectError.h"
#include "core/session/ProjectOpener.h"

namespace {

QList<int> stepNumbers(const QList<ProjectOpener::Step> &steps)
{
    QList<int> numbers;
    for (const ProjectOpener::Step step : steps)
        numbers.append(int(step));
    return numbers;
}

// What the opening threw ("opened" when it did not); QCoro::waitFor itself never rethrows.
QCoro::Task<QString> refusalOf(QCoro::Task<ProjectSession *> opening)
{
    QString outcome = u"opened"_qs;
    try {
        delete co_await std::move(opening);
    } catch (const ProjectError &error) {
        outcome = error.message();
    }
    co_return outcome;
}

QList<int> allStepNumbers()
{
    return stepNumbers(
        QList<ProjectOpener::Step>(ProjectOpener::steps.cbegin(), ProjectOpener::steps.cend()));
}

} // namespace

class tst_ProjectOpenerIntegration : public QObject {
    Q_OBJECT

private slots:
    void opensThroughEveryStepInOrder();
    void openingFastForwardsThenLoads();
    void refusesARefThatCannotNameAFolder_data();
    void refusesARefThatCannotNameAFolder();
};

void tst_ProjectOpenerIntegration::opensThroughEveryStepInOrder()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.tree().write(u"clone/.git/index.lock"_qs, {}));
    QVERIFY(repo.tree().write(u"clone/bible/world.md"_qs, "# World\n\nEdited outside.\n"));

    QList<ProjectOpener::Step> seen;
    const std::unique_ptr<ProjectSession> session(QCoro::waitFor(
        ProjectOpener::open(repo.clone(), {u"acme"_qs, u"harbour"_qs},
                            [&seen](ProjectOpener::Step step) { seen.append(step); })));
    QVERIFY(session);
    QCOMPARE(stepNumbers(seen), allStepNumbers());
    QVERIFY(!QFile::exists(repo.clone() + u"/.git/index.lock"_qs));
    QCOMPARE(session->files().dirtyPaths(), QSet<QString>{u"bible/world.md"_qs});
    QCOMPARE(session->localURL(), std::optional<QString>(repo.clone()));
}

void tst_ProjectOpenerIntegration::openingFastForwardsThenLoads()
{
    SessionRepo repo;
    QVERIFY(repo.isValid());
    // Someone else pushes a change of the manifest's title.
    const QString other = repo.scratch(u"other"_qs);
    QVERIFY(SessionRepo::git({u"clone"_qs, u"-q"_qs, repo.remote(), other}).first);
    QFile manifest(other + u"/slatebox.yaml"_qs);
    QVERIFY(manifest.open(QIODevice::ReadWrite));
    QByteArray text = manifest.readAll().replace("Harbour Lights", "Harbour Nights");
    QVERIFY(manifest.resize(0) && manifest.write(text) == text.size());
    manifest.close();
    QVERIFY(SessionRepo::git({u"commit"_qs, u"-qam"_qs, u"retitle"_qs}, other).first);
    QVERIFY(SessionRepo::git({u"push"_qs, u"-q"_qs, u"origin"_qs, u"main"_qs}, other).first);

    std::unique_ptr<ProjectSession> session(
        QCoro::waitFor(ProjectOpener::open(repo.clone(), {u"acme"_qs, u"harbour"_qs})));
    QVERIFY(session);
    QCOMPARE(session->title(), u"Harbour Nights"_qs);
    QCOMPARE(session->localURL(), repo.clone());

    // Offline: the fast-forward fails quietly and the clone is read as it is.
    QVERIFY(repo.takeRemoteAway());
    session.reset(QCoro::waitFor(ProjectOpener::open(repo.clone(), {u"acme"_qs, u"harbour"_qs})));
    QVERIFY(session);
    QCOMPARE(session->title(), u"Harbour Nights"_qs);
}

// The chats file and the recovery journal are named after the slugs: a ref that could climb
// out of their folders is refused with the text a window shows, and nothing is touched.
void tst_ProjectOpenerIntegration::refusesARefThatCannotNameAFolder_data()
{
    QTest::addColumn<QString>("org");
    QTest::addColumn<QString>("slug");
    QTest::newRow("dot-dot slug") << u"acme"_qs << u".."_qs;
    QTest::newRow("slash in org") << u"ac/me"_qs << u"harbour"_qs;
    QTest::newRow("empty org") << QString() << u"harbour"_qs;
}

void tst_ProjectOpenerIntegration::refusesARefThatCannotNameAFolder()
{
    QFETCH(QString, org);
    QFETCH(QString, slug);
    SessionRepo repo;
    QVERIFY(repo.isValid());
    QVERIFY(repo.tree().write(u"clone/.git/index.lock"_qs, {}));

    const ProjectRef ref{org, slug};
    QList<ProjectOpener::Step> seen;
    const QString refusal = QCoro::waitFor(refusalOf(ProjectOpener::open(
        repo.clone(), ref, [&seen](ProjectOpener::Step step) { seen.append(step); })));
    QCOMPARE(refusal, ref.validationError());
    QVERIFY(!refusal.isEmpty());
    QVERIFY(seen.isEmpty());
    QVERIFY(QFile::exists(repo.clone() + u"/.git/index.lock"_qs));
}

QTEST_GUILESS_MAIN(tst_ProjectOpenerIntegration)
#include "tst_ProjectOpenerIntegration.moc"
