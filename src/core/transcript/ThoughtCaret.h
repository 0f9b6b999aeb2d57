#pragma once

#include <optional>

class QTextDocument;

// The fold caret of a reasoning header is drawn clear and shown only while the pointer is over
// its header line.
namespace ThoughtCaret {

struct Range {
    int start = 0;
    int length = 0;

    bool operator==(const Range &) const = default;
};

// The caret of the reasoning header that the character at `position` belongs to; none when
// that character is not part of a header.
std::optional<Range> at(const QTextDocument &document, int position);

} // namespace ThoughtCaret
