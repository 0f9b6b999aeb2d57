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
    : m_text(text)
    , m_flat(std::move(text))
    , m_lineBreak(firstBreak(m_flat))
    , m_mayHaveCrLf(m_flat.contains(u"\r\n"))
{
}

const QString &LineBreakText::text() const
{
    if (!m_flatIsCurrent) {
        m_flat = m_text.toString();
        m_flatIsCurrent = true;
    }
    return m_flat;
}

// 2 for a "\r\n" at `offset`, else 1.
qsizetype LineBreakText::breakLengthAt(qsizetype offset) const
{
    return offset + 1 < m_text.size() && m_text[offset] == u'\r' && m_text[offset + 1] == u'\n' ? 2
                                                                                                : 1;
}

LineBreakText::Place LineBreakText::place(qsizetype position) const
{
    if (!m_mayHaveCrLf) {
        const qsizetype clamped = std::min(position, m_text.size());
        return {clamped, clamped};
    }
    if (position >= m_anchor.position)
        return placeAfter(m_anchor, position - m_anchor.position);
    if (m_anchor.position - position < position)
        return {position, fileOffsetBefore(m_anchor.offset, m_anchor.position - position)};
    return placeAfter({0, 0}, position);
}

// `length` document characters after `from`, or the end of the text if it comes first.
LineBreakText::Place LineBreakText::placeAfter(Place from, qsizetype length) const
{
    if (!m_mayHaveCrLf) {
        const qsizetype steps = std::min(length, m_text.size() - from.offset);
        return {from.position + steps, from.offset + steps};
    }
    Place at = from;
    for (qsizetype i = 0; i < length && at.offset < m_text.size(); ++i) {
        at.offset += breakLengthAt(at.offset);
        ++at.position;
    }
    return at;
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
    m_text.replace(offset, 0, u"\n");
    m_mayHaveCrLf = true;
    return 1;
}

bool LineBreakText::replace(qsizetype position, qsizetype removed, QStringView added)
{
    // A position reported past the end is taken as the end.
    const Place at = place(std::max<qsizetype>(position, 0));
    position = at.position;
    qsizetype start = at.offset;
    qsizetype end = placeAfter(at, std::max<qsizetype>(removed, 0)).offset;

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
        m_anchor = {position + from, start};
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
    // Dropped rather than edited: whoever still holds it keeps the text it was, and nothing is
    // copied on this key.
    m_flat = QString();
    m_flatIsCurrent = false;
    if (m_lineBreak == u"\r\n"_s && run.contains(u'\r'))
        m_mayHaveCrLf = true;
    qsizetype runEnd = start + run.size();
    runEnd += keepBreaksApart(start);
    if (runEnd != start)
        runEnd += keepBreaksApart(runEnd);
    m_anchor = {position + to, runEnd};
    return true;
}
