#include "core/editor/LineMerge.h"

#include <algorithm>
#include <span>
#include <vector>

#include <QHash>

#include "core/editor/LineDiffScript.h"

namespace {

// Lines keep their "\n", so joining lines gives back the text, a last line without one included.
std::vector<QStringView> splitLines(QStringView text)
{
    std::vector<QStringView> lines;
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = text.indexOf(u'\n', start);
        const qsizetype next = end < 0 ? text.size() : end + 1;
        lines.push_back(text.sliced(start, next - start));
        start = next;
    }
    return lines;
}

// Gives equal lines of all three texts one id, so the two edit scripts compare integers.
class LineIds {
public:
    std::vector<qint32> idsOf(const std::vector<QStringView> &lines)
    {
        std::vector<qint32> ids;
        ids.reserve(lines.size());
        for (QStringView line : lines) {
            auto found = m_ids.constFind(line);
            if (found == m_ids.constEnd())
                found = m_ids.insert(line, qint32(m_ids.size()));
            ids.push_back(*found);
        }
        return ids;
    }

private:
    QHash<QStringView, qint32> m_ids;
};

// A stretch of the base that one side replaced: base lines [baseBegin, baseEnd) became that
// side's lines [sideBegin, sideEnd). Either range may be empty, not both.
struct Hunk {
    qsizetype baseBegin = 0;
    qsizetype baseEnd = 0;
    qsizetype sideBegin = 0;
    qsizetype sideEnd = 0;
};

std::vector<Hunk> hunksOf(const std::vector<qint32> &base, const std::vector<qint32> &side)
{
    std::vector<char> removed(base.size(), 0);
    std::vector<char> inserted(side.size(), 0);
    LineDiffScript::mark(std::span<const qint32>(base), std::span<const qint32>(side), removed,
                         inserted);
    std::vector<Hunk> hunks;
    const auto baseCount = qsizetype(base.size());
    const auto sideCount = qsizetype(side.size());
    qsizetype b = 0;
    qsizetype s = 0;
    while (b < baseCount || s < sideCount) {
        if (b < baseCount && s < sideCount && !removed[size_t(b)] && !inserted[size_t(s)]) {
            ++b;
            ++s;
            continue;
        }
        Hunk hunk{b, b, s, s};
        while (hunk.baseEnd < baseCount && removed[size_t(hunk.baseEnd)])
            ++hunk.baseEnd;
        while (hunk.sideEnd < sideCount && inserted[size_t(hunk.sideEnd)])
            ++hunk.sideEnd;
        hunks.push_back(hunk);
        b = hunk.baseEnd;
        s = hunk.sideEnd;
    }
    return hunks;
}

// The lines of one side that stand for base lines [baseBegin, baseEnd), given that side's hunks
// [first, last) lie inside that range and every other base line of it is unchanged there.
std::pair<qsizetype, qsizetype> sideRange(const std::vector<Hunk> &hunks, size_t first, size_t last,
                                          qsizetype baseBegin, qsizetype baseEnd, qsizetype offset)
{
    if (first == last)
        return {baseBegin + offset, baseEnd + offset};
    const Hunk &head = hunks[first];
    const Hunk &tail = hunks[last - 1];
    return {head.sideBegin - (head.baseBegin - baseBegin), tail.sideEnd + (baseEnd - tail.baseEnd)};
}

QString joined(const std::vector<QStringView> &lines, qsizetype begin, qsizetype end)
{
    QString text;
    for (qsizetype i = begin; i < end; ++i)
        text += lines[size_t(i)];
    return text;
}

class Merger {
public:
    Merger(QStringView base, QStringView ours, QStringView theirs)
        : m_base(splitLines(base))
        , m_ours(splitLines(ours))
        , m_theirs(splitLines(theirs))
    {
        LineIds ids;
        const std::vector<qint32> baseIds = ids.idsOf(m_base);
        m_ourHunks = hunksOf(baseIds, ids.idsOf(m_ours));
        m_theirHunks = hunksOf(baseIds, ids.idsOf(m_theirs));
    }

    LineMergeResult merge()
    {
        qsizetype stable = 0; // base lines before this one are already written
        while (m_nextOurs < m_ourHunks.size() || m_nextTheirs < m_theirHunks.size()) {
            const Block block = nextBlock();
            settle(joined(m_base, stable, block.baseBegin));
            writeBlock(block);
            stable = block.baseEnd;
        }
        settle(joined(m_base, stable, qsizetype(m_base.size())));
        return std::move(m_result);
    }

private:
    // Hunks of both sides whose base ranges overlap or touch, taken together as diff3 does.
    struct Block {
        qsizetype baseBegin = 0;
        qsizetype baseEnd = 0;
        size_t oursFirst = 0, oursLast = 0;
        size_t theirsFirst = 0, theirsLast = 0;
    };

    Block nextBlock()
    {
        Block block;
        block.oursFirst = block.oursLast = m_nextOurs;
        block.theirsFirst = block.theirsLast = m_nextTheirs;
        const bool oursFirst =
            m_nextTheirs == m_theirHunks.size() ||
            (m_nextOurs < m_ourHunks.size() &&
             m_ourHunks[m_nextOurs].baseBegin <= m_theirHunks[m_nextTheirs].baseBegin);
        const Hunk &start = oursFirst ? m_ourHunks[m_nextOurs] : m_theirHunks[m_nextTheirs];
        block.baseBegin = start.baseBegin;
        block.baseEnd = start.baseEnd;
        bool grew = true;
        while (grew) {
            grew = absorb(m_ourHunks, block.oursLast, block.baseEnd) |
                   absorb(m_theirHunks, block.theirsLast, block.baseEnd);
        }
        m_nextOurs = block.oursLast;
        m_nextTheirs = block.theirsLast;
        return block;
    }

    // Takes every further hunk of one side that starts at or before the block's end.
    static bool absorb(const std::vector<Hunk> &hunks, size_t &last, qsizetype &baseEnd)
    {
        bool grew = false;
        while (last < hunks.size() && hunks[last].baseBegin <= baseEnd) {
            baseEnd = std::max(baseEnd, hunks[last].baseEnd);
            ++last;
            grew = true;
        }
        return grew;
    }

    // How far a side's line numbers run ahead of the base's just before hunk `next`.
    static qsizetype offsetBefore(const std::vector<Hunk> &hunks, size_t next)
    {
        if (next == 0)
            return 0;
        const Hunk &previous = hunks[next - 1];
        return previous.sideEnd - previous.baseEnd;
    }

    void writeBlock(const Block &block)
    {
        const auto [ourBegin, ourEnd] =
            sideRange(m_ourHunks, block.oursFirst, block.oursLast, block.baseBegin, block.baseEnd,
                      offsetBefore(m_ourHunks, block.oursFirst));
        const auto [theirBegin, theirEnd] =
            sideRange(m_theirHunks, block.theirsFirst, block.theirsLast, block.baseBegin,
                      block.baseEnd, offsetBefore(m_theirHunks, block.theirsFirst));
        const QString ours = joined(m_ours, ourBegin, ourEnd);
        const QString theirs = joined(m_theirs, theirBegin, theirEnd);
        const bool oursChanged = block.oursFirst != block.oursLast;
        const bool theirsChanged = block.theirsFirst != block.theirsLast;
        if (!theirsChanged || ours == theirs)
            settle(ours);
        else if (!oursChanged)
            settle(theirs);
        else
            m_result.chunks.append(
                {true, {}, ours, joined(m_base, block.baseBegin, block.baseEnd), theirs});
    }

    // Appends settled text, joining it to a settled chunk before it.
    void settle(const QString &text)
    {
        if (text.isEmpty())
            return;
        if (!m_result.chunks.isEmpty() && !m_result.chunks.last().conflict)
            m_result.chunks.last().text += text;
        else
            m_result.chunks.append({false, text, {}, {}, {}});
    }

    std::vector<QStringView> m_base, m_ours, m_theirs;
    std::vector<Hunk> m_ourHunks, m_theirHunks;
    size_t m_nextOurs = 0;
    size_t m_nextTheirs = 0;
    LineMergeResult m_result;
};

} // namespace

namespace LineMerge {

LineMergeResult merge3(QStringView base, QStringView ours, QStringView theirs)
{
    return Merger(base, ours, theirs).merge();
}

} // namespace LineMerge
