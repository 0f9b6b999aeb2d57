/*
 * Reads and writes the lock file's pins. pins scans lines, tracking whether a top-level "pins:"
 * key is open and which two-space-indented hash key is current, and takes each "cas:" value under
 * it. serialize writes the map back sorted. settingPin and removingPin parse, edit the map,
 * reserialize, then restore CR LF line ends if the original used them.
 */
#include "core/project/LockFile.h"

#include <algorithm>

#include <QStringList>

#include "core/base/CodePointOrder.h"
#include "core/base/ProjectError.h"
#include "core/project/ShowYaml.h"

namespace {

// With no pins, "pins: {}" still names the key.
const QString kEmptyText = QStringLiteral("version: 1\npins: {}\n");

qsizetype leadingSpaces(QStringView line)
{
    qsizetype count = 0;
    while (count < line.size() && line[count] == u' ')
        ++count;
    return count;
}

// The file's own line end, told by its first line: a file saved with CR LF stays CR LF.
bool usesCrLf(const QString &text)
{
    const qsizetype lineFeed = text.indexOf(u'\n');
    // A text without any line feed, or one starting with one, counts as LF.
    return lineFeed > 0 && text.at(lineFeed - 1) == u'\r';
}

QString withLineEndsOf(const QString &original, QString canonical)
{
    // Every line feed of the canonical text becomes CR LF, not only the first.
    if (usesCrLf(original))
        canonical.replace(u'\n', QStringLiteral("\r\n"));
    return canonical;
}

// Nothing is escaped in the file, so these would make it read back as other pins.
bool isWritable(const QString &value)
{
    return !value.contains(u'"') && !value.contains(u'\n') && !value.contains(u'\r');
}

} // namespace

namespace LockFile {

LockPins pins(const QString &text)
{
    LockPins result;
    bool inPins = false;
    std::optional<QString> currentHash;

    for (QStringView line : QStringView(text).split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        const QStringView t = ShowYaml::trimmed(line);
        if (t.isEmpty() || t.startsWith(u'#'))
            continue;
        const qsizetype indent = leadingSpaces(line);
        // Any top-level key ends the current hash, and only one starting "pins:" opens the block.
        if (indent == 0) {
            currentHash.reset();
            inPins = t.startsWith(u"pins:");
        } else if (!inPins) {
            continue;
        } else if (indent == 2 && t.endsWith(u':')) {
            currentHash = unquote(t.chopped(1).toString());
        } else if (currentHash && t.startsWith(u"cas:")) {
            result.insert(*currentHash, unquote(ShowYaml::trimmed(t.mid(4)).toString()));
        }
    }
    return result;
}

QString serialize(const LockPins &pins)
{
    if (pins.isEmpty())
        return kEmptyText;
    QStringList hashes = pins.keys();
    std::sort(hashes.begin(), hashes.end(),
              [](const QString &a, const QString &b) { return CodePointOrder::less(a, b); });
    QString text = QStringLiteral("version: 1\npins:\n");
    for (const QString &hash : std::as_const(hashes))
        text += u"  \"" + hash + u"\":\n    cas: \"" + pins.value(hash) + u"\"\n";
    return text;
}

QString settingPin(const QString &text, const QString &inputHash, const QString &cas)
{
    // Checked before anything is parsed, so a throw leaves the caller's text untouched.
    if (!isWritable(inputHash) || !isWritable(cas))
        throw ProjectError(QStringLiteral("A pin cannot hold a double quote or a line break in its "
                                          "input hash or content address."));
    LockPins current = pins(text);
    // Replaces any pin already held for that hash.
    current.insert(inputHash, cas);
    return withLineEndsOf(text, serialize(current));
}

QString removingPin(const QString &text, const QString &inputHash)
{
    LockPins current = pins(text);
    current.remove(inputHash);
    return withLineEndsOf(text, serialize(current));
}

QString unquote(const QString &text)
{
    // A lone `"` stays as it is because the size must be at least 2.
    if (text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"'))
        return text.mid(1, text.size() - 2);
    return text;
}

} // namespace LockFile
