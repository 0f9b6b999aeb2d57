/*
 * Builds an account user from a JSON object in which id and slug are required and email and
 * displayName may be missing.
 */
#include "core/service/AccountUser.h"

#include <QJsonObject>

#include "core/base/JsonFields.h"

AccountUser AccountUser::fromJson(const QJsonObject &object)
{
    return AccountUser{JsonFields::requireString(object, u"id"),
                       JsonFields::requireString(object, u"slug"),
                       JsonFields::optionalString(object, u"email"),
                       JsonFields::optionalString(object, u"displayName")};
}
