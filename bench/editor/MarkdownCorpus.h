#pragma once

#include <QString>
#include <QStringList>

#include "common/PseudoText.h"
#include "common/SeededRandom.h"

// A long markdown file (headings, paragraphs, lists, emphasis, code spans and fences) and the
// same file with some lines changed, as the editor's baseline and text.
namespace MarkdownCorpus {

inline QStringList lines(qsizetype count)
{
    SeededRandom random(20260613);
    QStringList lines;
    lines.reserve(count);
    bool inFence = false;
    for (qsizetype i = 0; i < count; ++i) {
        const QString words = QString::fromStdString(
            PseudoText::words(random, PseudoText::harbourWords, 4 + random.below(10)));
        switch (random.below(12)) {
        case 0:
            lines.append(u"## "_qs + words);
            break;
        case 1:
            lines.append(u"- "_qs + words + u" **"_qs + words.section(u' ', 0, 1) + u"**"_qs);
            break;
        case 2:
            lines.append(u"```"_qs);
            inFence = !inFence;
            break;
        case 3:
            lines.append(QString());
            break;
        default:
            lines.append(words + u" `"_qs + words.section(u' ', 0, 0) + u"` *"_qs +
                         words.section(u' ', -1) + u"*."_qs);
        }
    }
    if (inFence)
        lines.append(u"```"_qs);
    return lines;
}

// `base` with `changed` lines spread evenly through it rewritten.
inline QStringList withChangedLines(QStringList base, qsizetype changed)
{
    const qsizetype step = base.size() / changed;
    for (qsizetype i = 0; i < changed; ++i)
        base[i * step + step / 2] += u" (revised)"_qs;
    return base;
}

} // namespace MarkdownCorpus
