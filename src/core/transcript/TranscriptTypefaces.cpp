/*
 * Keeps a transcript's text font, fixed font and body size as dynamic properties on a
 * QTextDocument and reads them back, filling in fallbacks for any that are missing. The fixed font
 * is normalised both when stored and when read, so callers always get a regular, upright,
 * fixed-pitch font, whatever was stored.
 */
#include "core/transcript/TranscriptTypefaces.h"

#include <QTextDocument>
#include <QVariant>

using namespace Qt::StringLiterals;

namespace {

constexpr const char *TextProperty = "slateboxTranscriptText";
constexpr const char *FixedProperty = "slateboxTranscriptFixed";
constexpr const char *BodyPointsProperty = "slateboxTranscriptBodyPoints";

QFont fallbackFixed()
{
    QFont font(u"monospace"_s);
    font.setStyleHint(QFont::Monospace);
    return font;
}

// What every fixed font of the transcript is, whatever the platform hands in.
QFont regularFixedPitch(QFont font)
{
    font.setFixedPitch(true);
    font.setStyleHint(QFont::Monospace);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    return font;
}

} // namespace

TranscriptTypefaces TranscriptTypefaces::of(const QTextDocument &document)
{
    const QVariant text = document.property(TextProperty);
    const QVariant fixed = document.property(FixedProperty);
    const QVariant bodyPoints = document.property(BodyPointsProperty);
    return {text.canConvert<QFont>() ? text.value<QFont>() : document.defaultFont(),
            regularFixedPitch(fixed.canConvert<QFont>() ? fixed.value<QFont>() : fallbackFixed()),
            bodyPoints.toDouble() > 0 ? bodyPoints.toDouble() : DesignBodyPoints};
}

void TranscriptTypefaces::storeIn(QTextDocument &document) const
{
    document.setProperty(TextProperty, QVariant::fromValue(text));
    document.setProperty(FixedProperty, QVariant::fromValue(regularFixedPitch(fixed)));
    document.setProperty(BodyPointsProperty, bodyPoints);
}
