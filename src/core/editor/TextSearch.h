#pragma once

#include <optional>

#include <QList>
#include <QRegularExpression>
#include <QString>

// Finding and replacing in the source editor's text: a literal query or a regular expression,
// with or without regard to case.
namespace TextSearch {

struct Options {
    bool regularExpression = false;
    bool caseSensitive = false;

    bool operator==(const Options &) const = default;
};

struct Match {
    qsizetype start = 0;
    qsizetype length = 0;

    bool operator==(const Match &) const = default;
};

// The expression a query searches with; absent for an empty query or an invalid expression.
std::optional<QRegularExpression> expression(const QString &query, Options options);

// Every match in order, none overlapping; empty matches are skipped.
QList<Match> matches(const QString &text, const QString &query, Options options);

// Which of `matches` (in order, not empty) a step from the position `from` lands on: forwards,
// the first that starts at or after it; backwards, the last that starts before it. The search
// wraps around the text.
qsizetype pick(const QList<Match> &matches, qsizetype from, bool backwards);

// The text that replaces `match`: literally `replacement`, or for a regular expression with
// "\1"…"\9" and "$1"…"$9" standing for its groups (and "\0"/"$0" for the whole match).
QString replacementFor(const QString &text, Match match, const QString &query,
                       const QString &replacement, Options options);

// The text with every match replaced.
QString replaceAll(const QString &text, const QString &query, const QString &replacement,
                   Options options);

} // namespace TextSearch
