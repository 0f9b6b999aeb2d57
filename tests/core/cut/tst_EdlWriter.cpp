/*
 * Tests the edit-list export: conversion between frame counts and timecodes, reel names derived
 * from shot ids, the events built from a CutExportPlan, the text layout, that shot ids and titles
 * cannot start new lines, and that EdlReader reads back exactly what EdlWriter builds. The shared
 * plan has one trimmed shot, one gap and one held shot.
 */
#include <QTest>

#include "core/cut/CutExportPlan.h"
#include "core/cut/EdlReader.h"
#include "core/cut/EdlReelNames.h"
#include "core/cut/EdlTimecode.h"
#include "core/cut/EdlWriter.h"

namespace {

// The model, seed and input hash set here appear in each event's comment.
Take take(const QString &shotId)
{
    Take t;
    t.id = u"take-"_qs + shotId;
    t.shotId = shotId;
    t.inputHash = u"in-"_qs + shotId;
    t.status = u"succeeded"_qs;
    t.model = u"veo"_qs;
    t.seed = 7;
    return t;
}

// The arguments are the shot id, its length on the timeline in frames, and its rendered clip's
// length in frames; the media path is derived from the id.
CutExportShot rendered(const QString &id, qint64 frames, qint64 clipFrames)
{
    return {id, frames, take(id), u"/m/"_qs + id + u".mp4"_qs, clipFrames};
}

// A gap has no take, no media path and a clip length of 0.
CutExportShot gap(const QString &id, qint64 frames)
{
    return {id, frames, std::nullopt, QString(), 0};
}

// 24 fps: a 2 s shot of a 3 s clip (trimmed), a 2 s gap, a 3 s shot of a 1 s clip (held).
CutExportPlan threeShots()
{
    return {u"Pilot"_qs,
            24,
            1280,
            720,
            {rendered(u"sh010"_qs, 48, 72), gap(u"sh020"_qs, 48), rendered(u"sh030"_qs, 72, 24)}};
}

} // namespace

class TestEdlWriter : public QObject {
    Q_OBJECT

private slots:
    void timecodes_data()
    {
        QTest::addColumn<qint64>("frames");
        QTest::addColumn<int>("rate");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << 24 << u"00:00:00:00"_qs;
        QTest::newRow("last frame of a second") << qint64(23) << 24 << u"00:00:00:23"_qs;
        // One hour at 24 fps is 3600 × 24 = 86400 frames.
        QTest::newRow("one hour at 24") << qint64(86400) << 24 << u"01:00:00:00"_qs;
        // At 25 fps, 90000 frames is one hour, and 26 more frames are 1 s plus 1 frame, giving
        // 01:00:01:01.
        QTest::newRow("25 fps") << qint64(90000 + 26) << 25 << u"01:00:01:01"_qs;
        QTest::newRow("30 fps non-drop") << qint64(1800) << 30 << u"00:01:00:00"_qs;
    }
    void timecodes()
    {
        QFETCH(qint64, frames);
        QFETCH(int, rate);
        QFETCH(QString, text);
        QCOMPARE(EdlTimecode::fromFrames(frames, rate), text);
        // Each case is converted both ways, so the two conversions must round-trip.
        QCOMPARE(EdlTimecode::toFrames(text, rate), frames);
    }

    void malformedTimecodes_data()
    {
        QTest::addColumn<QString>("text");
        // Each field must stay below its limit: frame 24 at 24 fps and 60 seconds are both out of
        // range.
        QTest::newRow("frames past the rate") << u"00:00:00:24"_qs;
        QTest::newRow("sixty seconds") << u"00:00:60:00"_qs;
        QTest::newRow("three fields") << u"00:00:00"_qs;
        QTest::newRow("letters") << u"0a:00:00:00"_qs;
    }
    void malformedTimecodes()
    {
        QFETCH(QString, text);
        QCOMPARE(EdlTimecode::toFrames(text, 24), std::nullopt);
    }

    void reelNames_data()
    {
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<QStringList>("reels");
        QTest::newRow("short ids upper-cased")
            << QStringList{u"sh010"_qs, u"sh020"_qs} << QStringList{u"SH010"_qs, u"SH020"_qs};
        // Non-alphanumerics are dropped and names are cut to eight characters, so both long ids
        // give OPENINGW. Clashes then end in a number within eight characters: OPENING2, and
        // OPENING3 for the id that was already OPENINGW.
        QTest::newRow("cut to eight, clash numbered")
            << QStringList{u"opening-wide-1"_qs, u"opening-wide-2"_qs, u"OPENINGW"_qs}
            << QStringList{u"OPENINGW"_qs, u"OPENING2"_qs, u"OPENING3"_qs};
        // BL and AX are kept for black and auxiliary sources, so shots named like them get a
        // number.
        QTest::newRow("black and aux are reserved")
            << QStringList{u"bl"_qs, u"ax"_qs} << QStringList{u"BL2"_qs, u"AX2"_qs};
        // Ids with no usable character fall back to SHOT, numbered on a clash.
        QTest::newRow("nothing usable")
            << QStringList{u"—"_qs, u"é"_qs} << QStringList{u"SHOT"_qs, u"SHOT2"_qs};
    }
    void reelNames()
    {
        QFETCH(QStringList, ids);
        QFETCH(QStringList, reels);
        QCOMPARE(EdlReelNames::forShots(ids), reels);
    }

    // Trimmed, gap and held shots as events, record times end to end from the list's start.
    void eventsFollowPlayback()
    {
        // Record times run end to end: 0–48, 48–96, 96–120, 120–168. The gap is a black event, and
        // the 72-frame held shot plays its 24 frames and then holds frame 23 for 48 frames.
        const QList<EdlEvent> events = EdlWriter::events(threeShots());
        const QStringList comment{u"MODEL veo SEED 7 INPUT in-sh010"_qs};
        const QStringList held{u"MODEL veo SEED 7 INPUT in-sh030"_qs};
        const QList<EdlEvent> expected{
            {1, u"SH010"_qs, 0, 48, 0, 48, false, u"sh010"_qs, comment},
            {2, u"BL"_qs, 0, 48, 48, 96, false, u"sh020"_qs, {u"NO RENDERED TAKE"_qs}},
            {3, u"SH030"_qs, 0, 24, 96, 120, false, u"sh030"_qs, held},
            {4, u"SH030"_qs, 23, 71, 120, 168, true, u"sh030"_qs, held},
        };
        QCOMPARE(events, expected);
    }

    void documentedLayout()
    {
        const QStringList lines = EdlWriter::write(threeShots()).split(u"\r\n"_qs);
        QCOMPARE(lines[0], u"TITLE: Pilot"_qs);
        QCOMPARE(lines[1], u"FCM: NON-DROP FRAME"_qs);
        QCOMPARE(
            lines[3],
            u"001  SH010    V     C        00:00:00:00 00:00:02:00 01:00:00:00 01:00:02:00"_qs);
        QCOMPARE(lines[4], u"* FROM CLIP NAME: sh010"_qs);
        QCOMPARE(lines[5], u"* COMMENT: MODEL veo SEED 7 INPUT in-sh010"_qs);
        // The hold line carries the held source frame, 23, as 00:00:00:23.
        QVERIFY(lines.contains(u"M2   SH030    000.0                00:00:00:23"_qs));
    }

    // A shot id with a line break cannot start a line of its own in the list.
    void textStaysOnItsLine()
    {
        // Both the title and the shot id contain line breaks followed by text that looks like an
        // event line.
        CutExportPlan plan{u"A\r\n001  X"_qs, 24, 1280, 720, {gap(u"a\n002  EVIL"_qs, 24)}};
        const QString text = EdlWriter::write(plan);
        const EdlReader::List read = EdlReader::read(text, 24);
        // Only the gap's own event is read back; the line break inside the id becomes a space.
        QCOMPARE(read.events.size(), 1);
        QCOMPARE(read.events[0].clipName, u"a 002  EVIL"_qs);
    }

    void roundTrip()
    {
        const CutExportPlan plan = threeShots();
        const EdlReader::List read = EdlReader::read(EdlWriter::write(plan), plan.frameRate);
        QCOMPARE(read.title, plan.title);
        // The reader must return the writer's events exactly, held and black events included.
        QCOMPARE(read.events, EdlWriter::events(plan));
    }
};

QTEST_GUILESS_MAIN(TestEdlWriter)
#include "tst_EdlWriter.moc"
