/*
 * Turns an export plan into CMX 3600 text in two stages. events lays the plan's shots end to end
 * on the record track and names their reels through EdlReelNames. write then formats each event
 * with its M2, clip-name and comment lines, adding the one-hour record start only when printing.
 */
#include "core/cut/EdlWriter.h"

#include "core/cut/CutExportPlan.h"
#include "core/cut/EdlReelNames.h"
#include "core/cut/EdlTimecode.h"

namespace EdlWriter {

namespace {

// A line of the list is one line whatever the project's text holds.
QString oneLine(QString text)
{
    // Tabs are control characters too and become spaces, as do Unicode line and paragraph
    // separators.
    for (QChar &c : text) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
            c == QChar::ParagraphSeparator)
            c = u' ';
    }
    return text;
}

QString takeComment(const Take &take)
{
    QStringList parts;
    if (take.model)
        parts.append(u"MODEL "_qs + *take.model);
    if (take.seed)
        parts.append(u"SEED "_qs + QString::number(*take.seed));
    parts.append(u"INPUT "_qs + take.inputHash);
    return oneLine(parts.join(u' '));
}

QString eventLine(const EdlEvent &event, int frameRate)
{
    // Events keep record times from zero and are offset only here; at 24 fps the one-hour start is
    // 86400 frames.
    const qint64 start = qint64(RecordStartHours) * 3600 * frameRate;
    return QString::asprintf("%03d  ", event.number) + event.reel.leftJustified(8) +
           u" V     C        "_qs + EdlTimecode::fromFrames(event.sourceIn, frameRate) + u' ' +
           EdlTimecode::fromFrames(event.sourceOut, frameRate) + u' ' +
           EdlTimecode::fromFrames(start + event.recordIn, frameRate) + u' ' +
           EdlTimecode::fromFrames(start + event.recordOut, frameRate);
}

} // namespace

QList<EdlEvent> events(const CutExportPlan &plan)
{
    QStringList ids;
    for (const CutExportShot &shot : plan.shots)
        ids.append(shot.shotId);
    // Reel names are given per plan shot, so reels[i] matches shot i even when a gap's event uses
    // BL instead.
    const QStringList reels = EdlReelNames::forShots(ids);
    QList<EdlEvent> list;
    qint64 record = 0;
    for (qsizetype i = 0; i < plan.shots.size(); ++i) {
        const CutExportShot &shot = plan.shots[i];
        const QString clipName = oneLine(shot.shotId);
        // A gap of zero frames writes no event, and event numbers count only written events,
        // starting at 1.
        if (shot.isGap() && shot.frames > 0) {
            list.append({int(list.size()) + 1,
                         u"BL"_qs,
                         0,
                         shot.frames,
                         record,
                         record + shot.frames,
                         false,
                         clipName,
                         {u"NO RENDERED TAKE"_qs}});
        }
        if (!shot.isGap() && shot.playedFrames() > 0) {
            const qint64 played = shot.playedFrames();
            const QStringList comments{takeComment(*shot.take)};
            list.append({int(list.size()) + 1, reels[i], 0, played, record, record + played, false,
                         clipName, comments});
            if (shot.heldFrames() > 0) {
                // The freeze starts on the last played source frame: 48 played and 24 held frames
                // give a freeze of source 47–71, recorded just after the played part.
                list.append({int(list.size()) + 1, reels[i], played - 1,
                             played - 1 + shot.heldFrames(), record + played, record + shot.frames,
                             true, clipName, comments});
            }
        }
        // Each shot advances the record position by its full length, so successive events butt end
        // to end.
        record += shot.frames;
    }
    return list;
}

QString write(const QString &title, const QList<EdlEvent> &events, int frameRate)
{
    QStringList lines{u"TITLE: "_qs + oneLine(title), u"FCM: NON-DROP FRAME"_qs, QString()};
    for (const EdlEvent &event : events) {
        lines.append(eventLine(event, frameRate));
        if (event.freeze) {
            lines.append(u"M2   "_qs + event.reel.leftJustified(8) + u" 000.0                "_qs +
                         EdlTimecode::fromFrames(event.sourceIn, frameRate));
        }
        lines.append(u"* FROM CLIP NAME: "_qs + event.clipName);
        for (const QString &comment : event.comments)
            lines.append(u"* COMMENT: "_qs + oneLine(comment));
        lines.append(QString());
    }
    // Lines are joined with CRLF, and every event block ends with an empty line.
    return lines.join(u"\r\n"_qs);
}

QString write(const CutExportPlan &plan)
{
    return write(plan.title, events(plan), plan.frameRate);
}

} // namespace EdlWriter
