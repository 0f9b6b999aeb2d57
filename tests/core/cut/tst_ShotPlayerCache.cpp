#include <QTest>

#include "core/cut/ShotPlayerCache.h"

using namespace Qt::StringLiterals;

namespace {

// A player whose state the test sets; it counts what the cache asks of it.
class ScriptedPlayer final : public ShotPlayer {
public:
    bool hasFailed() const override { return failed; }
    bool isReadyToPlay() const override { return ready; }
    bool isPlaying() const override { return playing; }
    void preroll() override { ++prerolls; }
    void pause() override
    {
        playing = false;
        ++pauses;
    }

    bool failed = false;
    bool ready = false;
    bool playing = false;
    int prerolls = 0;
    int pauses = 0;
};

struct Cache {
    QList<std::shared_ptr<ScriptedPlayer>> made;
    ShotPlayerCache cache{[this](const QUrl &) {
        made.append(std::make_shared<ScriptedPlayer>());
        return made.last();
    }};
};

const QUrl first(u"https://media.test/a.mp4"_s);
const QUrl second(u"https://media.test/b.mp4"_s);

} // namespace

class tst_ShotPlayerCache : public QObject {
    Q_OBJECT

private slots:
    void onePlayerPerUrlAndAFailedOneReplaced()
    {
        Cache f;
        const auto a = f.cache.player(first, false);
        QCOMPARE(f.cache.player(first, false), a);
        QVERIFY(f.cache.player(second, false) != a);
        QCOMPARE(f.made.size(), 2);

        f.made[0]->failed = true;
        const auto replaced = f.cache.player(first, false);
        QVERIFY(replaced != a);
        QCOMPARE(f.made.size(), 3);
        QCOMPARE(f.cache.size(), 2);
    }

    void prerollsOnceAndOnlyWhenReady()
    {
        Cache f;
        f.cache.player(first, true);
        QCOMPARE(f.made[0]->prerolls, 0); // not ready yet: tried again later
        f.made[0]->ready = true;
        f.cache.player(first, false);
        QCOMPARE(f.made[0]->prerolls, 0);
        f.cache.player(first, true);
        f.cache.player(first, true);
        QCOMPARE(f.made[0]->prerolls, 1);

        // A playing player is not prerolled; a replacement may be prerolled again.
        f.cache.player(second, false);
        f.made[1]->ready = true;
        f.made[1]->playing = true;
        f.cache.player(second, true);
        QCOMPARE(f.made[1]->prerolls, 0);
        f.made[0]->failed = true;
        f.cache.player(first, false);
        f.made[2]->ready = true;
        f.cache.player(first, true);
        QCOMPARE(f.made[2]->prerolls, 1);
    }

    // Stepping through a long cut as the view does (the current shot's player, then the next
    // one's to preroll): only a few players stay, the current and the next among them; one
    // let go is made afresh when its shot comes round again.
    void keepsTheCurrentTheNextAndAFewRecent()
    {
        Cache f;
        const auto url = [](int shot) { return QUrl(u"https://media.test/%1.mp4"_s.arg(shot)); };
        std::shared_ptr<ShotPlayer> current;
        std::shared_ptr<ShotPlayer> next;
        for (int shot = 0; shot < 100; ++shot) {
            current = f.cache.player(url(shot), false);
            next = f.cache.player(url(shot + 1), true);
            QVERIFY(f.cache.size() <= ShotPlayerCache::Capacity);
        }
        QVERIFY(f.cache.size() >= 2);
        QCOMPARE(f.made.size(), 101);
        QCOMPARE(f.cache.player(url(99), false), current);
        QCOMPARE(f.cache.player(url(100), false), next);
        QCOMPARE(f.cache.player(url(98), false), f.made[98]);

        f.cache.player(url(0), false);
        QCOMPARE(f.made.size(), 102);
        f.made.last()->ready = true;
        f.cache.player(url(0), true);
        QCOMPARE(f.made.last()->prerolls, 1);
    }

    void pausesAllButTheActiveOne()
    {
        Cache f;
        f.cache.player(first, false);
        f.cache.player(second, false);
        f.cache.pauseAll(second);
        QCOMPARE(f.made[0]->pauses, 1);
        QCOMPARE(f.made[1]->pauses, 0);
        f.cache.pauseAll();
        QCOMPARE(f.made[1]->pauses, 1);
    }
};

QTEST_GUILESS_MAIN(tst_ShotPlayerCache)
#include "tst_ShotPlayerCache.moc"
