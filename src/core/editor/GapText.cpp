#include "core/editor/GapText.h"

#include <algorithm>
#include <cstring>

namespace {

// Room kept for the typing that follows a move or a growth: a few lines' worth, or a sixteenth
// of a long text, so that growing stays rare however long the text.
qsizetype spareFor(qsizetype textSize)
{
    return std::max<qsizetype>(1024, textSize / 16);
}

} // namespace

GapText::GapText(QStringView text)
    : m_buffer(size_t(text.size() + spareFor(text.size())))
    , m_gapStart(text.size())
    , m_gapEnd(qsizetype(m_buffer.size()))
{
    std::copy_n(text.utf16(), text.size(), m_buffer.data());
}

void GapText::moveGapTo(qsizetype position)
{
    char16_t *data = m_buffer.data();
    if (position < m_gapStart) {
        const qsizetype moved = m_gapStart - position;
        std::memmove(data + m_gapEnd - moved, data + position, size_t(moved) * sizeof(char16_t));
    } else if (position > m_gapStart) {
        const qsizetype moved = position - m_gapStart;
        std::memmove(data + m_gapStart, data + m_gapEnd, size_t(moved) * sizeof(char16_t));
    }
    m_gapEnd += position - m_gapStart;
    m_gapStart = position;
}

// Grows the gap, which lies at the edit, to hold at least `length` characters.
void GapText::makeRoom(qsizetype length)
{
    if (gapLength() >= length)
        return;
    const qsizetype tail = qsizetype(m_buffer.size()) - m_gapEnd;
    const qsizetype textSize = size();
    std::vector<char16_t> grown(size_t(textSize + length + spareFor(textSize + length)));
    std::copy_n(m_buffer.data(), m_gapStart, grown.data());
    const qsizetype newGapEnd = qsizetype(grown.size()) - tail;
    std::copy_n(m_buffer.data() + m_gapEnd, tail, grown.data() + newGapEnd);
    m_buffer = std::move(grown);
    m_gapEnd = newGapEnd;
}

void GapText::replace(qsizetype start, qsizetype removed, QStringView added)
{
    start = std::clamp<qsizetype>(start, 0, size());
    removed = std::clamp<qsizetype>(removed, 0, size() - start);
    moveGapTo(start);
    m_gapEnd += removed;
    makeRoom(added.size());
    std::copy_n(added.utf16(), added.size(), m_buffer.data() + m_gapStart);
    m_gapStart += added.size();
}

QString GapText::toString() const
{
    QString text(size(), Qt::Uninitialized);
    auto *out = reinterpret_cast<char16_t *>(text.data());
    std::copy_n(m_buffer.data(), m_gapStart, out);
    std::copy(m_buffer.begin() + m_gapEnd, m_buffer.end(), out + m_gapStart);
    return text;
}
