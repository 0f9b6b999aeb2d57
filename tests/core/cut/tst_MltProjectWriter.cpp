/*
 * Tests the project XML writer. The output is parsed back with QXmlStreamReader into playlist
 * entries, per-producer properties and the frame rate. The tests check how trimmed, gap, held and
 * zero-length shots are laid out, that special and control characters leave readable XML, and how
 * CutExportPlan::build turns a timeline into a plan.
 */
#include <QTest>
#include <QXmlStreamReader>

#include "core/cut/CutExportPlan.h"
#include "core/cut/MltProjectWriter.h"

namespace {

// The take carries only the shot id, input hash, model and seed, which appear as clip properties.
CutExportShot rendered(const QString &id, qint64 frames, qint64 clipFrames)
{
    Take take;
    take.shotId = id;
    take.inputHash = u"in-"_qs + id;
    take.model = u"veo"_qs;
    take.seed = 42;
    return {id, frames, take, u"/m/"_qs + id + u".mp4"_qs, clipFrames};
}

// Keeps only the parts of the XML these tests check, in string form so they compare with
// QStringList::contains.
struct Parsed {
    // "producer in out" per playlist entry.
    QStringList entries;
    // Per producer id: its properties as "name=value".
    QHash<QString, QStringList> producers;
    QString frameRate;
};

Parsed parse(const QByteArray &xml)
{
    Parsed parsed;
    QXmlStreamReader reader(xml);
    // Holds the id of the producer element being read. It is cleared at that element's end, so
    // property elements outside any producer are skipped.
    QString producer;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement() && reader.name() == u"producer")
            producer.clear();
        if (!reader.isStartElement())
            continue;
        const QXmlStreamAttributes a = reader.attributes();
        if (reader.name() == u"profile")
            parsed.frameRate = a.value(u"frame_rate_num"_qs).toString();
        else if (reader.name() == u"producer")
            producer = a.value(u"id"_qs).toString();
        else if (reader.name() == u"entry")
            parsed.entries.append(a.value(u"producer"_qs) + u' ' + a.value(u"in"_qs) + u' ' +
                                  a.value(u"out"_qs));
        else if (reader.name() == u"property" && !producer.isEmpty()) {
            const QString name = a.value(u"name"_qs).toString();
            // readElementText consumes the property's text up to its end element, so the loop
            // carries on after it.
            parsed.producers[producer].append(name + u'=' + reader.readElementText());
        }
    }
    return parsed;
}

} // namespace

class TestMltProjectWriter : public QObject {
    Q_OBJECT

private slots:
    // 25 fps: a trimmed shot, a gap, a held shot and a shot of no length.
    void playlistFollowsPlayback()
    {
        const CutExportPlan plan{u"Pilot"_qs,
                                 25,
                                 640,
                                 360,
                                 {rendered(u"a"_qs, 50, 75),
                                  {u"b & <c>"_qs, 25, std::nullopt, QString(), 0},
                                  rendered(u"d"_qs, 75, 30),
                                  rendered(u"e"_qs, 0, 30)}};
        const Parsed parsed = parse(MltProjectWriter::write(plan));
        QCOMPARE(parsed.frameRate, u"25"_qs);
        // In and out are inclusive. Shot a plays 0–49 of its 75-frame clip and the 25-frame gap is
        // a slate 0–24. Shot d plays all 30 clip frames, then a hold of 75 − 30 = 45 frames, 0–44.
        // The zero-length shot has no entry.
        QCOMPARE(parsed.entries, (QStringList{u"shot0_clip 0 49"_qs, u"shot1_slate 0 24"_qs,
                                              u"shot2_clip 0 29"_qs, u"shot2_hold 0 44"_qs}));
        // The ampersand and angle brackets survive escaping and read back as the original text.
        QVERIFY(parsed.producers[u"shot1_slate"_qs].contains(u"argument=b & <c>"_qs));
        // A shot with no length gets no hold producer at all.
        QVERIFY(parsed.producers[u"shot3_hold"_qs].isEmpty());
        const QStringList hold = parsed.producers[u"shot2_hold"_qs];
        // The hold repeats frame 29, the clip's last, for 45 frames.
        QVERIFY2(hold.contains(u"frame=29"_qs), qPrintable(hold.join(u", ")));
        QVERIFY(hold.contains(u"mlt_service=hold"_qs));
        QVERIFY(hold.contains(u"length=45"_qs));
        const QStringList clip = parsed.producers[u"shot0_clip"_qs];
        QVERIFY(clip.contains(u"resource=/m/a.mp4"_qs));
        QVERIFY(clip.contains(u"shotcut:caption=a"_qs));
        QVERIFY(clip.contains(u"meta.slatebox.model=veo"_qs));
        QVERIFY(clip.contains(u"meta.slatebox.seed=42"_qs));
        QVERIFY(clip.contains(u"meta.slatebox.input_hash=in-a"_qs));
    }

    // Control characters from the project's text would make the file unreadable XML.
    void controlCharactersDoNotBreakTheFile()
    {
        // Code points 0x01, 0x02 and 0x1b are not allowed in XML 1.0 text, so writing them raw
        // would make the file unreadable.
        const CutExportPlan plan{
            u"Pi\x01lot"_qs,
            24,
            640,
            360,
            {{u"a"_qs + QChar(0x02) + u"b"_qs + QChar(0x1b), 24, std::nullopt, QString(), 0}}};
        QXmlStreamReader reader(MltProjectWriter::write(plan));
        while (!reader.atEnd())
            reader.readNext();
        QVERIFY2(!reader.hasError(), qPrintable(reader.errorString()));
        // Each control character in the slate text is written as a space, so "a", 0x02, "b", 0x1b
        // reads back as "a b ".
        QVERIFY(parse(MltProjectWriter::write(plan))
                    .producers[u"shot0_slate"_qs]
                    .contains(u"argument=a b "_qs));
    }

    void planFromTimeline()
    {
        // Durations are in seconds: 2, 1 and 3.
        CutShot a{u"a"_qs, 2, {}, {}, {}, {}};
        CutShot b{u"b"_qs, 1, {}, {}, {}, {}};
        CutShot c{u"c"_qs, 3, {}, {}, {}, {}};
        const CutTimeline timeline({CutScene{u"s"_qs, std::nullopt, {a, b, c}, std::nullopt}});
        // Shot b has no take, so it becomes a gap.
        const auto takeFor = [](const QString &id) -> std::optional<Take> {
            if (id == u"b")
                return std::nullopt;
            Take take;
            take.shotId = id;
            return take;
        };
        // Shot c has a take whose media cannot be read, so it also becomes a gap.
        const auto clipFor = [](const Take &take) -> std::optional<CutExportPlan::Clip> {
            if (take.shotId == u"c")
                return std::nullopt; // media that could not be read
            return CutExportPlan::Clip{u"/m/a.mp4"_qs, 30, 30, 320, 240};
        };
        const CutExportPlan plan = CutExportPlan::build(u"T"_qs, timeline, takeFor, clipFor);
        // The frame rate and width come from the clip, since the timeline does not give them.
        QCOMPARE(plan.frameRate, 30);
        QCOMPARE(plan.width, 320);
        // 2 + 1 + 3 = 6 s at 30 fps is 180 frames.
        QCOMPARE(plan.totalFrames(), 180);
        QCOMPARE(plan.gapShotIds(), (QStringList{u"b"_qs, u"c"_qs}));
        // Shot a's 60 frames are the 30 its clip provides plus 30 held.
        QCOMPARE(plan.shots[0].playedFrames(), 30);
        QCOMPARE(plan.shots[0].heldFrames(), 30);
    }
};

QTEST_GUILESS_MAIN(TestMltProjectWriter)
#include "tst_MltProjectWriter.moc"
