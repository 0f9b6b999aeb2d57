/*
 * Writes a cut as an MLT XML project. It emits a profile from the plan's size and rate, then a
 * producer for each played part of each shot, then a single playlist, "main", that refers to those
 * producers by id in cut order. Ids come from the shot index and a kind (clip, hold or slate). The
 * producer loop and the playlist loop must therefore skip and branch on the same conditions, or an
 * entry would name a producer that was never written. A shot of zero or fewer frames gets neither
 * a producer nor an entry.
 */
#include "core/cut/MltProjectWriter.h"

#include <QXmlStreamWriter>

#include "core/cut/CutExportPlan.h"

namespace MltProjectWriter {

namespace {

constexpr QStringView SlateColour = u"0x202020ff";
constexpr QStringView PlaylistId = u"main";

// XML 1.0 has no way to write most control characters, escaped or not: a project's text that
// holds one would make the whole file unreadable, so they become spaces.
QString xmlText(QString text)
{
    for (QChar &c : text) {
        // Tab, newline and carriage return are legal XML 1.0 characters and are kept; U+FFFE and
        // U+FFFF are not allowed either, so they also become spaces.
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r')
            c = u' ';
        else if (c.unicode() == 0xfffe || c.unicode() == 0xffff)
            c = u' ';
    }
    return text;
}

void property(QXmlStreamWriter &xml, const QString &name, const QString &value)
{
    xml.writeStartElement(u"property"_qs);
    xml.writeAttribute(u"name"_qs, name);
    xml.writeCharacters(xmlText(value));
    xml.writeEndElement();
}

void profile(QXmlStreamWriter &xml, const CutExportPlan &plan)
{
    xml.writeStartElement(u"profile"_qs);
    xml.writeAttribute(u"description"_qs, xmlText(plan.title));
    xml.writeAttribute(u"width"_qs, QString::number(plan.width));
    xml.writeAttribute(u"height"_qs, QString::number(plan.height));
    xml.writeAttribute(u"progressive"_qs, u"1"_qs);
    xml.writeAttribute(u"sample_aspect_num"_qs, u"1"_qs);
    xml.writeAttribute(u"sample_aspect_den"_qs, u"1"_qs);
    // The display aspect is written as width over height without reducing it: 1280x720 gives
    // 1280/720.
    xml.writeAttribute(u"display_aspect_num"_qs, QString::number(plan.width));
    xml.writeAttribute(u"display_aspect_den"_qs, QString::number(plan.height));
    // Only whole frame rates are written, always over a denominator of 1.
    xml.writeAttribute(u"frame_rate_num"_qs, QString::number(plan.frameRate));
    xml.writeAttribute(u"frame_rate_den"_qs, u"1"_qs);
    xml.writeAttribute(u"colorspace"_qs, u"709"_qs);
    xml.writeEndElement();
}

void names(QXmlStreamWriter &xml, const CutExportShot &shot)
{
    // Both caption properties carry the shot id; a gap shot has no take, so these two are all it
    // gets.
    property(xml, u"shotcut:caption"_qs, shot.shotId);
    property(xml, u"kdenlive:clipname"_qs, shot.shotId);
    if (!shot.take)
        return;
    if (shot.take->model)
        property(xml, u"meta.slatebox.model"_qs, *shot.take->model);
    if (shot.take->seed)
        property(xml, u"meta.slatebox.seed"_qs, QString::number(*shot.take->seed));
    property(xml, u"meta.slatebox.input_hash"_qs, shot.take->inputHash);
}

void lengthProperties(QXmlStreamWriter &xml, qint64 frames)
{
    property(xml, u"length"_qs, QString::number(frames));
    property(xml, u"in"_qs, u"0"_qs);
    // The out point is inclusive: 48 frames give in 0 and out 47.
    property(xml, u"out"_qs, QString::number(frames - 1));
}

void clipProducer(QXmlStreamWriter &xml, const QString &id, const CutExportShot &shot)
{
    xml.writeStartElement(u"producer"_qs);
    xml.writeAttribute(u"id"_qs, id);
    // The clip producer sets no length, so its playlist entry's in and out decide how much of the
    // file plays.
    property(xml, u"resource"_qs, shot.media);
    property(xml, u"mlt_service"_qs, u"avformat"_qs);
    names(xml, shot);
    xml.writeEndElement();
}

void holdProducer(QXmlStreamWriter &xml, const QString &id, const CutExportShot &shot)
{
    xml.writeStartElement(u"producer"_qs);
    xml.writeAttribute(u"id"_qs, id);
    lengthProperties(xml, shot.heldFrames());
    property(xml, u"resource"_qs, shot.media);
    property(xml, u"mlt_service"_qs, u"hold"_qs);
    // The hold repeats the last played frame: with 48 played frames it shows frame 47 for
    // heldFrames frames.
    property(xml, u"frame"_qs, QString::number(shot.playedFrames() - 1));
    names(xml, shot);
    xml.writeEndElement();
}

void slateProducer(QXmlStreamWriter &xml, const QString &id, const CutExportShot &shot,
                   int pictureHeight)
{
    xml.writeStartElement(u"producer"_qs);
    xml.writeAttribute(u"id"_qs, id);
    lengthProperties(xml, shot.frames);
    property(xml, u"resource"_qs, SlateColour.toString());
    property(xml, u"mlt_service"_qs, u"color"_qs);
    names(xml, shot);
    xml.writeStartElement(u"filter"_qs);
    property(xml, u"mlt_service"_qs, u"text"_qs);
    property(xml, u"argument"_qs, shot.shotId);
    // Text size is an eighth of the picture height with a floor of 12: 720 gives 90, and 80 gives
    // 12.
    property(xml, u"size"_qs, QString::number(qMax(pictureHeight / 8, 12)));
    property(xml, u"fgcolour"_qs, u"0xffffffff"_qs);
    property(xml, u"bgcolour"_qs, u"0x00000000"_qs);
    property(xml, u"halign"_qs, u"centre"_qs);
    property(xml, u"valign"_qs, u"middle"_qs);
    xml.writeEndElement();
    xml.writeEndElement();
}

void entry(QXmlStreamWriter &xml, const QString &producer, qint64 in, qint64 frames)
{
    xml.writeStartElement(u"entry"_qs);
    xml.writeAttribute(u"producer"_qs, producer);
    xml.writeAttribute(u"in"_qs, QString::number(in));
    // Out is inclusive: in 0 with 48 frames writes out 47.
    xml.writeAttribute(u"out"_qs, QString::number(in + frames - 1));
    xml.writeEndElement();
}

QString producerId(qsizetype index, QStringView kind)
{
    // Index 3 with "hold" gives "shot3_hold"; the index is the plan's shot index, so skipped shots
    // leave holes in the numbering.
    return u"shot%1_%2"_qs.arg(index).arg(kind);
}

} // namespace

QByteArray write(const CutExportPlan &plan)
{
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement(u"mlt"_qs);
    xml.writeAttribute(u"LC_NUMERIC"_qs, u"C"_qs);
    xml.writeAttribute(u"title"_qs, xmlText(plan.title));
    // The root's producer attribute names the playlist written below as what the project plays.
    xml.writeAttribute(u"producer"_qs, PlaylistId.toString());
    profile(xml, plan);
    for (qsizetype i = 0; i < plan.shots.size(); ++i) {
        const CutExportShot &shot = plan.shots[i];
        // This skip must match the one in the playlist loop, so that every entry's producer
        // exists.
        if (shot.frames <= 0)
            continue;
        if (shot.isGap()) {
            slateProducer(xml, producerId(i, u"slate"), shot, plan.height);
            continue;
        }
        clipProducer(xml, producerId(i, u"clip"), shot);
        if (shot.heldFrames() > 0)
            holdProducer(xml, producerId(i, u"hold"), shot);
    }
    xml.writeStartElement(u"playlist"_qs);
    xml.writeAttribute(u"id"_qs, PlaylistId.toString());
    for (qsizetype i = 0; i < plan.shots.size(); ++i) {
        const CutExportShot &shot = plan.shots[i];
        if (shot.frames <= 0)
            continue;
        if (shot.isGap()) {
            entry(xml, producerId(i, u"slate"), 0, shot.frames);
            continue;
        }
        // The clip entry plays frames 0 to played-1 of the file, and the hold entry covers the
        // rest of the shot.
        entry(xml, producerId(i, u"clip"), 0, shot.playedFrames());
        if (shot.heldFrames() > 0)
            entry(xml, producerId(i, u"hold"), 0, shot.heldFrames());
    }
    // Closes the playlist, then the root mlt element.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

} // namespace MltProjectWriter
