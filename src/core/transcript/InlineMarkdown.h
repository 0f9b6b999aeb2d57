#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Inline markup of one block text: emphasis, strong emphasis, code spans and links.
namespace InlineMarkdown {

struct Run {
    QString text;
    bool emphasis = false;
    bool strong = false;
    bool code = false;
    QString href; // empty outside a link

    bool operator==(const Run &) const = default;
};

// The runs of `text` with the markup characters removed. Block syntax is not read here: a text
// that would parse as anything but one paragraph (a list, a quote, a rule, a setext heading), or
// that does not parse at all, comes back as one plain run of the unchanged text.
QList<Run> parse(QStringView text);

} // namespace InlineMarkdown
