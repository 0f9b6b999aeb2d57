/*
 * Adds the two /v1/ships routes to the httplib server. Both handlers share one ShipStore, captured
 * by shared_ptr so that each keeps it alive. POST authenticates and reads the body, validates it
 * with shipFromBody, checks the project, then assigns the id and creation time before storing. GET
 * authenticates, checks the org and slug query parameters, and lists that project's ships. Any
 * helper that fails has already written the error response, so the handlers just return.
 */
#include <memory>

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>

#include <httplib.h>

#include "BoundedPost.h"
#include "HttpReply.h"
#include "JsonBody.h"
#include "ProjectAccess.h"
#include "RandomToken.h"
#include "RequestAuth.h"
#include "Routes.h"
#include "ServerContext.h"
#include "ShipStore.h"

namespace {

// Fields every ship record needs, in the order they are checked; the commit must look like a git
// object id and an air date like a calendar day.
std::optional<ShipRecord> shipFromBody(const QJsonObject &body, httplib::Response &res)
{
    // The two arrays pair by index, and the loop count of 5 must match both.
    ShipRecord ship;
    QString *const required[] = {&ship.org, &ship.slug, &ship.deliverable, &ship.commit, &ship.tag};
    const QString keys[] = {u"org"_qs, u"slug"_qs, u"deliverable"_qs, u"commit"_qs, u"tag"_qs};
    for (int i = 0; i < 5; ++i) {
        const auto value = JsonBody::requiredString(body, keys[i], res);
        if (!value)
            return std::nullopt;
        *required[i] = *value;
    }
    static const QRegularExpression objectId(u"^[0-9a-f]{4,64}$"_qs);
    if (!objectId.match(ship.commit).hasMatch()) {
        HttpReply::error(res, 400, u"commit must be a git object id in lower-case hex"_qs);
        return std::nullopt;
    }
    const auto airDate = ProjectAccess::optionalString(body, u"airDate"_qs, res);
    // Each optional field is read only if the one before it was well formed; otherwise nullopt
    // carries through to lock, so one check covers all three. The outer optional means well
    // formed, the inner one means present.
    const auto shots =
        airDate ? ProjectAccess::optionalString(body, u"shots"_qs, res) : std::nullopt;
    const auto lock = shots ? ProjectAccess::optionalString(body, u"lock"_qs, res) : std::nullopt;
    if (!lock)
        return std::nullopt;
    // An absent airDate passes. A present one must be a real calendar day in that exact format.
    if (*airDate && !QDate::fromString(**airDate, u"yyyy-MM-dd"_qs).isValid()) {
        HttpReply::error(res, 400, u"airDate must be a day written yyyy-MM-dd"_qs);
        return std::nullopt;
    }
    ship.airDate = *airDate;
    ship.shots = *shots;
    ship.lock = *lock;
    return ship;
}

} // namespace

// Releases: recording one (201) and listing a project's.
void registerShipRoutes(httplib::Server &server, ServerContext &ctx)
{
    // ctx is captured by reference in both handlers, so it must outlive the server.
    auto ships = std::make_shared<ShipStore>(ctx.db);

    BoundedPost::add(
        server, "/v1/ships", [&ctx, ships](const httplib::Request &req, httplib::Response &res) {
            const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
            if (!authorized)
                return;
            std::optional<ShipRecord> ship = shipFromBody(authorized->body, res);
            if (!ship || !ProjectAccess::find(ctx, authorized->user, ship->org, ship->slug, res))
                return;
            // id and createdAt are set by the server only after validation, so the request body
            // cannot choose them.
            ship->id = u"ship_"_qs + RandomToken::hex(12);
            ship->createdAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
            ships->insert(*ship, authorized->user.id);
            HttpReply::wrapped(res, 201, u"ship"_qs, ship->toJson());
        });

    server.Get("/v1/ships", [&ctx, ships](const httplib::Request &req, httplib::Response &res) {
        const auto user = RequestAuth::requireUser(ctx, req, res);
        if (!user)
            return;
        // A missing parameter gives an empty string, which ProjectAccess::find then rules on.
        const QString org = QString::fromStdString(req.get_param_value("org"));
        const QString slug = QString::fromStdString(req.get_param_value("slug"));
        if (!ProjectAccess::find(ctx, *user, org, slug, res))
            return;
        QJsonArray list;
        for (const ShipRecord &ship : ships->shipsOf(org, slug))
            list.append(ship.toJson());
        HttpReply::wrapped(res, 200, u"ships"_qs, list);
    });
}
