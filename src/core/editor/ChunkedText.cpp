/*
 * Holds a text as a vector of non-empty chunks with a parallel vector of their start offsets and a
 * cached last-looked-up chunk. Construction cuts the text and counts the starts. A read maps an
 * offset to its chunk through the cache or a binary search on the starts. An edit inside one chunk
 * changes it in place and shifts later starts; any other edit rewrites the touched chunks, cuts
 * them again and recounts the starts from the first of them.
 */
#include "core/editor/ChunkedText.h"

#include <algorithm>

namespace {

// Chunks are cut at this length and rewritten whole when an edit falls in them; an edit that
// makes one longer than twice this cuts it again.
constexpr qsizetype ChunkLength = 2048;

} // namespace

ChunkedText::ChunkedText(QStringView text)
{
    append(text, m_chunks);
    recountFrom(0);
}

void ChunkedText::append(QStringView text, std::vector<QString> &chunks) const
{
    // Up to twice the chunk length stays one chunk; longer text is cut every 2048 characters, the
    // last piece taking the rest, so 5000 gives 2048, 2048 and 904.
    if (text.size() <= 2 * ChunkLength) {
        // Empty text adds no chunk, which keeps every chunk at least one character long.
        if (!text.isEmpty())
            chunks.push_back(text.toString());
        return;
    }
    for (qsizetype from = 0; from < text.size(); from += ChunkLength)
        chunks.push_back(text.sliced(from, std::min(ChunkLength, text.size() - from)).toString());
}

void ChunkedText::recountFrom(size_t chunk)
{
    m_starts.resize(m_chunks.size());
    // Starts before `chunk` are taken as already right, so a caller passes the first chunk that
    // changed.
    qsizetype start = chunk == 0 ? 0 : m_starts[chunk - 1] + m_chunks[chunk - 1].size();
    for (size_t i = chunk; i < m_chunks.size(); ++i) {
        m_starts[i] = start;
        start += m_chunks[i].size();
    }
    m_size = start;
    // Keeps the cache a valid index after chunks were removed, or 0 when there are none.
    m_lastChunk = std::min(m_lastChunk, m_chunks.empty() ? 0 : m_chunks.size() - 1);
}

size_t ChunkedText::chunkAt(qsizetype offset) const
{
    if (m_chunks.empty())
        return 0;
    const size_t last = m_lastChunk;
    if (offset >= m_starts[last] && offset < m_starts[last] + m_chunks[last].size())
        return last;
    if (offset >= m_size)
        return m_chunks.size() - 1;
    // The first start past `offset`, less one: with starts 0, 2048 and 4096, offset 2048 gives
    // chunk 1.
    const auto after = std::upper_bound(m_starts.cbegin(), m_starts.cend(), offset);
    m_lastChunk = size_t(after - m_starts.cbegin()) - 1;
    return m_lastChunk;
}

QChar ChunkedText::at(qsizetype index) const
{
    const size_t chunk = chunkAt(index);
    return m_chunks[chunk].at(index - m_starts[chunk]);
}

void ChunkedText::replace(qsizetype start, qsizetype removed, QStringView added)
{
    start = std::clamp<qsizetype>(start, 0, m_size);
    removed = std::clamp<qsizetype>(removed, 0, m_size - start);
    if (m_chunks.empty()) {
        append(added, m_chunks);
        recountFrom(0);
        return;
    }
    const size_t first = chunkAt(start);
    // An end at the text's end maps to the last chunk, so a removal that runs to the end still has
    // a chunk to take its tail from.
    const size_t last = chunkAt(start + removed);
    const qsizetype keptBefore = start - m_starts[first];
    // Typing: one chunk edited in place, the starts after it moved along.
    QString &firstText = m_chunks[first];
    // In place only when the range lies in one chunk and the result stays between 1 and 4096
    // characters; otherwise the chunk would be empty or need cutting.
    if (first == last && firstText.size() - removed + added.size() <= 2 * ChunkLength &&
        firstText.size() - removed + added.size() > 0) {
        firstText.replace(keptBefore, removed, added.data(), added.size());
        const qsizetype moved = added.size() - removed;
        for (size_t i = first + 1; i < m_starts.size(); ++i)
            m_starts[i] += moved;
        m_size += moved;
        return;
    }
    const qsizetype keptAfter = start + removed - m_starts[last];
    const QString &lastText = m_chunks[last];

    // Built before the erase below, since `lastText` refers into `m_chunks` and would dangle after
    // it.
    QString merged;
    merged.reserve(keptBefore + added.size() + lastText.size() - keptAfter);
    merged.append(QStringView(m_chunks[first]).first(keptBefore));
    merged.append(added);
    merged.append(QStringView(lastText).sliced(keptAfter));

    std::vector<QString> rewritten;
    // Gives no chunk when nothing is left of the range, and the touched chunks are then simply
    // dropped.
    append(merged, rewritten);
    const auto from = m_chunks.begin() + qsizetype(first);
    m_chunks.erase(from, m_chunks.begin() + qsizetype(last) + 1);
    m_chunks.insert(m_chunks.begin() + qsizetype(first), std::make_move_iterator(rewritten.begin()),
                    std::make_move_iterator(rewritten.end()));
    // Set before `recountFrom`, which clamps it when no chunks were written back at the end.
    m_lastChunk = first;
    recountFrom(first);
}

QString ChunkedText::toString() const
{
    QString text;
    text.reserve(m_size);
    for (const QString &chunk : m_chunks)
        text.append(chunk);
    return text;
}
