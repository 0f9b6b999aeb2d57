/*
 * Builds one regular expression per query, escaping a literal query, and uses it to list matches,
 * to step between them and to make replacement texts. replaceAll lists every match in the original
 * text first. It then expands each replacement by matching again at that match's start and copies
 * the text between matches unchanged.
 */
#include "core/editor/TextSearch.h"

namespace TextSearch {

namespace {

// Expands group references in `replacement` against one regular-expression match.
QString expanded(const QString &replacement, const QRegularExpressionMatch &match)
{
    QString result;
    result.reserve(replacement.size());
    for (qsizetype i = 0; i < replacement.size(); ++i) {
        const QChar c = replacement[i];
        // Only one digit is read, so "$12" is group 1 followed by a literal "2". A '\\' or '$'
        // with no digit after it is copied as it is.
        const bool reference =
            (c == u'\\' || c == u'$') && i + 1 < replacement.size() && replacement[i + 1].isDigit();
        if (!reference) {
            result += c;
            continue;
        }
        const int group = replacement[i + 1].digitValue();
        // A reference to a group above the expression's last captured group adds nothing, so "$7"
        // with three groups simply disappears.
        if (group <= match.lastCapturedIndex())
            result += match.captured(group);
        // Skips the digit that was just consumed.
        ++i;
    }
    return result;
}

} // namespace

qsizetype pick(const QList<Match> &matches, qsizetype from, bool backwards)
{
    if (backwards) {
        // For starts 3, 10 and 20 with `from` 10, this step goes back to index 0. With `from` 3
        // nothing starts before it, so it wraps to the last match.
        for (qsizetype i = matches.size() - 1; i >= 0; --i) {
            if (matches[i].start < from)
                return i;
        }
        return matches.size() - 1;
    }
    // With the same starts and `from` 10, this step lands on index 1. With `from` 25 it wraps to
    // index 0.
    for (qsizetype i = 0; i < matches.size(); ++i) {
        if (matches[i].start >= from)
            return i;
    }
    return 0;
}

std::optional<QRegularExpression> expression(const QString &query, Options options)
{
    if (query.isEmpty())
        return std::nullopt;
    QRegularExpression::PatternOptions patternOptions =
        QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption;
    if (!options.caseSensitive)
        patternOptions |= QRegularExpression::CaseInsensitiveOption;
    // Escaping makes every character of a literal query match itself.
    const QString pattern = options.regularExpression ? query : QRegularExpression::escape(query);
    QRegularExpression result(pattern, patternOptions);
    // A pattern the user typed wrongly gives nothing: matches() then returns no matches, and
    // replacementFor falls back to the literal replacement.
    if (!result.isValid())
        return std::nullopt;
    return result;
}

QList<Match> matches(const QString &text, const QString &query, Options options)
{
    const std::optional<QRegularExpression> pattern = expression(query, options);
    QList<Match> result;
    if (!pattern)
        return result;
    for (QRegularExpressionMatchIterator it = pattern->globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        // Zero-length matches, such as those of "^" or "a*", are dropped so that they are never
        // replaced or stepped onto.
        if (match.capturedLength() > 0)
            result.append({match.capturedStart(), match.capturedLength()});
    }
    return result;
}

QString replacementFor(const QString &text, Match match, const QString &query,
                       const QString &replacement, Options options)
{
    // In a literal search the replacement is used word for word, with no expansion of "$1".
    if (!options.regularExpression)
        return replacement;
    const std::optional<QRegularExpression> pattern = expression(query, options);
    if (!pattern)
        return replacement;
    // Matched again in place, so anchors and look-arounds see the same surroundings.
    const QRegularExpressionMatch again =
        pattern->match(text, match.start, QRegularExpression::NormalMatch,
                       QRegularExpression::AnchorAtOffsetMatchOption);
    // Anchored at the offset, the new match must start exactly at `match.start`. If it fails
    // there, the replacement is used unexpanded.
    if (!again.hasMatch())
        return replacement;
    return expanded(replacement, again);
}

QString replaceAll(const QString &text, const QString &query, const QString &replacement,
                   Options options)
{
    QString result;
    qsizetype copied = 0;
    for (const Match &match : matches(text, query, options)) {
        // `copied` is the end of the previous match. Because matches come in order and never
        // overlap, this slice length is never negative.
        result += QStringView(text).sliced(copied, match.start - copied);
        result += replacementFor(text, match, query, replacement, options);
        copied = match.start + match.length;
    }
    // The tail after the last match. With no matches, the whole text comes back unchanged.
    result += QStringView(text).sliced(copied);
    return result;
}

} // namespace TextSearch
