#pragma once

#include <vector>

#include <QString>
#include <QStringView>

// A text held in one buffer with a gap at the place of the last edit. An edit moves the gap to
// itself, which moves only the characters between it and the previous edit, so typing costs the
// same at any place of a long text; the flat text is written out only when it is asked for.
class GapText {
public:
    explicit GapText(QStringView text = {});

    qsizetype size() const { return qsizetype(m_buffer.size()) - gapLength(); }
    QChar at(qsizetype index) const
    {
        return QChar(m_buffer[size_t(index < m_gapStart ? index : index + gapLength())]);
    }
    QChar operator[](qsizetype index) const { return at(index); }

    // Replaces `removed` characters at `start` by `added`; both ends are clamped to the text.
    void replace(qsizetype start, qsizetype removed, QStringView added);
    QString toString() const;

private:
    qsizetype gapLength() const { return m_gapEnd - m_gapStart; }
    void moveGapTo(qsizetype position);
    void makeRoom(qsizetype length);

    std::vector<char16_t> m_buffer;
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};
