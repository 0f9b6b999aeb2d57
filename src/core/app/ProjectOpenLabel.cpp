/*
 * A nullopt openingSlug never equals any slug, so only the project being opened reads "Opening…".
 */
#include "core/app/ProjectOpenLabel.h"

QString ProjectOpenLabel::label(const QString &slug, const std::optional<QString> &openingSlug,
                                bool isCloned)
{
    if (openingSlug == slug)
        return QStringLiteral("Opening…");
    return isCloned ? QStringLiteral("Open") : QStringLiteral("Clone");
}
