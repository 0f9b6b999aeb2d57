/*
 * Turns a hyphenated folder name into words, each with its first character upper-cased and the
 * rest lower-cased.
 */
#include "core/base/ProjectLayout.h"

#include <QStringList>

namespace ProjectLayout {

QString displayName(QStringView name)
{
    QStringList words;
    for (QStringView piece : name.tokenize(u'-', Qt::SkipEmptyParts)) {
        // A first character beyond U+FFFF is a surrogate pair, so both units are upper-cased
        // together; pieces from doubled hyphens were already skipped.
        const qsizetype firstLength = piece.first().isHighSurrogate() && piece.size() > 1 ? 2 : 1;
        words.append(piece.first(firstLength).toString().toUpper() +
                     piece.mid(firstLength).toString().toLower());
    }
    return words.join(u' ');
}

} // namespace ProjectLayout
