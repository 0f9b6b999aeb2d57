#pragma once

#include <QString>
#include <QStringView>

#include "core/editor/ChunkedText.h"

// A file's text as edited through a text document. The document keeps one block per line
// whatever ended it ("\n", "\r\n" or a lone "\r"), so its text no longer says how the file's
// lines ended; this keeps the file's text and carries each change of the document over to it,
// leaving every line break outside the change as it was.
//
// Document positions count a file's "\r\n" as one character; every other character of the
// file stands for itself. In a document's text a line break reads as "\n" or U+2029.
class LineBreakText {
public:
    explicit LineBreakText(QString text = {});

    const QString &text() const;
    // The break typed lines get: the file's first one, "\n" when it has none.
    const QString &lineBreak() const { return m_lineBreak; }

    // The document replaced `removed` characters at `position` by `added`. A run that is
    // reported wider than it changed (as for a change of formats) is narrowed to what differs,
    // so the breaks in its unchanged ends stay. Returns whether the text changed.
    bool replace(qsizetype position, qsizetype removed, QStringView added);

private:
    // A document position and the file offset where it falls.
    struct Place {
        qsizetype position = 0;
        qsizetype offset = 0;
    };

    Place place(qsizetype position) const;
    Place placeAfter(Place from, qsizetype length) const;
    qsizetype fileOffsetBefore(qsizetype fileEnd, qsizetype length) const;
    qsizetype breakLengthAt(qsizetype offset) const;
    qsizetype keepBreaksApart(qsizetype offset);

    ChunkedText m_text;
    // `m_text` written out; null after a change until it is asked for again.
    mutable QString m_flat;
    mutable bool m_flatIsCurrent = true;
    QString m_lineBreak;
    // Whether a "\r\n" may be in the text; without one, positions are file offsets.
    bool m_mayHaveCrLf = false;
    // A document position and its file offset, known to hold: the end of the last change.
    // Edits come close to one another, so positions are counted from here rather than from the
    // start of the text, which would walk a long file on every key.
    Place m_anchor;
};
