/*
 * Keeps rendered media as files named by the SHA-256 of their bytes, and signs download links with
 * a secret kept beside them. The constructor creates the folder and loads or makes the secret; put
 * stores bytes, filePath and pathOf turn an address into its file, and signature and check make
 * and verify the HMAC-SHA256 that links carry. Writes are serialized by m_writeLock; the reading
 * methods take no lock.
 */
#include "MediaStore.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QRandomGenerator>
#include <QSaveFile>

namespace {

// A file of at least 32 bytes is reused as it stands; otherwise 32 random bytes become 64 hex
// characters, and that text is both saved and returned, so the next start reads 64 bytes and keeps
// it. If saving fails, the secret still serves this run, but links signed with it stop verifying
// after a restart.
QByteArray loadOrCreateSecret(const QString &path)
{
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray secret = existing.readAll();
        if (secret.size() >= 32)
            return secret;
    }
    QByteArray secret(32, '\0');
    QRandomGenerator::system()->generate(reinterpret_cast<quint32 *>(secret.data()),
                                         reinterpret_cast<quint32 *>(secret.data() + 32));
    secret = secret.toHex();
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(secret);
        file.commit();
    }
    return secret;
}

// Takes as long for every pair of equally long texts, so the time of a refusal tells nothing about
// how much of a forged signature was right. Every signature is 64 hex digits: the length is no
// secret.
bool sameInConstantTime(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return difference == 0;
}

} // namespace

MediaStore::MediaStore(const QString &folder)
    : m_folder(folder)
{
    QDir().mkpath(m_folder);
    m_secret = loadOrCreateSecret(m_folder + QStringLiteral("/.link-secret"));
}

bool MediaStore::isAddress(const QString &address)
{
    static const QLatin1StringView prefix("sha256:");
    // 7 + 64 = 71 characters; upper-case hex is refused, so each content has exactly one address
    // text.
    if (address.size() != prefix.size() + 64 || !address.startsWith(prefix))
        return false;
    for (qsizetype i = prefix.size(); i < address.size(); ++i) {
        const QChar c = address.at(i);
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    }
    return true;
}

std::optional<QString> MediaStore::put(const QByteArray &bytes)
{
    const QString address =
        QStringLiteral("sha256:") +
        QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    // The hash is taken before the lock; the lock makes the existence check and the write one
    // step, so two puts of the same bytes never write the file together.
    const std::lock_guard guard(m_writeLock);
    if (QFileInfo::exists(pathOf(address)))
        return address;
    QSaveFile file(pathOf(address));
    // QSaveFile replaces the target only on commit, so a failed or short write leaves no file at
    // the address.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return std::nullopt;
    return address;
}

std::optional<QString> MediaStore::filePath(const QString &address) const
{
    if (!isAddress(address) || !QFileInfo::exists(pathOf(address)))
        return std::nullopt;
    return pathOf(address);
}

QString MediaStore::signature(const QString &address, const QString &expires) const
{
    const QByteArray signedText = address.toUtf8() + '\n' + expires.toUtf8();
    return QString::fromLatin1(
        QMessageAuthenticationCode::hash(signedText, m_secret, QCryptographicHash::Sha256).toHex());
}

MediaStore::LinkCheck MediaStore::check(const QString &address, const QString &expires,
                                        const QString &signature, qint64 nowSeconds) const
{
    if (!isAddress(address) || expires.isEmpty() ||
        !sameInConstantTime(signature.toUtf8(), this->signature(address, expires).toLatin1()))
        return LinkCheck::Forged;
    // Only numbers are ever signed, so a signed expiry always reads as one.
    return nowSeconds >= expires.toLongLong() ? LinkCheck::Expired : LinkCheck::Valid;
}

QString MediaStore::pathOf(const QString &address) const
{
    return m_folder + u'/' + address.mid(7) + QStringLiteral(".mp4");
}
