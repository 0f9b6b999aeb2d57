/*
 * Turns a three-way merge's chunks back into text: either every conflict resolved by one side, or
 * every conflict written out between marker lines with optional labels. Settled chunks are copied
 * as they are, and the conflict count comes from each chunk's `conflict` flag.
 */
#include "core/editor/LineMergeResult.h"

#include <algorithm>

using namespace Qt::Literals::StringLiterals;

namespace {

// A marker line starts on a line of its own even when the side before it lacks a last "\n".
void appendLines(QString &out, const QString &lines)
{
    out += lines;
    // An empty side adds neither lines nor a break, so its two markers end up on adjacent lines.
    if (!lines.isEmpty() && !lines.endsWith(u'\n'))
        out += u'\n';
}

void appendMarker(QString &out, QStringView marker, QStringView label)
{
    out += marker;
    if (!label.isEmpty())
        out += u' ' + label;
    out += u'\n';
}

} // namespace

bool LineMergeResult::hasConflicts() const
{
    return std::ranges::any_of(chunks, &LineMergeChunk::conflict);
}

qsizetype LineMergeResult::conflictCount() const
{
    return std::ranges::count_if(chunks, &LineMergeChunk::conflict);
}

QString LineMergeResult::text() const
{
    // With no conflict only settled text is appended, so the side chosen here makes no difference.
    return resolved(LineMergeSide::Ours);
}

QString LineMergeResult::resolved(LineMergeSide side) const
{
    QString out;
    for (const LineMergeChunk &chunk : chunks) {
        if (!chunk.conflict)
            out += chunk.text;
        else
            out += side == LineMergeSide::Ours ? chunk.ours : chunk.theirs;
    }
    return out;
}

QString LineMergeResult::textWithMarkers(QStringView oursLabel, QStringView baseLabel,
                                         QStringView theirsLabel) const
{
    QString out;
    for (const LineMergeChunk &chunk : chunks) {
        if (!chunk.conflict) {
            out += chunk.text;
            continue;
        }
        // When the text so far ends mid-line, a break is added so that "<<<<<<<" starts a line of
        // its own.
        if (!out.isEmpty() && !out.endsWith(u'\n'))
            out += u'\n';
        appendMarker(out, u"<<<<<<<", oursLabel);
        appendLines(out, chunk.ours);
        // An empty base label leaves out the "|||||||" section and its base lines. For example,
        // ours "a", theirs "b\n" and labels "x", "", "y" give "<<<<<<< x\na\n=======\nb\n>>>>>>>
        // y\n".
        if (!baseLabel.isEmpty()) {
            appendMarker(out, u"|||||||", baseLabel);
            appendLines(out, chunk.base);
        }
        appendMarker(out, u"=======", {});
        appendLines(out, chunk.theirs);
        appendMarker(out, u">>>>>>>", theirsLabel);
    }
    return out;
}
