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
    while (!m_runs.isEmpty() && m_runs.last().end > scanStart)
        m_runs.removeLast();
    for (QTextBlock block = document.findBlock(scanStart); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat chars = fragment.charFormat();
            const int foreground = chars.intProperty(TranscriptProperty::Foreground);
            const Run run{fragment.position(), fragment.position() + fragment.length(),
                          foreground == int(TranscriptColour::Label) ? 0 : foreground,
                          chars.intProperty(TranscriptProperty::Background)};
            if (run.foreground != 0 || run.background != 0)
                m_runs.append(run);
        }
    }
}

QList<QTextEdit::ExtraSelection> TranscriptColourRuns::selections(QTextDocument &document, int from,
                                                                  int to,
                                                                  const QPalette &palette) const
{
    QList<QTextEdit::ExtraSelection> selections;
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

QTextCharFormat TranscriptColourRuns::format(const Run &run, const QPalette &palette)
{
    QTextCharFormat format;
    if (run.foreground != 0)
        format.setForeground(TranscriptPalette::resolve(TranscriptColour(run.foreground), palette));
    if (run.background != 0)
        format.setBackground(TranscriptPalette::resolve(TranscriptColour(run.background), palette));
    return format;
}
