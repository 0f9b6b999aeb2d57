// The REST endpoints of SlateboxAPI: organisations, projects, models, renders, prices, ships.

#include "core/service/SlateboxAPI.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"

QCoro::Task<QList<Namespace>> SlateboxAPI::listOrgs() const
{
    // A copy is taken before the first suspension, so a temporary SlateboxAPI may be awaited
    // later; the other endpoints do the same.
    const SlateboxAPI api = *this;
    const APIResponse response = co_await api.get(u"v1/orgs"_qs);
    // The status is checked before decoding, so a failing status gives an APIError and not a
    // decoding failure.
    api.check(response, {200});
    // Each entry of the "orgs" member is read through Namespace::fromJson.
    co_return JsonFields::requireRecords<Namespace>(JsonFields::object(response.body), u"orgs"_qs,
                                                    &Namespace::fromJson);
}

QCoro::Task<QList<CreatedProject>> SlateboxAPI::listProjects() const
{
    const SlateboxAPI api = *this;
    const APIResponse response = co_await api.get(u"v1/projects"_qs);
    api.check(response, {200});
    co_return JsonFields::requireRecords<CreatedProject>(JsonFields::object(response.body),
                                                         u"projects"_qs, &CreatedProject::fromJson);
}

QCoro::Task<CreatedProject> SlateboxAPI::createProject(QString org, QString slug, QString title,
                                                       ProjectType type) const
{
    const SlateboxAPI api = *this;
    // The project type is sent as its raw value; all four fields go as a flat object of strings.
    const QMap<QString, QString> body{{u"org"_qs, org},
                                      {u"slug"_qs, slug},
                                      {u"title"_qs, title},
                                      {u"type"_qs, ProjectTypes::rawValue(type)}};
    const APIResponse response = co_await api.post(u"v1/projects"_qs, body);
    api.check(response, {200, 201});
    co_return CreatedProject::fromJson(JsonFields::object(response.body));
}

QCoro::Task<void> SlateboxAPI::deleteProject(QString org, QString slug) const
{
    const SlateboxAPI api = *this;
    // Org and slug are joined as they are; `url` encodes "?", "#" and "%" in them, but a "/" adds
    // a path segment.
    const APIResponse response =
        co_await api.deleteResource(u"v1/projects/"_qs + org + u'/' + slug);
    // Nothing is read from the body: status 200 alone means success.
    api.check(response, {200});
}

QCoro::Task<QList<AgentModel>> SlateboxAPI::agentModels() const
{
    const SlateboxAPI api = *this;
    const APIResponse response = co_await api.get(u"v1/agent/models"_qs);
    api.check(response, {200});
    const QJsonArray array =
        JsonFields::requireArray(JsonFields::object(response.body), u"models"_qs);
    QList<AgentModel> models;
    // One entry that is not a model fails the whole list rather than being skipped.
    for (const QJsonValue &value : array) {
        std::optional<AgentModel> model = AgentModel::fromJson(value);
        if (!model)
            throw DecodingError(u"The answer's \"models\" holds an entry that is not a model."_qs);
        models.append(std::move(*model));
    }
    co_return models;
}

QCoro::Task<TakeLookup> SlateboxAPI::lookupTakes(QString shots, QString shotId) const
{
    // Wraps the raw shot list in a TakeLookupBody and goes through the other overload.
    return lookupTakes(TakeLookupBody(shots), std::move(shotId));
}

QCoro::Task<TakeLookup> SlateboxAPI::lookupTakes(TakeLookupBody body, QString shotId) const
{
    const SlateboxAPI api = *this;
    // `forShot` gives the JSON bytes for this shot, posted unchanged through postJson.
    const APIResponse response =
        co_await api.postJson(u"v1/renders/lookup"_qs, body.forShot(shotId));
    api.check(response, {200});
    const QJsonObject root = JsonFields::object(response.body);
    TakeLookup lookup;
    lookup.inputHash = JsonFields::requireString(root, u"inputHash"_qs);
    const QList<Take> takes = JsonFields::requireRecords<Take>(root, u"takes"_qs, &Take::fromJson);
    // The takes' media is resolved before the lookup is returned; count and order stay as the
    // service sent them.
    lookup.takes = co_await api.resolvingMedia(takes);
    co_return lookup;
}

QCoro::Task<Take> SlateboxAPI::createRender(RenderBody body) const
{
    const SlateboxAPI api = *this;
    const APIResponse response = co_await api.post(u"v1/renders"_qs, body.toJson());
    api.check(response, {202});
    const Take take =
        Take::fromJson(JsonFields::requireObject(JsonFields::object(response.body), u"take"_qs));
    // Wrapped in a one-element list because resolvingMedia works on lists; it keeps the count, so
    // `first()` is that same take.
    QList<Take> single;
    single.append(take);
    const QList<Take> resolved = co_await api.resolvingMedia(single);
    co_return resolved.first();
}

QCoro::Task<Take> SlateboxAPI::render(QString id) const
{
    const SlateboxAPI api = *this;
    // The id is appended as it is, so a "/" in it adds a path segment.
    const APIResponse response = co_await api.get(u"v1/renders/"_qs + id);
    api.check(response, {200});
    const Take take =
        Take::fromJson(JsonFields::requireObject(JsonFields::object(response.body), u"take"_qs));
    QList<Take> single;
    single.append(take);
    const QList<Take> resolved = co_await api.resolvingMedia(single);
    co_return resolved.first();
}

QCoro::Task<CutDryRun> SlateboxAPI::cutDryRun(QString shots, std::optional<QString> lock) const
{
    const SlateboxAPI api = *this;
    // "lock" is inserted only when given, so an absent lock is left out of the body rather than
    // sent empty.
    QMap<QString, QString> body{{u"shots"_qs, shots}};
    if (lock)
        body.insert(u"lock"_qs, *lock);
    const APIResponse response = co_await api.post(u"v1/cutgraph/dry-run"_qs, body);
    api.check(response, {200});
    co_return CutDryRun::fromJson(JsonFields::object(response.body));
}

QCoro::Task<Ship> SlateboxAPI::createShip(ShipBody body) const
{
    const SlateboxAPI api = *this;
    // The ship body goes out through `toFields`.
    const APIResponse response = co_await api.post(u"v1/ships"_qs, body.toFields());
    api.check(response, {201});
    co_return Ship::fromJson(
        JsonFields::requireObject(JsonFields::object(response.body), u"ship"_qs));
}

QCoro::Task<std::optional<AppUpdate>> SlateboxAPI::appUpdate(QString platform,
                                                             QString version) const
{
    const SlateboxAPI api = *this;
    QUrlQuery query;
    query.addQueryItem(u"platform"_qs, platform);
    query.addQueryItem(u"version"_qs, version);
    // Sent as the query "platform=…&version=…" below "v1/app/update".
    const APIResponse response = co_await api.get(u"v1/app/update"_qs, query);
    api.check(response, {200, 204});
    // 204 means the client is up to date, and no body is decoded.
    if (response.statusCode == 204)
        co_return std::nullopt;
    co_return AppUpdate::fromJson(JsonFields::object(response.body));
}
