/*
 * Decodes and encodes a newly created project as six string fields. fromJson requires every one,
 * and toJson writes the same six keys, so its output decodes back to an equal value.
 */
#include "core/service/CreatedProject.h"

#include <QJsonObject>

#include "core/base/JsonFields.h"

CreatedProject CreatedProject::fromJson(const QJsonObject &object)
{
    using JsonFields::requireString;
    return {requireString(object, u"id"),    requireString(object, u"org"),
            requireString(object, u"slug"),  requireString(object, u"type"),
            requireString(object, u"title"), requireString(object, u"cloneUrl")};
}

QJsonObject CreatedProject::toJson() const
{
    return {{u"id"_qs, id},     {u"org"_qs, org},     {u"slug"_qs, slug},
            {u"type"_qs, type}, {u"title"_qs, title}, {u"cloneUrl"_qs, cloneUrl}};
}
