#pragma once

#include <QFont>

class QTextDocument;

// The two fonts a transcript is set in, as values: the view reads them from the platform and
// stores them on the document it renders into; the renderer takes its fonts from there. A
// document without them is set in its default font and the generic monospaced family.
struct TranscriptTypefaces {
    // The sizes of a transcript are those of a 13-point body, scaled to `bodyPoints`.
    static constexpr qreal DesignBodyPoints = 13;

    QFont text;
    // Fixed pitch, regular weight, upright.
    QFont fixed;
    // The body text's size in points; every other size keeps its proportion to it.
    qreal bodyPoints = DesignBodyPoints;

    // Points of the 13-point design at this body size.
    qreal scaled(qreal designPoints) const { return designPoints * bodyPoints / DesignBodyPoints; }

    // The typefaces stored on `document`, or the fallbacks.
    static TranscriptTypefaces of(const QTextDocument &document);
    // Kept across clear(), as the document's own property.
    void storeIn(QTextDocument &document) const;
};
