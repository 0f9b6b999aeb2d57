#pragma once

#include <QString>
#include <QStringView>

// The line breaks of a text as the editor's document counts them: a "\r\n" pair, a lone "\r",
// a "\n", U+2029 and the two frame marks U+FDD0/U+FDD1 each end one line (a text document
// turns every one of them into a block break). So a text always has at least one line, and a
// text that ends in a break has an empty last line.
namespace LineBreaks {

// Whether every break of `text` is a "\n", so that cutting at "\n" finds its lines. Most texts
// are like this; telling costs one pass over the text.
bool onlyLineFeeds(QStringView text);

// `text` with each of its breaks written as one "\n"; its lines, cut at "\n", are the text's.
QString toLineFeeds(QStringView text);

// 1 + the number of breaks.
qsizetype lineCount(QStringView text);

} // namespace LineBreaks
