/*
 * Serves stored media two ways. The authenticated /v1/cas route checks the address, finds the file
 * in the MediaStore and asks RenderStore whether the caller can see output with that address, then
 * either streams the bytes or, with json=1, returns a signed link from downloadUrl. The /v1/media
 * route takes such a link: it rebuilds the address from the path, lets MediaStore::check judge the
 * expiry and signature, and streams the file with no user at all. Link and check agree because
 * both sign the same text, "sha256:" plus the hex.
 */
#include "MediaRoutes.h"

#include <QDateTime>
#include <QFile>

#include <httplib.h>

#include "HttpReply.h"
#include "MediaStore.h"
#include "RenderStore.h"
#include "RequestAuth.h"
#include "ServerContext.h"

namespace {

// Reads the whole file into the response body; a file that exists but cannot be opened answers
// 500, not 404.
void sendFile(httplib::Response &res, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        HttpReply::error(res, 500, u"the media file cannot be read"_qs);
        return;
    }
    // The status is left to httplib: 200 for the whole file, 206 for a range request (players
    // seek with those).
    res.set_header("Cache-Control", "private, max-age=31536000, immutable");
    res.set_content(file.readAll().toStdString(), "video/mp4");
}

} // namespace

QString MediaRoutes::downloadUrl(const ServerContext &ctx, const MediaStore &media,
                                 const QString &address)
{
    // Example: at 1000 seconds with a lifetime of 3600 the link carries exp=4600; mid(7) drops the
    // "sha256:" prefix so the path holds only the 64 hex digits, while the signature still covers
    // the full address.
    const QString expires =
        QString::number(QDateTime::currentSecsSinceEpoch() + ctx.options.mediaLinkSeconds);
    return ctx.baseUrl() + u"/v1/media/"_qs + address.mid(7) + u".mp4?exp="_qs + expires +
           u"&sig="_qs + media.signature(address, expires);
}

void MediaRoutes::registerRoutes(httplib::Server &server, ServerContext &ctx,
                                 const std::shared_ptr<MediaStore> &media)
{
    server.Get(R"(/v1/cas/([^/]+))",
               [&ctx, media](const httplib::Request &req, httplib::Response &res) {
                   const auto user = RequestAuth::requireUser(ctx, req, res);
                   if (!user)
                       return;
                   const QString address = QString::fromStdString(req.matches[1]);
                   if (!MediaStore::isAddress(address)) {
                       // At most 100 characters of the request text are echoed back in the
                       // message.
                       HttpReply::error(res, 400,
                                        u"not a content address (sha256:<64 hex digits>): "_qs +
                                            address.left(100));
                       return;
                   }
                   // Media of projects the caller cannot see is indistinguishable from none.
                   const std::optional<QString> path = media->filePath(address);
                   if (!path || !RenderStore(ctx.db).hasVisibleOutput(user->id, address)) {
                       HttpReply::error(res, 404, u"no media stored at "_qs + address);
                       return;
                   }
                   // Only the exact value "1" selects the link; any other value, or none, sends
                   // the bytes.
                   if (req.get_param_value("json") == "1")
                       HttpReply::json(
                           res, 200, {{u"url"_qs, MediaRoutes::downloadUrl(ctx, *media, address)}});
                   else
                       sendFile(res, *path);
               });

    server.Get(R"(/v1/media/([0-9a-f]{64})\.mp4)",
               [media](const httplib::Request &req, httplib::Response &res) {
                   // The route pattern admits only 64 lower-case hex digits, so the rebuilt text
                   // is always a well-formed address.
                   const QString address = u"sha256:"_qs + QString::fromStdString(req.matches[1]);
                   switch (media->check(address, QString::fromStdString(req.get_param_value("exp")),
                                        QString::fromStdString(req.get_param_value("sig")),
                                        QDateTime::currentSecsSinceEpoch())) {
                   case MediaStore::LinkCheck::Valid:
                       break;
                   // Both refusals answer 403; only the message tells a forged link from an
                   // expired one.
                   case MediaStore::LinkCheck::Forged:
                       HttpReply::error(res, 403, u"this download link is not valid"_qs);
                       return;
                   case MediaStore::LinkCheck::Expired:
                       HttpReply::error(res, 403, u"this download link has expired"_qs);
                       return;
                   }
                   const std::optional<QString> path = media->filePath(address);
                   // A genuine, unexpired link can outlive its file, which then answers 404.
                   if (!path) {
                       HttpReply::error(res, 404, u"no media stored at "_qs + address);
                       return;
                   }
                   sendFile(res, *path);
               });
}
