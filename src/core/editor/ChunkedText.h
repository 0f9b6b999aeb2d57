#pragma once

#include <vector>

#include <QString>
#include <QStringView>

// A text held as a row of short chunks. An edit rewrites only the chunks it falls in, so a key
// press costs the same at any place of a long text, however far it is from the last one; the
// flat text is written out only when it is asked for.
class ChunkedText {
public:
    explicit ChunkedText(QStringView text = {});

    qsizetype size() const { return m_size; }
    QChar at(qsizetype index) const;
    QChar operator[](qsizetype index) const { return at(index); }

    // Replaces `removed` characters at `start` by `added`; both ends are clamped to the text.
    void replace(qsizetype start, qsizetype removed, QStringView added);
    QString toString() const;

private:
    // The chunk that holds `offset`; the last chunk for the end of the text.
    size_t chunkAt(qsizetype offset) const;
    void append(QStringView text, std::vector<QString> &chunks) const;
    void recountFrom(size_t chunk);

    std::vector<QString> m_chunks;
    // Where each chunk starts in the text.
    std::vector<qsizetype> m_starts;
    qsizetype m_size = 0;
    // The chunk last looked up: reads go through a text in order, near the last edit.
    mutable size_t m_lastChunk = 0;
};
