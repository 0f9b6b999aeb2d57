// The take lookups of a long cut against a loopback stand-in of the service that answers each
// one after a pause: several in flight but never more than the bound, the shots nearest the
// playhead asked first, and every shot's takes in place at the end.
#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include "core/project/DeliverableRef.h"
#include "core/project/SidebarBuilder.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/CutSession.h"
#include "core/session/ProjectSession.h"
#include "support/OneSceneCut.h"
#include "support/TestResponder.h"

namespace {

const QString deliverable = u"deliverables/s1e01"_qs;
constexpr int AnswerPauseMs = 40;

using OneSceneCut::memorySession;
using OneSceneCut::outline;
using OneSceneCut::shotId;
using OneSceneCut::shotsPath;

// Answers every lookup after a pause with one failed take named after the shot, and keeps the
// shots in the order they were asked and the most answers it ever had open at once.
class SlowLookups {
public:
    SlowLookups()
    {
        m_responder.setHandler([this](const TestResponder::Request &request) {
            const QString shot =
                QJsonDocument::fromJson(request.body).object().value(u"shotId"_qs).toString();
            m_asked.append(shot);
            m_mostOpen = std::max(m_mostOpen, m_responder.openAnswers() + 1);
            const QJsonObject take{{u"id"_qs, QString(u"take-"_qs + shot)},
                                   {u"shotId"_qs, shot},
                                   {u"inputHash"_qs, QString(u"hash-"_qs + shot)},
                                   {u"status"_qs, u"failed"_qs},
                                   {u"createdAt"_qs, u"2026-01-01T00:00:00Z"_qs}};
            const QJsonObject body{{u"inputHash"_qs, QString(u"hash-"_qs + shot)},
                                   {u"takes"_qs, QJsonArray{take}}};
            TestResponder::Response response;
            response.headers = {{"Content-Type", "application/json"}};
            response.pieces.append(
                {QJsonDocument(body).toJson(QJsonDocument::Compact), AnswerPauseMs});
            return response;
        });
    }

    bool listen() { return m_responder.listen(); }
    ServiceClient client() const
    {
        return ServiceClient(SlateboxAPI(m_responder.url(), u"alice-token-1"_qs));
    }
    const QStringList &asked() const { return m_asked; }
    int mostOpen() const { return m_mostOpen; }

private:
    TestResponder m_responder;
    QStringList m_asked;
    int m_mostOpen = 0;
};

} // namespace

class tst_CutTakeLookups : public QObject {
    Q_OBJECT

private slots:
    void lookupsRunBoundedAndFillEveryShot();
    void lookupsGoNearestTheFocusFirst();
};

void tst_CutTakeLookups::lookupsRunBoundedAndFillEveryShot()
{
    constexpr int Shots = 30;
    SlowLookups service;
    QVERIFY(service.listen());
    const auto project = memorySession(outline(Shots));
    CutSession cut(*project, deliverable, service.client());
    QCOMPARE(cut.lookupsInFlight(), CutSession::LookupsInFlight);
    int mostInFlight = 0;
    connect(&cut, &CutSession::shotChanged, this,
            [&] { mostInFlight = std::max(mostInFlight, cut.lookupsInFlight()); });
    QSignalSpy loaded(&cut, &CutSession::takesLoaded);
    QVERIFY(loaded.wait(20000));
    QTest::qWait(2 * AnswerPauseMs);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(!cut.isLoadingTakes());
    QCOMPARE(service.asked().size(), Shots);
    QVERIFY(mostInFlight <= CutSession::LookupsInFlight);
    QCOMPARE(cut.lookupsInFlight(), 0);
    QCOMPARE(service.mostOpen(), CutSession::LookupsInFlight);
    for (int i = 0; i < Shots; ++i) {
        const QList<Take> takes = cut.takes(shotId(i));
        QCOMPARE(takes.size(), 1);
        QCOMPARE(takes.first().id, u"take-"_qs + shotId(i));
    }
}

// The first lookups go out with the cut, nearest the first shot; once the focus moves to sh20 the
// rest follow it outwards, later shots first at an equal distance. An edit of the shot list while
// lookups are out starts over without ever having more than the bound out.
void tst_CutTakeLookups::lookupsGoNearestTheFocusFirst()
{
    constexpr int Shots = 40;
    constexpr int Focus = 20;
    SlowLookups service;
    QVERIFY(service.listen());
    const auto project = memorySession(outline(Shots));
    CutSession cut(*project, deliverable, service.client());
    cut.setLookupFocus(shotId(Focus));
    QSignalSpy loaded(&cut, &CutSession::takesLoaded);
    QVERIFY(loaded.wait(20000));
    const QStringList asked = service.asked();
    QCOMPARE(asked.size(), Shots);
    // Six go out at once and may reach the stand-in in any order: each batch is compared as a
    // set. The next batch goes out only as answers come back, 40 ms later.
    const QList<QList<int>> batches{
        {0, 1, 2, 3, 4, 5}, {20, 21, 19, 22, 18, 23}, {17, 24, 16, 25, 15, 26}};
    for (qsizetype batch = 0; batch < batches.size(); ++batch) {
        QStringList got =
            asked.mid(batch * CutSession::LookupsInFlight, CutSession::LookupsInFlight);
        QStringList want;
        for (int index : batches.at(batch))
            want.append(shotId(index));
        got.sort();
        want.sort();
        QCOMPARE(got, want);
    }

    // An edit halfway: the old answers are dropped and the new list's lookups join the same six.
    int mostInFlight = 0;
    connect(&cut, &CutSession::shotChanged, this,
            [&] { mostInFlight = std::max(mostInFlight, cut.lookupsInFlight()); });
    loaded.clear();
    project->updateContents(shotsPath, outline(Shots + 1));
    QTest::qWait(3 * AnswerPauseMs);
    project->updateContents(shotsPath, outline(Shots + 2));
    QVERIFY(loaded.wait(20000));
    QTest::qWait(2 * AnswerPauseMs);
    QCOMPARE(loaded.count(), 1);
    QVERIFY(mostInFlight <= CutSession::LookupsInFlight);
    QVERIFY(service.mostOpen() <= CutSession::LookupsInFlight);
    QCOMPARE(cut.takes(shotId(Shots + 1)).size(), 1);
}

QTEST_GUILESS_MAIN(tst_CutTakeLookups)
#include "tst_CutTakeLookups.moc"
