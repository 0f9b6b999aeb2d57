/*
 * Builds small MP4 files in memory from nested size-prefixed boxes, writes each to a temporary
 * file and checks what Mp4VideoTrack::read finds in it. The helpers nest file, moov, trak and mdia
 * down to the time-to-sample table, so each row varies one piece: handler, timescale, entries or
 * truncation. Rows expecting -1 frames need read to return no value. The others need the frame
 * count, the rate, and the 1280x720 size written into the track header.
 */
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include "core/cut/Mp4VideoTrack.h"

namespace {

// Writes the value most significant byte first, so 8 becomes bytes 00 00 00 08.
QByteArray be32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// The length counts its own four bytes and the type's four, which is the 8, so an empty body gives
// length 8.
QByteArray box(const char *type, const QByteArray &body)
{
    return be32(quint32(body.size() + 8)) + QByteArray(type) + body;
}

// A track as an encoder writes it: header (size at its end), media header, handler, and a
// time-to-sample table of `entries` (count, duration) pairs.
QByteArray trak(const char *handler, QList<std::pair<quint32, quint32>> entries,
                quint32 timescale = 12288)
{
    const QByteArray tkhd = QByteArray(76, '\0') + be32(1280u << 16) + be32(720u << 16);
    // With the default timescale 12288 and 512 units per sample, a frame lasts 512/12288 s, which
    // is 24 frames a second.
    const QByteArray mdhd = QByteArray(12, '\0') + be32(timescale) + QByteArray(8, '\0');
    const QByteArray hdlr = QByteArray(8, '\0') + QByteArray(handler) + QByteArray(13, '\0');
    QByteArray stts = be32(0) + be32(quint32(entries.size()));
    for (const auto &[count, delta] : entries)
        stts += be32(count) + be32(delta);
    const QByteArray stbl = box("stbl", box("stts", stts));
    return box("trak", box("tkhd", tkhd) +
                           box("mdia", box("mdhd", mdhd) + box("hdlr", hdlr) + box("minf", stbl)));
}

QByteArray file(const QByteArray &moov)
{
    return box("ftyp", QByteArray("isom") + be32(512)) + box("mdat", QByteArray(1000, 'x')) +
           box("moov", moov);
}

} // namespace

class TestMp4VideoTrack : public QObject {
    Q_OBJECT

private slots:
    void read_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<qint64>("frames"); // -1: none
        QTest::addColumn<int>("rate");
        QTest::newRow("24 fps, 72 frames") << file(trak("vide", {{72, 512}})) << qint64(72) << 24;
        QTest::newRow("sound first, then video")
            << file(trak("soun", {{100, 1024}}) + trak("vide", {{10, 1001}}, 30000)) << qint64(10)
            << 30;
        // A short last entry still adds its count, giving 71 + 1 = 72 frames, and the rate stays
        // 24.
        QTest::newRow("last sample shorter")
            << file(trak("vide", {{71, 512}, {1, 100}})) << qint64(72) << 24;
        QTest::newRow("sound only") << file(trak("soun", {{100, 1024}})) << qint64(-1) << 0;
        QTest::newRow("no moov") << box("ftyp", QByteArray(8, '\0')) << qint64(-1) << 0;
        QTest::newRow("moov cut short")
            << file(trak("vide", {{72, 512}})).chopped(20) << qint64(-1) << 0;
        // The entry count goes from 1 to 99 while only one entry follows, so the table claims
        // bytes past its box.
        QTest::newRow("table longer than its box")
            << file(trak("vide", {{72, 512}})
                        .replace(QByteArray(be32(1) + be32(72)), QByteArray(be32(99) + be32(72))))
            << qint64(-1) << 0;
        // A zero duration leaves no rate to derive, and such a file yields no track.
        QTest::newRow("zero sample duration") << file(trak("vide", {{72, 0}})) << qint64(-1) << 0;
        QTest::newRow("empty") << QByteArray() << qint64(-1) << 0;
    }
    void read()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(qint64, frames);
        QFETCH(int, rate);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"clip.mp4"_qs);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        out.close();
        const std::optional<Mp4VideoTrack> track = Mp4VideoTrack::read(path);
        if (frames < 0) {
            QCOMPARE(track, std::nullopt);
            return;
        }
        QCOMPARE(track, (Mp4VideoTrack{frames, rate, 1280, 720}));
    }
};

QTEST_GUILESS_MAIN(TestMp4VideoTrack)
#include "tst_Mp4VideoTrack.moc"
