#pragma once

#include <QList>
#include <QTextEdit>

class QPalette;
class QTextDocument;

// The transcript's text colours as extra selections: a rendered run stores its colour role,
// and these selections give it the colour of the current palette. Runs are kept as plain
// positions, never as live cursors (the document would move every one of them on each edit),
// and made into selections only for the part of the text on screen. A render replaces the end
// of the text or one stretch of it, so only that part is scanned again; runs after a replaced
// stretch only move.
class TranscriptColourRuns {
public:
    // Forgets the runs from `position` on and reads those of the text from there again.
    void rescanFrom(const QTextDocument &document, int position);
    // The characters from `from` to `oldEnd` were replaced by those from `from` to `newEnd`; the
    // blocks around them kept their text.
    void replace(const QTextDocument &document, int from, int oldEnd, int newEnd);
    // Selections for the runs that overlap the characters from `from` to `to`, coloured for
    // `palette`.
    QList<QTextEdit::ExtraSelection> selections(QTextDocument &document, int from, int to,
                                                const QPalette &palette) const;
    qsizetype count() const { return m_runs.size(); }

private:
    struct Run {
        int start = 0;
        int end = 0;
        int foreground = 0; // a TranscriptColour, or 0 for the palette's text colour
        int background = 0; // a TranscriptColour, or 0 for none
    };

    static QTextCharFormat format(const Run &run, const QPalette &palette);
    // The runs of the characters from `from` to `to`, in order.
    static QList<Run> scan(const QTextDocument &document, int from, int to);

    // In document order; runs never overlap.
    QList<Run> m_runs;
};
