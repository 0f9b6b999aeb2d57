#pragma once

#include <QUuid>

// What a click on a reasoning header folds: one finished block of a message, or the live
// reasoning of the running turn.
struct ThoughtTarget {
    enum class Kind { Message, Live };

    Kind kind = Kind::Live;
    QUuid messageId; // Message only
    int index = 0;   // Message only

    static ThoughtTarget message(const QUuid &messageId, int index)
    {
        return {Kind::Message, messageId, index};
    }
    static ThoughtTarget live() { return {}; }

    bool operator==(const ThoughtTarget &) const = default;
};
