#pragma once

#include <mutex>
#include <optional>

#include <QByteArray>
#include <QString>

// Content-addressed store of rendered media under one folder of the data directory. An address
// is "sha256:" followed by 64 lower-case hex digits and names the file "<hex>.mp4"; anything
// else is not an address, so no request text ever becomes a path outside the folder.
class MediaStore {
public:
    // Creates the folder and the secret that signs download links when they are missing.
    explicit MediaStore(const QString &folder);

    static bool isAddress(const QString &address);

    // Stores the bytes (once per content) and returns their address; none when writing failed.
    std::optional<QString> put(const QByteArray &bytes);
    // The file of a stored address; none for a non-address or missing content.
    std::optional<QString> filePath(const QString &address) const;

    // What a download link's expiry and signature say about it.
    enum class LinkCheck { Valid, Forged, Expired };

    // Download links carry this signature in place of a bearer token. It covers the address and
    // the link's expiry (seconds since the epoch, as written in the link), so neither can be
    // changed, and it stays valid across restarts because the secret is kept in the folder.
    QString signature(const QString &address, const QString &expires) const;
    // The signature is compared in constant time; only a genuine link is reported as expired,
    // once `nowSeconds` has reached its expiry.
    LinkCheck check(const QString &address, const QString &expires, const QString &signature,
                    qint64 nowSeconds) const;

private:
    QString pathOf(const QString &address) const;

    QString m_folder;
    QByteArray m_secret;
    std::mutex m_writeLock;
};
