/*
 * Reads any text as lock pins and checks that writing them is canonical. Pins survive a write and
 * a read, the written text is a fixed point, and its hash lines are sorted by code point.
 * settingPin and removingPin, applied to the raw text, must change exactly one pin and keep the
 * rest as read.
 */
#include "fuzz/FuzzTargets.h"

#include <algorithm>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/project/LockFile.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::decoded;
using FuzzSupport::require;

namespace {

// Decoded UTF-8 holds no unpaired surrogate, so UCS-4 gives the exact code points to compare.
bool hashesInCodePointOrder(const QString &canonical)
{
    QList<QList<uint>> hashes;
    for (const QString &line : canonical.split(u'\n')) {
        // A hash line has a two-space indent then a quote; deeper-indented lines are skipped.
        // mid(3, size - 5) drops the three leading characters and two at the end.
        if (line.startsWith(QStringLiteral("  \"")) && !line.startsWith(QStringLiteral("   ")))
            hashes << line.mid(3, line.size() - 5).toUcs4();
    }
    for (qsizetype i = 1; i < hashes.size(); ++i) {
        // Order must be strictly increasing, so two equal neighbouring hashes also fail.
        if (!std::lexicographical_compare(hashes[i - 1].cbegin(), hashes[i - 1].cend(),
                                          hashes[i].cbegin(), hashes[i].cend()))
            return false;
    }
    return true;
}

} // namespace

namespace FuzzTargets {

int lockFile(const uint8_t *data, size_t size)
{
    const QString text = decoded(data, size);
    const LockPins pins = LockFile::pins(text);
    const QString canonical = LockFile::serialize(pins);
    // A pin is read from one line, so it never holds a line feed and always round-trips.
    require(LockFile::pins(canonical) == pins, "pins(serialize(m)) == m");
    require(LockFile::serialize(LockFile::pins(canonical)) == canonical,
            "canonical text is a fixed point");
    require(hashesInCodePointOrder(canonical), "pins are written in code-point order");

    LockPins withPin = pins;
    // If the text already pins fuzz-hash, insert replaces its value, so the check then expects a
    // changed pin rather than an added one.
    withPin.insert(QStringLiteral("fuzz-hash"), QStringLiteral("fuzz-cas"));
    require(LockFile::pins(LockFile::settingPin(text, QStringLiteral("fuzz-hash"),
                                                QStringLiteral("fuzz-cas"))) == withPin,
            "settingPin adds exactly one pin");
    if (!pins.isEmpty()) {
        LockPins withoutFirst = pins;
        // firstKey needs a non-empty map, hence the guard.
        withoutFirst.remove(pins.firstKey());
        require(LockFile::pins(LockFile::removingPin(text, pins.firstKey())) == withoutFirst,
                "removingPin removes exactly one pin");
    }
    return 0;
}

} // namespace FuzzTargets
