#include "fuzz/FuzzTargets.h"

#include <cstring>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

#include "core/service/MediaCacheName.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::decoded;
using FuzzSupport::require;

namespace {

// Any folder will do: the name alone decides whether the path stays in it.
const QString cacheFolder = QStringLiteral("/cache/Slatebox/cas");
constexpr qsizetype longestFileName = 255; // bytes, as Linux file systems allow

bool holdsControlCharacter(const QString &name)
{
    for (const QChar c : name) {
        if (c.category() == QChar::Other_Control)
            return true;
    }
    return false;
}

void checkAddress(const QString &address)
{
    const std::optional<QString> name = MediaCacheName::forAddress(address);
    if (!name)
        return;
    require(name->endsWith(QStringLiteral(".mp4")) && name->size() > 4,
            "a cached name is a non-empty stem plus .mp4");
    const QString stem = name->chopped(4);
    const QStringList pieces = address.split(u':', Qt::SkipEmptyParts);
    require(!pieces.isEmpty() && pieces.last() == stem, "the stem is the address's last piece");
    require(!name->contains(u'/') && !name->contains(u'\\') && !name->contains(QChar(0)),
            "a cached name holds no separator and no NUL");
    require(stem != QStringLiteral(".") && stem != QStringLiteral(".."),
            "a cached name is no dot entry");
    require(!holdsControlCharacter(*name), "a cached name holds no control character");

    // What the file system sees: the name's bytes, one component directly in the folder.
    const QByteArray onDisk = QFile::encodeName(*name);
    require(!onDisk.contains('/') && !onDisk.contains('\0'),
            "the encoded name holds no separator and no NUL");
    require(onDisk.size() <= longestFileName, "the name fits a file system's name limit");
    const QString path = cacheFolder + u'/' + *name;
    require(QDir::cleanPath(path) == path, "the path needs no cleaning: no dot segments");
    require(QFileInfo(path).path() == cacheFolder, "the file lies directly in the folder");
}

} // namespace

namespace FuzzTargets {

int mediaCacheName(const uint8_t *data, size_t size)
{
    checkAddress(decoded(data, size));
    // JSON escapes can carry any UTF-16, unpaired surrogates included: read the bytes that way too.
    QString utf16(qsizetype(size / 2), Qt::Uninitialized);
    std::memcpy(utf16.data(), data, size_t(utf16.size()) * sizeof(QChar));
    checkAddress(utf16);

    // An address the service really makes must still be cached, so a check that refuses
    // everything cannot pass.
    const QByteArray digest =
        QCryptographicHash::hash(QByteArrayView(data, qsizetype(size)), QCryptographicHash::Sha256)
            .toHex();
    const QString real = QStringLiteral("sha256:") + QString::fromLatin1(digest);
    require(MediaCacheName::forAddress(real) == QString::fromLatin1(digest) + u".mp4",
            "a sha256 address is cached under its digest");
    return 0;
}

} // namespace FuzzTargets
