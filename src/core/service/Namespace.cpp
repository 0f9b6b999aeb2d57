/*
 * Reads and writes a Namespace as a JSON object with "slug", "personal" and an optional "name",
 * and hashes it over those same fields.
 */
#include "core/service/Namespace.h"

#include <QHash>
#include <QJsonObject>

#include "core/base/JsonFields.h"

Namespace Namespace::fromJson(const QJsonObject &object)
{
    return {JsonFields::requireString(object, u"slug"),
            JsonFields::requireBool(object, u"personal"),
            JsonFields::optionalString(object, u"name")};
}

QJsonObject Namespace::toJson() const
{
    QJsonObject object{{u"slug"_qs, slug}, {u"personal"_qs, personal}};
    JsonFields::insertOptional(object, u"name"_qs, name);
    return object;
}

size_t qHash(const Namespace &value, size_t seed)
{
    // The presence flag is hashed as well, so a missing name and an empty one hash differently.
    return qHashMulti(seed, value.slug, value.personal, value.name.has_value(),
                      value.name.value_or(QString()));
}
