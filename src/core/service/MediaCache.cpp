#include "core/service/MediaCache.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>
#include <QTemporaryFile>

#include <qcoro/qcoronetworkreply.h>

#include "core/base/HttpsOrLoopback.h"
#include "core/base/PrivateFolder.h"
#include "core/platform/AppFolders.h"
#include "core/service/MediaAddress.h"
#include "core/service/MediaCacheName.h"
#include "core/service/SharedNetwork.h"
#include "core/tasks/OffThread.h"

namespace {

struct State {
    std::mutex lock;
    QSet<QString> inFlight;
    bool didTrim = false;
};

State &state()
{
    static State instance;
    return instance;
}

// Downloads under way, so quitting can end them (UI thread only, like the downloads).
QList<QPointer<QNetworkReply>> &liveDownloads()
{
    static QList<QPointer<QNetworkReply>> replies;
    return replies;
}

// A partial file untouched this long belongs to no live download: one that is running writes
// at least every transfer timeout (60 s).
constexpr qint64 StalePartialSeconds = 5 * 60;

// Makes `folder` (the cache or its parent) user-only: which takes a user watched is theirs alone.
// The cache lives at <cache home>/Slatebox/cas; the cache home keeps the mode it has.
bool makeCacheFolder(const QString &folder)
{
    const QString cacheHome = QFileInfo(QFileInfo(MediaCache::directory()).path()).path();
    return PrivateFolder::make(folder, cacheHome);
}

struct ReplyDeleter {
    void operator()(QNetworkReply *reply) const { reply->deleteLater(); }
};

// What a download found while it ran, so its outcome can name why it failed.
struct Transfer {
    QCryptographicHash digest{QCryptographicHash::Sha256};
    qint64 received = 0;
    bool writeFailed = false;
    bool tooLarge = false;
    std::optional<QUrl> refusedRedirect;
};

// Writes a chunk of the answer to `file` and into the digest; false once the answer passed
// `byteLimit`, and then nothing of the chunk is kept.
bool keepChunk(const QByteArray &chunk, QFile *file, Transfer &transfer, qint64 byteLimit)
{
    transfer.received += chunk.size();
    if (transfer.received > byteLimit) {
        transfer.tooLarge = true;
        return false;
    }
    transfer.digest.addData(chunk);
    if (file->write(chunk) != chunk.size())
        transfer.writeFailed = true;
    return true;
}

// Ends `reply` at once when its Content-Length or its bytes pass `byteLimit`, or when it is
// redirected anywhere but https or this computer; writes what arrives to `file`, so a video is
// never held in memory whole. Aborting finishes the reply there and then, which resumes the
// download: nothing of `transfer` is touched after an abort.
void watch(QNetworkReply *reply, QFile *file, Transfer &transfer, qint64 byteLimit)
{
    QObject::connect(reply, &QNetworkReply::redirected, reply,
                     [reply, &transfer](const QUrl &target) {
                         const QUrl absolute = reply->url().resolved(target);
                         if (HttpsOrLoopback::allows(absolute)) {
                             emit reply->redirectAllowed();
                             return;
                         }
                         transfer.refusedRedirect = absolute;
                         reply->abort();
                     });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, &transfer, byteLimit] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > byteLimit) {
            transfer.tooLarge = true;
            reply->abort();
        }
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, file, &transfer, byteLimit] {
        if (!keepChunk(reply->readAll(), file, transfer, byteLimit))
            reply->abort();
    });
}

// Why the ended transfer is not the take `expected` names, if it is not.
std::optional<QString> failureOf(QNetworkReply *reply, const QFile *file, Transfer &transfer,
                                 const QByteArray &expected, qint64 byteLimit)
{
    if (transfer.tooLarge)
        return u"The take is larger than "_qs + QString::number(byteLimit) +
               u" bytes and was not downloaded."_qs;
    if (transfer.refusedRedirect)
        return u"Refused a redirect of the take to "_qs +
               transfer.refusedRedirect->toDisplayString(QUrl::RemoveUserInfo);
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200)
        return u"The take's download answered with status "_qs + QString::number(status.toInt());
    if (transfer.writeFailed)
        return u"Could not write the take to the media cache: "_qs + file->errorString();
    if (transfer.digest.result() != expected)
        return u"The downloaded take does not match its address and was discarded."_qs;
    return std::nullopt;
}

// Downloads `remote` into `file`; nothing when the transfer ended well, an HTTP answer (if it was
// one) had status 200 and the bytes have the SHA-256 digest `expected`, else why not.
QCoro::Task<std::optional<QString>> download(QUrl remote, QFile *file, QByteArray expected,
                                             qint64 byteLimit)
{
    QNetworkRequest request(remote);
    request.setTransferTimeout(60 * 1000);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    std::unique_ptr<QNetworkReply, ReplyDeleter> reply(SharedNetwork::manager()->get(request));
    QNetworkReply *raw = reply.get();
    liveDownloads().append(raw);
    Transfer transfer;
    watch(raw, file, transfer, byteLimit);
    co_await raw;
    liveDownloads().removeAll(raw);
    QObject::disconnect(raw, &QIODevice::readyRead, raw, nullptr);
    if (!transfer.tooLarge && !transfer.refusedRedirect)
        keepChunk(raw->readAll(), file, transfer, byteLimit);
    co_return failureOf(raw, file, transfer, expected, byteLimit);
}

// Why `remote` is not fetched for `address`, if it is not.
std::optional<QString> refusal(const QString &address, const QUrl &remote)
{
    if (!MediaAddress::sha256Digest(address))
        return u"Not a SHA-256 content address, so its download cannot be checked: "_qs + address;
    if (!HttpsOrLoopback::allows(remote))
        return u"Refused to download a take from "_qs +
               remote.toDisplayString(QUrl::RemoveUserInfo) +
               u": only https, or http to this computer, is used."_qs;
    return std::nullopt;
}

void removeEntry(const QFileInfo &entry)
{
    if (entry.isDir() && !entry.isSymLink())
        QDir(entry.filePath()).removeRecursively();
    else
        QFile::remove(entry.filePath());
}

} // namespace

namespace MediaCache {

QString directory()
{
    static const QString path = AppFolders::current()->cacheHome() + u"/Slatebox/cas"_qs;
    return path;
}

std::optional<QString> filePath(const QString &address)
{
    const std::optional<QString> name = MediaCacheName::forAddress(address);
    if (!name)
        return std::nullopt;
    return directory() + u'/' + *name;
}

std::optional<QUrl> localURL(const QString &address)
{
    const std::optional<QString> path = filePath(address);
    if (!path || !QFileInfo(*path).isFile())
        return std::nullopt;
    return QUrl::fromLocalFile(*path);
}

MediaCacheClaim claim(const QString &address)
{
    State &s = state();
    const std::lock_guard guard(s.lock);
    MediaCacheClaim result;
    result.shouldTrim = !s.didTrim;
    s.didTrim = true;
    if (s.inFlight.contains(address) || localURL(address))
        return result;
    s.inFlight.insert(address);
    result.claimed = true;
    return result;
}

void release(const QString &address)
{
    State &s = state();
    const std::lock_guard guard(s.lock);
    s.inFlight.remove(address);
}

void trim()
{
    const QDir folder(directory());
    if (!folder.exists())
        return;
    QFileInfoList entries = folder.entryInfoList(
        QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::NoSort);
    struct Sized {
        QFileInfo info;
        QDateTime modified; // invalid: the distant past
        qint64 size = 0;
    };
    QList<Sized> sized;
    qint64 total = 0;
    for (QFileInfo &entry : entries) {
        entry.setCaching(false);
        if (!entry.exists() && !entry.isSymLink())
            continue; // gone since the listing: nothing to read
        Sized item{entry, entry.lastModified(), entry.isDir() ? 0 : entry.size()};
        total += item.size;
        sized.append(item);
    }
    if (total <= SizeLimit)
        return;
    std::stable_sort(sized.begin(), sized.end(), [](const Sized &a, const Sized &b) {
        if (!a.modified.isValid() || !b.modified.isValid())
            return !a.modified.isValid() && b.modified.isValid();
        return a.modified < b.modified;
    });
    for (const Sized &item : sized) {
        if (total <= SizeLimit)
            break;
        removeEntry(item.info);
        total -= item.size;
    }
}

QCoro::Task<std::optional<QString>> ensureCached(QString address, QUrl remote, qint64 byteLimit)
{
    const std::optional<QString> target = filePath(address);
    if (!target)
        co_return u"Not a content address the media cache can hold: "_qs + address;
    const MediaCacheClaim claimed = claim(address);
    // Listing and deleting the entries of a multi-gigabyte folder must not hold up the caller's
    // (UI) thread: the trim runs on a pool thread, and this call goes on once it is done.
    if (claimed.shouldTrim) {
        QCoro::Task<void> trimming = OffThread::run(&MediaCache::trim);
        co_await std::move(trimming);
    }
    if (!claimed.claimed)
        co_return std::nullopt;

    std::optional<QString> failure = refusal(address, remote);
    // The partial download sits beside the folder, on the same file system, so the final move is
    // a rename and a reader never sees half a file under the address's name.
    const QString parent = QFileInfo(directory()).path();
    QTemporaryFile partial(parent + u"/.cas-download-XXXXXX"_qs);
    if (!failure && !(makeCacheFolder(parent) && partial.open()))
        failure = u"Could not create a file in the media cache: "_qs + partial.errorString();
    if (!failure) {
        try {
            failure = co_await download(remote, &partial, *MediaAddress::sha256Digest(address),
                                        byteLimit);
        } catch (const std::exception &error) {
            failure = QString::fromUtf8(error.what()); // never the caller's concern
        } catch (...) {
            failure = u"The take's download failed."_qs;
        }
    }
    if (!failure) {
        partial.close();
        makeCacheFolder(directory());
        QFile::remove(*target);
        if (partial.rename(*target))
            partial.setAutoRemove(false);
        else
            failure = u"Could not move the take into the media cache: "_qs + partial.errorString();
    }
    release(address);
    co_return failure;
}

void abortDownloads()
{
    // Aborting finishes each reply at once, which resumes its download there and then: the
    // partial file is removed before this returns.
    const QList<QPointer<QNetworkReply>> replies = liveDownloads();
    for (const QPointer<QNetworkReply> &reply : replies) {
        if (reply)
            reply->abort();
    }
}

void removeStalePartials()
{
    const QDir parent(QFileInfo(directory()).path());
    const QDateTime staleBefore = QDateTime::currentDateTime().addSecs(-StalePartialSeconds);
    const QFileInfoList partials =
        parent.entryInfoList({u".cas-download-*"_qs}, QDir::Files | QDir::Hidden | QDir::System);
    for (const QFileInfo &partial : partials) {
        if (partial.lastModified() < staleBefore)
            QFile::remove(partial.filePath());
    }
}

void resetForTesting()
{
    State &s = state();
    const std::lock_guard guard(s.lock);
    s.inFlight.clear();
    s.didTrim = false;
}

} // namespace MediaCache
