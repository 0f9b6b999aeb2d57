/*
 * Checks the text helpers that describe a take and its shot: timing, cast list, model line, price,
 * list label, roll button title and failure text and colour. Each slot builds a bare CutTimeline
 * entry, CutShot or Take, sets only the fields under test and compares the helper's string,
 * optional string or colour.
 */
#include <QTest>

#include "core/cut/TakeTexts.h"

using namespace Qt::StringLiterals;

class tst_TakeTexts : public QObject {
    Q_OBJECT

private slots:
    // A start of 12.7 is shown as 12s, so the start is rounded down, while the duration of 4 is
    // printed as given.
    void timingRoundsTheStartDown()
    {
        CutTimeline::Entry entry;
        entry.shot.duration = 4;
        entry.start = 12.7;
        QCOMPARE(TakeTexts::timing(entry), u"4s · starts at 12s"_s);
    }

    void castNamesEachMemberWithItsState()
    {
        CutShot shot;
        // An empty cast gives no text at all rather than an empty string.
        QCOMPARE(TakeTexts::cast(shot), std::nullopt);
        shot.cast = {{u"characters/mara-quinn"_s, u"resolved"_s},
                     {u"characters/harbour-master"_s, std::nullopt}};
        // Each member's path is reduced to its last segment and written as capitalised words; a
        // state, where present, follows in parentheses, and a member with no state gets none.
        QCOMPARE(TakeTexts::cast(shot), std::optional(u"Mara Quinn (resolved), Harbour Master"_s));
    }

    void meta_data()
    {
        QTest::addColumn<std::optional<QString>>("model");
        QTest::addColumn<std::optional<QString>>("resolution");
        QTest::addColumn<std::optional<QString>>("expected");
        // A known model path is replaced by its display name, and with no resolution nothing is
        // appended.
        QTest::newRow("known model") << std::optional(u"fal/minimax/h3"_s)
                                     << std::optional<QString>() << std::optional(u"MiniMax H3"_s);
        // An unknown model is shown as its raw path, joined to the resolution by " · ".
        QTest::newRow("unknown model with resolution")
            << std::optional(u"lab/new-model"_s) << std::optional(u"720p"_s)
            << std::optional(u"lab/new-model · 720p"_s);
        // With neither model nor resolution the helper yields no text, not an empty string.
        QTest::newRow("neither") << std::optional<QString>() << std::optional<QString>()
                                 << std::optional<QString>();
    }
    void meta()
    {
        QFETCH(std::optional<QString>, model);
        QFETCH(std::optional<QString>, resolution);
        QFETCH(std::optional<QString>, expected);
        Take take;
        take.model = model;
        take.resolution = resolution;
        QCOMPARE(TakeTexts::meta(take), expected);
    }

    void figuresAndLabels()
    {
        // 0.5 is billed with two decimals and a dollar sign.
        QCOMPARE(TakeTexts::billed(0.5), u"$0.50"_s);
        // The label counts down from the take count: with 2 takes, index 0 is "Take 2" and index 1
        // is "Take 1".
        QCOMPARE(TakeTexts::listLabel(0, 2), u"Take 2"_s);
        QCOMPARE(TakeTexts::listLabel(1, 2), u"Take 1"_s);
        // The first flag, rolling, wins over the second: while rolling the title is "Rolling…"
        // whatever the second flag says.
        QCOMPARE(TakeTexts::rollTitle(false, false), u"Roll"_s);
        QCOMPARE(TakeTexts::rollTitle(false, true), u"Re-roll"_s);
        QCOMPARE(TakeTexts::rollTitle(true, true), u"Rolling…"_s);
        Take failed;
        failed.status = u"failed"_s;
        // A failed take with no error text falls back to a fixed message; once an error is set,
        // that text is shown as it is.
        QCOMPARE(TakeTexts::failure(failed), u"Render failed"_s);
        failed.error = u"GPU out of memory"_s;
        QCOMPARE(TakeTexts::failure(failed), u"GPU out of memory"_s);
        QCOMPARE(TakeTexts::statusColour(failed), (RgbColour{255, 59, 48}));
    }
};

QTEST_GUILESS_MAIN(tst_TakeTexts)
#include "tst_TakeTexts.moc"
