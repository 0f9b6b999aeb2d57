/*
 * Wraps a handler in an httplib POST route that reads the body itself through a ContentReader. It
 * refuses with 413 as soon as the declared or received size passes the limit, and otherwise hands
 * the handler a copy of the request carrying the body and any form fields.
 */
#include "BoundedPost.h"

#include <httplib.h>

#include "HttpReply.h"

namespace {

void refuse(httplib::Response &res, std::size_t limit)
{
    // What is left of the body is never read, so the connection cannot carry another request.
    res.set_header("Connection", "close");
    HttpReply::error(res, 413,
                     u"request body larger than "_qs + QString::number(limit) + u" bytes"_qs);
}

bool declaresMoreThan(const httplib::Request &req, std::size_t limit)
{
    if (!req.has_header("Content-Length"))
        return false;
    const std::string declared = req.get_header_value("Content-Length");
    // An unparsable header reads as 0 and is left to the byte count below.
    return std::strtoull(declared.c_str(), nullptr, 10) > limit;
}

bool isForm(const httplib::Request &req)
{
    return req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
}

} // namespace

void BoundedPost::add(httplib::Server &server, const std::string &pattern, Handler handler,
                      std::size_t limit)
{
    server.Post(pattern, [handler = std::move(handler), limit](const httplib::Request &req,
                                                               httplib::Response &res,
                                                               const httplib::ContentReader &read) {
        if (declaresMoreThan(req, limit))
            return refuse(res, limit);
        std::string body;
        bool tooLarge = false;
        read([&](const char *data, std::size_t length) {
            // Comparing with the room left rather than with a sum avoids overflow; body.size()
            // never exceeds limit, so the subtraction cannot wrap.
            if (length > limit - body.size()) {
                tooLarge = true;
                return false;
            }
            body.append(data, length);
            return true;
        });
        if (tooLarge)
            return refuse(res, limit);
        httplib::Request bounded = req;
        bounded.body = std::move(body);
        // Form fields are parsed into params, so handlers such as the login form can read them
        // with get_param_value.
        if (isForm(bounded))
            httplib::detail::parse_query_text(bounded.body, bounded.params);
        handler(bounded, res);
    });
}
