#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

// POST routes whose body is read through a bound. httplib checks only a Content-Length against
// its limit: a chunked body, or a small gzip body that inflates to gigabytes, is read whole. Here
// the inflated bytes are counted as they arrive and reading stops at the bound with a 413.
namespace BoundedPost {

// A JSON request of the API; the largest real one (an agent turn with the project's files and
// two attached images) stays under a few MB.
inline constexpr std::size_t apiBodyBytes = 64 * 1024 * 1024;
// A git push of a project, images and audio included.
inline constexpr std::size_t gitBodyBytes = std::size_t(1024) * 1024 * 1024;

using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

void add(httplib::Server &server, const std::string &pattern, Handler handler,
         std::size_t limit = apiBodyBytes);

} // namespace BoundedPost
