#pragma once

#include <QList>
#include <QTextEdit>

class QPalette;
class QTextDocument;

// The transcript's text colours as extra selections: a rendered run stores its colour role,
// and these selections give it the colour of the current palette. Kept per run from a position
// on, so a render that replaced the end of the text rescans only that end.
class TranscriptColourRuns {
public:
    // Forgets the runs from `position` on and reads those of the text from there again.
    void rescanFrom(const QTextDocument &document, int position, const QPalette &palette);
    // Gives every run its colour under `palette`.
    void recolour(const QPalette &palette);
    const QList<QTextEdit::ExtraSelection> &selections() const { return m_selections; }

private:
    struct Run {
        int foreground = 0; // a TranscriptColour, or 0 for the palette's text colour
        int background = 0; // a TranscriptColour, or 0 for none
    };

    static QTextCharFormat format(const Run &run, const QPalette &palette);

    QList<QTextEdit::ExtraSelection> m_selections;
    QList<Run> m_runs;
};
