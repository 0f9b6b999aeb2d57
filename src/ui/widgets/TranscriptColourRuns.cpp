/*
 * Keeps runs of characters that have a non-default transcript foreground or background, in
 * document order, read from the document's character formats. rescanFrom replaces the runs from
 * the start of the block holding the character before `position` to the document's end. replace
 * shifts the runs after an edit and rescans only the edited span. Runs hold colour codes rather
 * than colours; selections resolves them against the palette it is given.
 */
#include "ui/widgets/TranscriptColourRuns.h"

#include <algorithm>

#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptProperty.h"
#include "ui/widgets/TranscriptPalette.h"

void TranscriptColourRuns::rescanFrom(const QTextDocument &document, int position)
{
    // Runs of the block before the cut stay: only text after a resting point is replaced.
    const int scanStart = document.findBlock(std::max(0, position - 1)).position();
    // Runs are in document order, so every run ending past the scan start sits at the tail.
    while (!m_runs.isEmpty() && m_runs.last().end > scanStart)
        m_runs.removeLast();
    m_runs.append(scan(document, scanStart, document.characterCount()));
}

void TranscriptColourRuns::replace(const QTextDocument &document, int from, int oldEnd, int newEnd)
{
    const auto startsBefore = [](const Run &run, int position) { return run.start < position; };
    // first is the first run starting at or after `from`, and last is the first starting at or
    // after `oldEnd`. The runs between them lie in the edited span and are replaced by a fresh
    // scan.
    const auto first = std::lower_bound(m_runs.begin(), m_runs.end(), from, startsBefore);
    const auto last = std::lower_bound(first, m_runs.end(), oldEnd, startsBefore);
    // Replacing 5 characters with 8 gives a delta of 3, which moves every run after the edit 3
    // characters later.
    const int delta = newEnd - oldEnd;
    for (auto run = last; run != m_runs.end(); ++run) {
        run->start += delta;
        run->end += delta;
    }
    const qsizetype at = first - m_runs.begin();
    m_runs.erase(first, last);
    const QList<Run> added = scan(document, from, newEnd);
    // Opens a gap of default runs at the old place, then copies the new runs in, keeping document
    // order.
    m_runs.insert(at, added.size(), Run());
    std::copy(added.cbegin(), added.cend(), m_runs.begin() + at);
}

QList<TranscriptColourRuns::Run> TranscriptColourRuns::scan(const QTextDocument &document, int from,
                                                            int to)
{
    QList<Run> runs;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Fragments in the first block that start before `from`, and any at or past `to`, are
            // skipped; a fragment straddling `from` is skipped whole.
            if (fragment.position() < from || fragment.position() >= to)
                continue;
            const QTextCharFormat chars = fragment.charFormat();
            const int foreground = chars.intProperty(TranscriptProperty::Foreground);
            // The label foreground counts as 0, like no property at all. A fragment with only that
            // colour and no background adds no run.
            const Run run{fragment.position(), fragment.position() + fragment.length(),
                          foreground == int(TranscriptColour::Label) ? 0 : foreground,
                          chars.intProperty(TranscriptProperty::Background)};
            if (run.foreground != 0 || run.background != 0)
                runs.append(run);
        }
    }
    return runs;
}

QList<QTextEdit::ExtraSelection> TranscriptColourRuns::selections(QTextDocument &document, int from,
                                                                  int to,
                                                                  const QPalette &palette) const
{
    QList<QTextEdit::ExtraSelection> selections;
    // Starts at the first run ending after `from` and stops once a run starts past `to`, so a run
    // starting exactly at `to` is included.
    auto run = std::upper_bound(m_runs.cbegin(), m_runs.cend(), from,
                                [](int position, const Run &each) { return position < each.end; });
    for (; run != m_runs.cend() && run->start <= to; ++run) {
        QTextCursor cursor(&document);
        cursor.setPosition(run->start);
        cursor.setPosition(run->end, QTextCursor::KeepAnchor);
        selections.append({cursor, format(*run, palette)});
    }
    return selections;
}

// A code of 0 leaves that side of the format unset, so the document's own colour shows through.
QTextCharFormat TranscriptColourRuns::format(const Run &run, const QPalette &palette)
{
    QTextCharFormat format;
    if (run.foreground != 0)
        format.setForeground(TranscriptPalette::resolve(TranscriptColour(run.foreground), palette));
    if (run.background != 0)
        format.setBackground(TranscriptPalette::resolve(TranscriptColour(run.background), palette));
    return format;
}
