#pragma once

#include <QMap>
#include <QString>

// Input hash → content address of the locked-in take. Both are opaque and compared exactly.
using LockPins = QMap<QString, QString>;

// Reads and writes `slatebox.lock`. The reader tolerates hand edits; the writer always produces
// the one canonical shape, so comments and unknown keys are dropped on the first write.
namespace LockFile {

// Never fails: lines it does not understand yield fewer pins. One carriage return before a line
// feed belongs to the line end, so a file saved with CR LF reads like one with line feeds.
LockPins pins(const QString &text);

// Pins sorted by the input hash's code points. Neither hash nor address is escaped: they must not
// hold a double quote or a line break.
QString serialize(const LockPins &pins);

// Both rewrite `text` canonically, with CR LF line ends when its first line ends so.
// settingPin throws ProjectError, changing nothing, when the hash or the address holds a double
// quote or a line break (line feed or carriage return): the file could not be read back as written.
QString settingPin(const QString &text, const QString &inputHash, const QString &cas);
QString removingPin(const QString &text, const QString &inputHash);

// Drops one pair of enclosing double quotes; no escapes are understood.
QString unquote(const QString &text);

} // namespace LockFile
