#include "core/base/Graphemes.h"

#include <algorithm>

#include <QTextBoundaryFinder>

namespace {

// Below U+0300 no code unit starts or extends a multi-unit cluster, except CR before LF.
bool isSimpleUnit(QChar c)
{
    return c.unicode() < 0x300 && c != u'\r';
}

bool isSimple(QStringView text)
{
    return std::all_of(text.begin(), text.end(), isSimpleUnit);
}

qsizetype countWithFinder(QStringView text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}

} // namespace

// Two simple units in a row always have a cluster boundary between them, so the text is cut
// there and only the pieces around other units go to the boundary finder: one accented word or
// dash in a long file no longer sends the whole file through it.
qsizetype Graphemes::count(QStringView text)
{
    qsizetype clusters = 0;
    qsizetype pieceStart = 0;
    for (qsizetype cut = 1; cut <= text.size(); ++cut) {
        const bool safeCut =
            cut == text.size() || (isSimpleUnit(text[cut - 1]) && isSimpleUnit(text[cut]));
        if (!safeCut)
            continue;
        const QStringView piece = text.sliced(pieceStart, cut - pieceStart);
        clusters += piece.size() == 1 && isSimpleUnit(piece[0]) ? 1 : countWithFinder(piece);
        pieceStart = cut;
    }
    return clusters;
}

QStringView Graphemes::left(QStringView text, qsizetype limit)
{
    if (limit <= 0)
        return text.first(0);
    // The cluster boundary after `limit` simple units needs one more unit to be sure of.
    if (isSimple(text.first(std::min(limit + 1, text.size()))))
        return text.first(std::min(limit, text.size()));
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text.data(), text.size());
    qsizetype end = 0;
    for (qsizetype taken = 0; taken < limit; ++taken) {
        const qsizetype next = finder.toNextBoundary();
        if (next == -1)
            break;
        end = next;
    }
    return text.first(end);
}
