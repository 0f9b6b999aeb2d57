#pragma once

#include <memory>
#include <optional>

#include <QString>

namespace httplib {
class Server;
}

class MediaStore;
struct ServerContext;

// Content-addressed media: `v1/cas/<address>` hands out signed download links (with `json=1`) or
// the bytes themselves, for the outputs of takes in projects the caller can see; and
// `v1/media/<hex>.mp4?exp=…&sig=…` serves a signed link without any authorization header until
// it expires (`--media-link-seconds` after it was handed out).
namespace MediaRoutes {

void registerRoutes(httplib::Server &server, ServerContext &ctx,
                    const std::shared_ptr<MediaStore> &media);

// A signed download link of a stored address, valid from now for the configured lifetime.
QString downloadUrl(const ServerContext &ctx, const MediaStore &media, const QString &address);

} // namespace MediaRoutes
