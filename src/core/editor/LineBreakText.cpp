#include "core/editor/LineBreakText.h"

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

bool isBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator;
}

QString firstBreak(QStringView text)
{
    const qsizetype cr = text.indexOf(u'\r');
    const qsizetype lf = text.indexOf(u'\n');
    if (cr < 0 || (lf >= 0 && lf < cr))
        return u"\n"_s;
    return cr + 1 < text.size() && text[cr + 1] == u'\n' ? u"\r\n"_s : u"\r"_s;
}

} // namespace

LineBreakText::LineBreakText(QString text)
    : m_text(std::move(text))
    , m_lineBreak(firstBreak(m_text))
    , m_mayHaveCrLf(m_text.contains(u"\r\n"))
{
}

// 2 for a "\r\n" at `offset`, else 1.
qsizetype LineBreakText::breakLengthAt(qsizetype offset) const
{
    return offset + 1 < m_text.size() && m_text[offset] == u'\r' && m_text[offset + 1] == u'\n' ? 2
                                                                                                : 1;
}

qsizetype LineBreakText::fileOffset(qsizetype position) const
{
    if (!m_mayHaveCrLf)
        return position;
    if (position >= m_anchorPosition)
        return fileOffsetAfter(m_anchorOffset, position - m_anchorPosition);
    if (m_anchorPosition - position < position)
        return fileOffsetBefore(m_anchorOffset, m_anchorPosition - position);
    return fileOffsetAfter(0, position);
}

// The file offset `length` document characters after the file offset `fileStart`.
qsizetype LineBreakText::fileOffsetAfter(qsizetype fileStart, qsizetype length) const
{
    if (!m_mayHaveCrLf)
        return std::min(fileStart + length, m_text.size());
    qsizetype offset = fileStart;
    for (qsizetype i = 0; i < length && offset < m_text.size(); ++i)
        offset += breakLengthAt(offset);
    return offset;
}

// The file offset `length` document characters before the file offset `fileEnd`.
qsizetype LineBreakText::fileOffsetBefore(qsizetype fileEnd, qsizetype length) const
{
    qsizetype offset = fileEnd;
    for (qsizetype i = 0; i < length && offset > 0; ++i)
        offset -= offset >= 2 && m_text[offset - 1] == u'\n' && m_text[offset - 2] == u'\r' ? 2 : 1;
    return offset;
}

// A splice may bring a lone "\r" and a "\n" together, which would read as one break where the
// document has two; a "\n" put between them keeps two (the "\r" becomes a "\r\n"). Offsets
// of a splice never fall inside a "\r\n", so a pair found there is a new one. Returns the
// number of characters inserted.
qsizetype LineBreakText::keepBreaksApart(qsizetype offset)
{
    if (offset <= 0 || offset >= m_text.size() || m_text[offset - 1] != u'\r' ||
        m_text[offset] != u'\n')
        return 0;
    m_text.insert(offset, u'\n');
    m_mayHaveCrLf = true;
    return 1;
}

bool LineBreakText::replace(qsizetype position, qsizetype removed, QStringView added)
{
    qsizetype start = std::min(fileOffset(std::max<qsizetype>(position, 0)), m_text.size());
    qsizetype end =
        std::min(fileOffsetAfter(start, std::max<qsizetype>(removed, 0)), m_text.size());

    // Narrow from the front: a file break matches any document break.
    qsizetype from = 0;
    while (start < end && from < added.size()) {
        const QChar ours = m_text[start];
        if (isBreak(ours) ? !isBreak(added[from]) : ours != added[from])
            break;
        start += isBreak(ours) ? breakLengthAt(start) : 1;
        ++from;
    }
    // And from the back.
    qsizetype to = added.size();
    while (end > start && to > from) {
        const QChar ours = m_text[end - 1];
        if (isBreak(ours) ? !isBreak(added[to - 1]) : ours != added[to - 1])
            break;
        end -= ours == u'\n' && end - 2 >= start && m_text[end - 2] == u'\r' ? 2 : 1;
        --to;
    }
    if (start == end && from == to) {
        m_anchorPosition = position + from;
        m_anchorOffset = start;
        return false;
    }

    QString run;
    run.reserve(to - from);
    for (const QChar c : added.sliced(from, to - from)) {
        if (c == u'\n' || c == QChar::ParagraphSeparator)
            run += m_lineBreak;
        else
            run += c;
    }
    m_text.replace(start, end - start, run);
    if (m_lineBreak == u"\r\n"_s && run.contains(u'\r'))
        m_mayHaveCrLf = true;
    qsizetype runEnd = start + run.size();
    runEnd += keepBreaksApart(start);
    if (runEnd != start)
        runEnd += keepBreaksApart(runEnd);
    m_anchorPosition = position + to;
    m_anchorOffset = runEnd;
    return true;
}
