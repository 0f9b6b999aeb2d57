#pragma once

#include <QHashFunctions>
#include <QStringView>

// A short stand-in for a text, to tell whether a text is one seen before without keeping a copy
// of it. Equal texts always have equal fingerprints; different ones almost never do.
struct TextFingerprint {
    qsizetype length = -1;
    size_t hash = 0;

    static TextFingerprint of(QStringView text) { return {text.size(), qHash(text)}; }

    friend bool operator==(const TextFingerprint &, const TextFingerprint &) = default;
};
