// The inspector's take player is made once per URL: the takes are redrawn for every poll answer
// and every pin, and a take being watched must go on playing through them.
#include <QPointer>
#include <QTest>

#include "MemoryCut.h"
#include "core/session/CutSession.h"
#include "ui/cut/ShotInspector.h"
#include "ui/cut/TakeVideoPlayer.h"

namespace {

const QString outline = u"scenes:\n"
                        "  - id: s1\n"
                        "    shots:\n"
                        "      - id: a\n"
                        "        duration: 4\n"_qs;

Take take(const QString &id, const QString &status, const QString &url = {})
{
    Take result;
    result.id = id;
    result.shotId = u"a"_qs;
    result.inputHash = u"hash-"_qs + id;
    result.status = status;
    if (!url.isEmpty()) {
        result.outputUrl = url;
        result.outputCas = u"cas-"_qs + id;
    }
    return result;
}

// The players the inspector holds once the redraw's leftovers are gone.
QList<TakeVideoPlayer *> playersOf(ShotInspector &inspector)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return inspector.findChildren<TakeVideoPlayer *>();
}

} // namespace

class tst_ShotInspector : public QObject {
    Q_OBJECT

private slots:
    void theTakePlayerIsRebuiltOnlyForANewUrl();
};

void tst_ShotInspector::theTakePlayerIsRebuiltOnlyForANewUrl()
{
    auto session = MemoryCut::session(outline);
    CutSession cut(*session, MemoryCut::deliverable, MemoryCut::nobody());
    const Take watched = take(u"t1"_qs, u"succeeded"_qs, u"http://127.0.0.1:9/media/t1.mp4"_qs);
    Take rendering = take(u"t2"_qs, u"rendering"_qs);
    cut.setTakes(u"a"_qs, {rendering, watched});
    ShotInspector inspector(cut, cut.timeline().entries().first());
    inspector.show();
    inspector.selectTake(watched.id);

    const QList<TakeVideoPlayer *> first = playersOf(inspector);
    QCOMPARE(first.size(), 1);
    const QPointer<TakeVideoPlayer> player = first.first();
    QCOMPARE(player->url(), QUrl(*watched.outputUrl));

    // A poll answer for the other take, a pin, an unpin: the same player, shown.
    rendering.status = u"failed"_qs;
    cut.setTakes(u"a"_qs, {rendering, watched});
    cut.pin(watched);
    QVERIFY(cut.isPinnedTake(watched));
    cut.unpin(watched);
    const QList<TakeVideoPlayer *> kept = playersOf(inspector);
    QVERIFY(player);
    QCOMPARE(kept, QList<TakeVideoPlayer *>{player.data()});
    QTRY_VERIFY(player->isVisibleTo(&inspector));

    // Another URL is another video.
    Take moved = watched;
    moved.outputUrl = u"http://127.0.0.1:9/media/t1-moved.mp4"_qs;
    cut.setTakes(u"a"_qs, {rendering, moved});
    const QList<TakeVideoPlayer *> after = playersOf(inspector);
    QVERIFY(!player);
    QCOMPARE(after.size(), 1);
    QCOMPARE(after.first()->url(), QUrl(*moved.outputUrl));

    // A take without video shows none.
    inspector.selectTake(rendering.id);
    QVERIFY(playersOf(inspector).isEmpty());
}

QTEST_MAIN(tst_ShotInspector)
#include "tst_ShotInspector.moc"
