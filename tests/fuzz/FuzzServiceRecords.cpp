#include "fuzz/FuzzTargets.h"

#include <array>
#include <cmath>
#include <optional>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>

#include "core/base/DecodingError.h"
#include "core/base/JsonFields.h"
#include "core/base/Take.h"
#include "core/service/AccountUser.h"
#include "core/service/AgentModel.h"
#include "core/service/AgentTurnUsage.h"
#include "core/service/AppUpdate.h"
#include "core/service/CreatedProject.h"
#include "core/service/CutDryRun.h"
#include "core/service/DiffCommit.h"
#include "core/service/ErrorPayload.h"
#include "core/service/Namespace.h"
#include "core/service/Ship.h"
#include "fuzz/FuzzSupport.h"

using FuzzSupport::require;

namespace {

QByteArray compact(const QJsonObject &object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

// What the client writes of a record it read (a cache, a request) must read back as the same
// record, through text as it would be stored or sent.
template<typename Record, typename Decode>
void requireRoundTrip(const Record &record, Decode decode)
{
    std::optional<Record> again;
    try {
        again = decode(JsonFields::object(compact(record.toJson())));
    } catch (const DecodingError &) {
    }
    require(again && *again == record, "a decoded record encodes and decodes to itself");
}

// Decoders that answer nullopt instead of throwing, for the same shape of check.
template<typename Record>
Record decodedOrThrow(const QJsonValue &value)
{
    std::optional<Record> record = Record::fromJson(value);
    if (!record)
        JsonFields::fail(u"record", u"a record");
    return std::move(*record);
}

void take(const QJsonObject &body)
{
    requireRoundTrip(Take::fromJson(body), &Take::fromJson);
}

// The answer of a take lookup: the input hash and the takes made for it.
void takeLookup(const QJsonObject &body)
{
    JsonFields::requireString(body, u"inputHash");
    for (const Take &each : JsonFields::requireRecords<Take>(body, u"takes", &Take::fromJson))
        requireRoundTrip(each, &Take::fromJson);
}

void ship(const QJsonObject &body)
{
    requireRoundTrip(Ship::fromJson(JsonFields::requireObject(body, u"ship")), &Ship::fromJson);
}

void accountUser(const QJsonObject &body)
{
    const AccountUser user = AccountUser::fromJson(JsonFields::requireObject(body, u"user"));
    require(user.id == body.value(u"user").toObject().value(u"id").toString(),
            "the user is the one sent");
}

void agentModels(const QJsonObject &body)
{
    for (const QJsonValue &value : JsonFields::requireArray(body, u"models")) {
        const std::optional<AgentModel> model = AgentModel::fromJson(value);
        if (!model)
            continue;
        require(!model->context || std::abs(*model->context) <= (qint64(1) << 53),
                "a model's context is a whole number a JSON double holds exactly");
    }
}

void createdProjects(const QJsonObject &body)
{
    for (const CreatedProject &project :
         JsonFields::requireRecords<CreatedProject>(body, u"projects", &CreatedProject::fromJson))
        requireRoundTrip(project, &CreatedProject::fromJson);
}

void namespaces(const QJsonObject &body)
{
    for (const Namespace &each :
         JsonFields::requireRecords<Namespace>(body, u"orgs", &Namespace::fromJson))
        requireRoundTrip(each, &Namespace::fromJson);
}

void cutDryRun(const QJsonObject &body)
{
    const CutDryRun estimate = CutDryRun::fromJson(body);
    require(std::isfinite(estimate.estimatedCostUsd), "an estimate is a finite price");
    requireRoundTrip(estimate, &CutDryRun::fromJson);
}

// The update dialog opens the url in the browser, so it must be a web page.
void appUpdate(const QJsonObject &body)
{
    const AppUpdate update = AppUpdate::fromJson(body);
    require(update.url.isValid() && !update.url.isRelative(), "an update's url is absolute");
    const QString scheme = update.url.scheme();
    require(scheme == u"https" || scheme == u"http", "an update's url is a web address");
    require(!update.url.host().isEmpty(), "an update's url names a host");
}

void agentTurnUsage(const QJsonObject &body)
{
    requireRoundTrip(decodedOrThrow<AgentTurnUsage>(body), &decodedOrThrow<AgentTurnUsage>);
}

// Recent history is read leniently: every object decodes, and writing it back is lossless.
void diffCommit(const QJsonObject &body)
{
    const DiffCommit commit = DiffCommit::fromJson(body);
    require(DiffCommit::fromJson(commit.toJson()) == commit, "a commit encodes to itself");
}

using Decoder = void (*)(const QJsonObject &);

struct Pick {
    char letter; // the first byte of a seed that picks this record, so seeds read plainly
    Decoder decode;
};

const std::array picks{
    Pick{'T', take},           Pick{'L', takeLookup},  Pick{'S', ship},
    Pick{'U', accountUser},    Pick{'M', agentModels}, Pick{'P', createdProjects},
    Pick{'O', namespaces},     Pick{'D', cutDryRun},   Pick{'A', appUpdate},
    Pick{'K', agentTurnUsage}, Pick{'H', diffCommit},
};

// Its letter, or else any byte picks a record by its value.
Decoder decoderFor(uint8_t first)
{
    for (const Pick &pick : picks) {
        if (uint8_t(pick.letter) == first)
            return pick.decode;
    }
    return picks[first % picks.size()].decode;
}

// A refusal's body is read leniently: anything but an object with a string or no `error` is no
// payload, and a payload's text survives being sent again.
void errorPayload(const QByteArray &body)
{
    const std::optional<ErrorPayload> payload = ErrorPayload::fromJson(body);
    if (!payload || !payload->error)
        return;
    const QByteArray again = compact(QJsonObject{{QStringLiteral("error"), *payload->error}});
    require(ErrorPayload::fromJson(again) == payload, "an error payload encodes to itself");
}

} // namespace

namespace FuzzTargets {

int serviceRecords(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray body(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    errorPayload(body);
    // Only DecodingError may leave a decoder: anything else escapes and aborts the run.
    try {
        decoderFor(data[0])(JsonFields::object(body));
    } catch (const DecodingError &) {
    }
    return 0;
}

} // namespace FuzzTargets
