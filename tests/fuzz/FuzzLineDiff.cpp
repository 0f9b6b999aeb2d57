/*
 * Splits the input into a base text and a current text, then checks LineDiff::compute three ways.
 * Marks and deletions must name lines and gaps of the current text, a text diffed against itself
 * has no marks, and a text with no base has every line marked as added.
 */
#include "fuzz/FuzzTargets.h"

#include <cstring>
#include <optional>

#include <QString>
#include <QStringView>

#include "core/editor/LineDiff.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::decoded;
using FuzzSupport::require;

namespace FuzzTargets {

int lineDiff(const uint8_t *data, size_t size)
{
    const auto *nul = static_cast<const uint8_t *>(std::memchr(data, 0, size));
    // Without a NUL the input is halved; with one, the NUL belongs to neither text, so "ab\0cd"
    // gives base "ab" and current "cd".
    const size_t baseSize = nul ? size_t(nul - data) : size / 2;
    const size_t currentStart = nul ? baseSize + 1 : baseSize;
    const QString base = decoded(data, baseSize);
    const QString current = decoded(data + currentStart, size - currentStart);
    // A text with k line feeds has k + 1 lines numbered from 1, so a trailing feed still counts an
    // empty last line.
    const qsizetype lineCount = current.count(u'\n') + 1;

    const LineDiff::Result diff = LineDiff::compute(QStringView(base), current);
    for (auto it = diff.marks.cbegin(); it != diff.marks.cend(); ++it)
        require(it.key() >= 1 && it.key() <= lineCount, "marks name lines of the current text");
    // A gap may be 0 or lineCount, one more value than the line numbers allow.
    for (const qsizetype gap : diff.deletions)
        require(gap >= 0 && gap <= lineCount, "deletions name gaps of the current text");

    const LineDiff::Result same = LineDiff::compute(QStringView(current), current);
    require(same.marks.isEmpty() && same.deletions.isEmpty(),
            "a text equal to its base has no marks");

    const LineDiff::Result fresh = LineDiff::compute(std::nullopt, current);
    require(fresh.marks.size() == lineCount && fresh.deletions.isEmpty(),
            "without a base every line is added");
    for (const LineDiff::Mark mark : fresh.marks)
        require(mark == LineDiff::Mark::Added, "without a base every line is added");
    return 0;
}

} // namespace FuzzTargets
