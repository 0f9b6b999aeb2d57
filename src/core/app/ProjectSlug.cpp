#include "core/app/ProjectSlug.h"

#include <QChar>
#include <QList>

namespace {

// Letters, marks and digits of every script. Marks count so that a decomposed accent or an
// Indic vowel sign stays inside its word instead of splitting it.
bool isSlugScalar(char32_t scalar)
{
    return QChar::isLetterOrNumber(scalar) || QChar::isMark(scalar);
}

} // namespace

QString ProjectSlug::slugify(const QString &text)
{
    const QString lowered = text.toLower();
    QString slug;
    slug.reserve(lowered.size());
    bool separatorPending = false;
    // toUcs4() reads a lone surrogate as U+FFFD, a symbol, so it separates like any other.
    for (const char32_t scalar : lowered.toUcs4()) {
        if (!isSlugScalar(scalar)) {
            separatorPending = !slug.isEmpty();
            continue;
        }
        if (separatorPending)
            slug += u'-';
        separatorPending = false;
        slug += QStringView(QChar::fromUcs4(scalar));
    }
    return slug;
}
