/*
 * Builds and keeps two parallel lists, one extra selection and one Run per coloured fragment, in
 * document order. rescanFrom trims the trailing entries touched by a new render and reads the
 * fragments from there, storing each fragment's colour roles; format resolves those roles through
 * TranscriptPalette, and recolour applies it again to every stored Run when the palette changes,
 * without reading the document.
 */
#include "ui/agent/TranscriptColourRuns.h"

#include <QPalette>
#include <QTextBlock>
#include <QTextDocument>

#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptPalette.h"
#include "core/transcript/TranscriptProperty.h"

void TranscriptColourRuns::rescanFrom(const QTextDocument &document, int position,
                                      const QPalette &palette)
{
    // Runs of the block before the cut stay: only text after a resting point is replaced.
    const int scanStart = document.findBlock(std::max(0, position - 1)).position();
    // Entries are in document order, so popping from the end removes those ending past scanStart,
    // and any whose selection collapsed because its text was removed.
    while (!m_selections.isEmpty() && (m_selections.last().cursor.selectionEnd() > scanStart ||
                                       !m_selections.last().cursor.hasSelection())) {
        m_selections.removeLast();
        m_runs.removeLast();
    }
    for (QTextBlock block = document.findBlock(scanStart); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat chars = fragment.charFormat();
            const int foreground = chars.intProperty(TranscriptProperty::Foreground);
            // Label counts as no foreground: plain text already gets the palette's text colour and
            // needs no selection.
            const Run run{foreground == int(TranscriptColour::Label) ? 0 : foreground,
                          chars.intProperty(TranscriptProperty::Background)};
            // Uncoloured fragments get no entry, keeping m_runs and m_selections the same length.
            if (run.foreground == 0 && run.background == 0)
                continue;
            QTextCursor cursor(block);
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            m_selections.append({cursor, format(run, palette)});
            m_runs.append(run);
        }
    }
}

void TranscriptColourRuns::recolour(const QPalette &palette)
{
    for (qsizetype i = 0; i < m_selections.size(); ++i)
        m_selections[i].format = format(m_runs[i], palette);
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
