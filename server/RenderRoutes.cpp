/*
 * Registers the render endpoints around one RenderService, which the three handlers share through
 * a shared_ptr. Lookup and create both parse the submitted shots.yaml text, find the shot and
 * compute its input hash. Lookup then lists the caller's takes for that shot and hash, while
 * create validates the request, records a new take as rendering and hands it to the RenderWorker,
 * which finishes it later. Any take returned gets a signed media link once it has an output
 * address.
 */
#include <cmath>
#include <memory>

#include <QDateTime>
#include <QJsonArray>
#include <QRandomGenerator>

#include <httplib.h>

#include "BoundedPost.h"
#include "CutPricing.h"
#include "HttpReply.h"
#include "JsonBody.h"
#include "MediaRoutes.h"
#include "MediaStore.h"
#include "ProjectAccess.h"
#include "RandomToken.h"
#include "RenderInputHash.h"
#include "RenderPrompt.h"
#include "RenderStore.h"
#include "RenderWorker.h"
#include "RequestAuth.h"
#include "Routes.h"
#include "ServerContext.h"
#include "core/cut/ShotsOutline.h"

namespace {

// What the render endpoints share; owned by their handlers, so it lives as long as the server.
struct RenderService {
    // Members initialize in declaration order, so media and store exist before worker receives
    // references to them; reordering the fields would hand the worker unconstructed objects.
    // Renders still pending in the store are scheduled again here.
    explicit RenderService(ServerContext &ctx)
        : media(std::make_shared<MediaStore>(ctx.dataDir + u"/media"_qs))
        , store(ctx.db)
        , worker(store, *media, ctx.options.renderFailureRate)
    {
        for (const RenderStore::Pending &render : store.pending())
            worker.schedule(render);
    }

    std::shared_ptr<MediaStore> media;
    RenderStore store;
    RenderWorker worker;
};

struct ShotInOutline {
    CutScene scene;
    CutShot shot;
};

// The outline is parsed afresh on each call; the first shot with the id, in scene order, wins.
std::optional<ShotInOutline> findShot(const QString &shots, const QString &shotId)
{
    for (const CutScene &scene : ShotsOutline::parse(shots)) {
        for (const CutShot &shot : scene.shots) {
            if (shot.id == shotId)
                return ShotInOutline{scene, shot};
        }
    }
    return std::nullopt;
}

// The shot and its input hash, or a 404 when the outline has no such shot.
std::optional<std::pair<ShotInOutline, QString>>
shotAndHash(const QString &shots, const QString &shotId, httplib::Response &res)
{
    std::optional<ShotInOutline> shot = findShot(shots, shotId);
    const std::optional<QString> hash = RenderInputHash::of(shots, shotId);
    // A shot whose hash cannot be computed is answered like a missing one.
    if (!shot || !hash) {
        HttpReply::error(res, 404, u"shots.yaml has no shot \""_qs + shotId + u'"');
        return std::nullopt;
    }
    return std::pair{*shot, *hash};
}

QJsonObject takeJson(ServerContext &ctx, const MediaStore &media, const TakeRecord &take)
{
    std::optional<QString> url;
    // Takes without an output address get no url.
    if (take.outputCas)
        url = MediaRoutes::downloadUrl(ctx, media, *take.outputCas);
    return take.toJson(url);
}

void lookup(ServerContext &ctx, RenderService &renders, const httplib::Request &req,
            httplib::Response &res)
{
    const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
    if (!authorized)
        return;
    const auto shots = JsonBody::requiredString(authorized->body, u"shots"_qs, res, true);
    if (!shots)
        return;
    const auto shotId = JsonBody::requiredString(authorized->body, u"shotId"_qs, res);
    if (!shotId)
        return;
    const auto found = shotAndHash(*shots, *shotId, res);
    if (!found)
        return;
    QJsonArray takes;
    // Takes are matched on the caller, the shot id and the hash of the submitted outline, not on
    // the shot id alone.
    for (const TakeRecord &take : renders.store.takes(authorized->user.id, *shotId, found->second))
        takes.append(takeJson(ctx, *renders.media, take));
    HttpReply::json(res, 200, {{u"inputHash"_qs, found->second}, {u"takes"_qs, takes}});
}

void create(ServerContext &ctx, RenderService &renders, const httplib::Request &req,
            httplib::Response &res)
{
    const auto authorized = RequestAuth::requireUserWithBody(ctx, req, res);
    if (!authorized)
        return;
    std::optional<QString> fields[5];
    const QString keys[5] = {u"org"_qs, u"slug"_qs, u"deliverable"_qs, u"shotId"_qs, u"shots"_qs};
    for (int i = 0; i < 5; ++i) {
        fields[i] = JsonBody::requiredString(authorized->body, keys[i], res, i == 4);
        if (!fields[i])
            return;
    }
    const QString &org = *fields[0], &slug = *fields[1], &deliverable = *fields[2];
    const QString &shotId = *fields[3], &shots = *fields[4];
    // The deliverable is stored with the render; a slash is refused so that it stays a single
    // name.
    if (deliverable.contains(u'/')) {
        HttpReply::error(res, 400, u"deliverable must be a slug, not a path"_qs);
        return;
    }
    // lock and manifest are only checked here, not kept; appearance feeds the prompt, while voice
    // and location are checked and then dropped.
    for (const QString &key : {u"lock"_qs, u"manifest"_qs}) {
        if (!ProjectAccess::optionalString(authorized->body, key, res))
            return;
    }
    const auto appearance = ProjectAccess::stringMap(authorized->body, u"appearance"_qs, res);
    if (!appearance || !ProjectAccess::stringMap(authorized->body, u"voice"_qs, res) ||
        !ProjectAccess::stringMap(authorized->body, u"location"_qs, res))
        return;
    // Project access is checked only once the body is valid, and the shot only after access.
    if (!ProjectAccess::find(ctx, authorized->user, org, slug, res))
        return;
    const auto found = shotAndHash(shots, shotId, res);
    if (!found)
        return;

    const QString model = RenderInputHash::catalogModel(shots);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    RenderStore::NewRender render;
    render.take.id = u"r_"_qs + RandomToken::hex(12);
    render.take.shotId = shotId;
    render.take.inputHash = found->second;
    render.take.status = u"rendering"_qs;
    render.take.model = model;
    render.take.resolution = QString::fromLatin1(CutPricing::resolution);
    render.take.prompt = RenderPrompt::forShot(found->first.scene, found->first.shot, *appearance);
    // bounded(1 << 30) gives a seed from 0 to 1073741823.
    render.take.seed = QRandomGenerator::global()->bounded(1 << 30);
    render.take.createdAt = QDateTime::fromMSecsSinceEpoch(now, Qt::UTC).toString(Qt::ISODate);
    render.userId = authorized->user.id;
    render.org = org;
    render.slug = slug;
    render.deliverable = deliverable;
    // Example: a renderSeconds of 2.5 sets dueMs to now + 2500; createdAt comes from the same now,
    // in UTC.
    render.dueMs = now + qint64(std::llround(ctx.options.renderSeconds * 1000.0));
    // The take is stored before the worker is given it, and both receive the shot's duration.
    renders.store.insert(render, found->first.shot.duration);
    renders.worker.schedule(
        {render.take.id, shotId, model, found->first.shot.duration, render.dueMs});
    // 202, since the take was recorded as rendering and the worker finishes it later.
    HttpReply::wrapped(res, 202, u"take"_qs, takeJson(ctx, *renders.media, render.take));
}

} // namespace

// Render takes: lookup by shot, creation (finished later by the render worker), reading one
// again; plus the media they produce.
void registerRenderRoutes(httplib::Server &server, ServerContext &ctx)
{
    // The media routes get this service's store, so links signed for takes here are checked with
    // the same secret.
    auto renders = std::make_shared<RenderService>(ctx);
    MediaRoutes::registerRoutes(server, ctx, renders->media);

    BoundedPost::add(server, "/v1/renders/lookup",
                     [&ctx, renders](const httplib::Request &req, httplib::Response &res) {
                         lookup(ctx, *renders, req, res);
                     });
    BoundedPost::add(server, "/v1/renders",
                     [&ctx, renders](const httplib::Request &req, httplib::Response &res) {
                         create(ctx, *renders, req, res);
                     });
    server.Get(R"(/v1/renders/([^/]+))",
               [&ctx, renders](const httplib::Request &req, httplib::Response &res) {
                   const auto user = RequestAuth::requireUser(ctx, req, res);
                   if (!user)
                       return;
                   const QString id = QString::fromStdString(req.matches[1]);
                   // The lookup is given the caller's id as well as the take id; no match answers
                   // 404 with at most 100 characters of the id.
                   const std::optional<TakeRecord> take = renders->store.find(user->id, id);
                   if (!take) {
                       HttpReply::error(res, 404, u"no render "_qs + id.left(100));
                       return;
                   }
                   HttpReply::wrapped(res, 200, u"take"_qs, takeJson(ctx, *renders->media, *take));
               });
}
