/*
 * Reads an MP4's first video track: its frame count, frame rate and picture size. moov walks the
 * file's top-level box headers, seeking past the other boxes, and returns only the size-capped
 * moov body. read splits that body with children and tries each trak in videoTrack, which descends
 * through mdia, minf and stbl, taking the timescale from mdhd and the sample durations from stts.
 * Short or inconsistent data gives none.
 */
#include "core/cut/Mp4VideoTrack.h"

#include <cmath>

#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QtEndian>

namespace {

// A moov body larger than this is refused before it is read, which bounds the one large
// allocation.
constexpr qint64 MaxMoovBytes = 64 * 1024 * 1024;

struct Box {
    QByteArrayView type;
    QByteArrayView body;
};

quint32 be32(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint32>(bytes.data() + at);
}

quint64 be64(QByteArrayView bytes, qsizetype at)
{
    return qFromBigEndian<quint64>(bytes.data() + at);
}

// The boxes directly inside `bytes`; stops at the first malformed one.
QList<Box> children(QByteArrayView bytes)
{
    QList<Box> boxes;
    qsizetype at = 0;
    while (bytes.size() - at >= 8) {
        // A size of 1 means a 64-bit size follows the type; a size of 0 means the box runs to the
        // end of the bytes.
        quint64 size = be32(bytes, at);
        qsizetype header = 8;
        if (size == 1 && bytes.size() - at >= 16) {
            size = be64(bytes, at + 8);
            header = 16;
        } else if (size == 0) {
            size = quint64(bytes.size() - at);
        }
        // A size below its own header, or one reaching past the enclosing bytes, ends the walk;
        // the boxes read so far are kept.
        if (size < quint64(header) || size > quint64(bytes.size() - at))
            break;
        boxes.append(
            {bytes.sliced(at + 4, 4), bytes.sliced(at + header, qsizetype(size) - header)});
        at += qsizetype(size);
    }
    return boxes;
}

std::optional<QByteArrayView> child(QByteArrayView bytes, const char *type)
{
    for (const Box &box : children(bytes)) {
        if (box.type == QByteArrayView(type))
            return box.body;
    }
    return std::nullopt;
}

// Version 1 has 64-bit creation and modification times, which puts the timescale at byte 20;
// version 0 puts it at byte 12.
std::optional<quint32> timescale(QByteArrayView mdhd)
{
    if (mdhd.size() < 24)
        return std::nullopt;
    return mdhd[0] == 1 ? (mdhd.size() >= 24 ? std::optional(be32(mdhd, 20)) : std::nullopt)
                        : std::optional(be32(mdhd, 12));
}

// Sample count and the duration most samples have, from the time-to-sample table.
std::optional<std::pair<qint64, quint32>> samples(QByteArrayView stts)
{
    if (stts.size() < 8)
        return std::nullopt;
    // Each entry is 8 bytes, a sample count and the duration of those samples; an entry count the
    // bytes cannot hold rejects the table.
    const quint32 entries = be32(stts, 4);
    if (quint64(entries) * 8 > quint64(stts.size() - 8))
        return std::nullopt;
    qint64 count = 0;
    quint32 commonDelta = 0;
    quint32 commonCount = 0;
    for (quint32 i = 0; i < entries; ++i) {
        const quint32 n = be32(stts, 8 + qsizetype(i) * 8);
        const quint32 delta = be32(stts, 12 + qsizetype(i) * 8);
        count += n;
        // The entry covering the most samples sets the duration, and the earlier entry wins a tie;
        // an empty table gives duration 0, which videoTrack rejects.
        if (n > commonCount) {
            commonCount = n;
            commonDelta = delta;
        }
    }
    return std::pair(count, commonDelta);
}

std::optional<Mp4VideoTrack> videoTrack(QByteArrayView trak)
{
    const std::optional<QByteArrayView> mdia = child(trak, "mdia");
    if (!mdia)
        return std::nullopt;
    const std::optional<QByteArrayView> hdlr = child(*mdia, "hdlr");
    // The handler type follows the 4-byte version and flags and another 4-byte field; only vide
    // tracks count.
    if (!hdlr || hdlr->size() < 12 || hdlr->sliced(8, 4) != QByteArrayView("vide"))
        return std::nullopt;
    const std::optional<QByteArrayView> mdhd = child(*mdia, "mdhd");
    const std::optional<QByteArrayView> minf = child(*mdia, "minf");
    const std::optional<QByteArrayView> stbl = minf ? child(*minf, "stbl") : std::nullopt;
    const std::optional<QByteArrayView> stts = stbl ? child(*stbl, "stts") : std::nullopt;
    const std::optional<quint32> scale = mdhd ? timescale(*mdhd) : std::nullopt;
    const auto table = stts ? samples(*stts) : std::nullopt;
    if (!scale || !table || table->second == 0 || *scale == 0)
        return std::nullopt;
    // A timescale of 12800 over a duration of 512 gives 25; 30000 over 1001 gives 29.97, which
    // rounds to 30.
    const double rate = double(*scale) / double(table->second);
    Mp4VideoTrack track{table->first, int(std::lround(rate))};
    // The header ends in width and height as 16.16 fixed-point numbers.
    if (const std::optional<QByteArrayView> tkhd = child(trak, "tkhd"); tkhd && tkhd->size() >= 8) {
        track.width = int(be32(*tkhd, tkhd->size() - 8) >> 16);
        track.height = int(be32(*tkhd, tkhd->size() - 4) >> 16);
    }
    return track;
}

// The moov box's body, read box header by box header so mdat is skipped, not read.
std::optional<QByteArray> moov(QFile &file)
{
    while (!file.atEnd()) {
        const QByteArray header = file.read(8);
        if (header.size() < 8)
            return std::nullopt;
        quint64 size = be32(header, 0);
        qint64 headerSize = 8;
        if (size == 1) {
            const QByteArray large = file.read(8);
            if (large.size() < 8)
                return std::nullopt;
            size = be64(large, 0);
            headerSize = 16;
        } else if (size == 0) {
            // A size of 0 runs to the end of the file; the 8 header bytes already read are added
            // back, so the body is the rest of the file.
            size = quint64(file.size() - file.pos() + 8);
        }
        if (size < quint64(headerSize))
            return std::nullopt;
        const qint64 body = qint64(size) - headerSize;
        if (QByteArrayView(header).sliced(4, 4) == QByteArrayView("moov")) {
            if (body > MaxMoovBytes)
                return std::nullopt;
            QByteArray bytes = file.read(body);
            return bytes.size() == body ? std::optional(bytes) : std::nullopt;
        }
        // Boxes before moov, media data among them, are skipped by seeking past their bodies.
        if (!file.seek(file.pos() + body))
            return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

std::optional<Mp4VideoTrack> Mp4VideoTrack::read(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const std::optional<QByteArray> body = moov(file);
    if (!body)
        return std::nullopt;
    // Tracks that are not video, or whose timing cannot be read, are passed over; the first good
    // one wins.
    for (const Box &box : children(*body)) {
        if (box.type != QByteArrayView("trak"))
            continue;
        if (std::optional<Mp4VideoTrack> track = videoTrack(box.body))
            return track;
    }
    return std::nullopt;
}
