/*
 * Serializes a recovery entry: encode writes a compact JSON header line (path, HEAD, UTC write
 * time, optional disk hash), a newline, then the UTF-8 text, and decode reverses it. fileName and
 * sha1Of derive names and hashes as lowercase hex SHA-1.
 */
#include "core/session/RecoveryEntry.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>

QString RecoveryEntry::fileName(const QString &path)
{
    return QString::fromLatin1(sha1Of(path.toUtf8())) + u".txt"_qs;
}

QByteArray RecoveryEntry::sha1Of(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
}

QByteArray RecoveryEntry::encode() const
{
    QJsonObject header{{u"path"_qs, path},
                       {u"head"_qs, head},
                       {u"written"_qs, written.toUTC().toString(Qt::ISODateWithMs)}};
    if (diskSha1)
        header.insert(u"disk"_qs, QString::fromLatin1(*diskSha1));
    return QJsonDocument(header).toJson(QJsonDocument::Compact) + '\n' + text.toUtf8();
}

std::optional<RecoveryEntry> RecoveryEntry::decode(const QByteArray &bytes)
{
    // Compact JSON holds no raw newline, so the first one ends the header and any later ones
    // belong to the text.
    const qsizetype end = bytes.indexOf('\n');
    if (end < 0)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(bytes.left(end));
    const QJsonObject header = document.object();
    RecoveryEntry entry;
    entry.path = header.value(u"path"_qs).toString();
    entry.head = header.value(u"head"_qs).toString();
    entry.written =
        QDateTime::fromString(header.value(u"written"_qs).toString(), Qt::ISODateWithMs);
    if (header.contains(u"disk"_qs))
        entry.diskSha1 = header.value(u"disk"_qs).toString().toLatin1();
    // Unparsable JSON yields an empty object, so its path is empty and the bytes are refused here.
    if (entry.path.isEmpty() || !entry.written.isValid())
        return std::nullopt;
    entry.text = QString::fromUtf8(bytes.mid(end + 1));
    return entry;
}
