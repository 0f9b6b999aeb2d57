/*
 * Parses a reply body into a JSON object and reads typed fields from it, throwing DecodingError
 * that names the key on the first misfit. Required readers go through present, which treats null
 * as missing; optional readers use absent and answer nullopt for either. Both integer readers
 * share integerOf, and fail builds every wrong-type message. The insertOptional writers leave
 * unset values out rather than writing null.
 */
#include "core/base/JsonFields.h"

#include <cmath>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>

#include "core/base/DecodingError.h"

namespace {

using JsonFields::fail;

QJsonValue present(const QJsonObject &object, QStringView key)
{
    // A null value counts as missing, so "id": null fails with the same "has no" message as an
    // absent key.
    const QJsonValue value = object.value(key);
    if (value.isUndefined() || value.isNull())
        throw DecodingError(u"The answer has no \""_qs + key.toString() + u"\"."_qs);
    return value;
}

bool absent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

qint64 integerOf(const QJsonValue &value, QStringView key)
{
    // JSON numbers reach Qt as doubles, so an integer is checked by its value rather than by its
    // JSON type.
    if (!value.isDouble())
        fail(key, u"an integer");
    const double number = value.toDouble();
    // Whole numbers only, and only where a 64-bit integer can hold them: 2^63 itself is out of
    // range, every whole double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    // Worked cases: 3.0 passes, 2.5 fails trunc, 1e19 fails the limit, and NaN or infinity fail
    // isfinite.
    if (!std::isfinite(number) || std::trunc(number) != number || number >= limit ||
        number < -limit)
        fail(key, u"an integer");
    // After the checks the cast is exact; it is also the fallback toInteger answers if it does not
    // give the integer itself.
    return value.toInteger(qint64(number));
}

} // namespace

namespace JsonFields {

// Declared noreturn, so the readers go on past a failed check without their own return or throw.
void fail(QStringView key, QStringView expected)
{
    throw DecodingError(u"The answer's \""_qs + key.toString() + u"\" is not "_qs +
                        expected.toString() + u'.');
}

QJsonObject object(const QByteArray &body)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        throw DecodingError(u"The answer is not valid JSON: "_qs + error.errorString() + u'.');
    // A valid top-level array or scalar is refused, since every reader here takes an object.
    if (!document.isObject())
        throw DecodingError(u"The answer is not a JSON object."_qs);
    return document.object();
}

QJsonObject requireObject(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isObject())
        fail(key, u"an object");
    return value.toObject();
}

QJsonArray requireArray(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isArray())
        fail(key, u"an array");
    return value.toArray();
}

QString requireString(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isString())
        fail(key, u"a string");
    return value.toString();
}

bool requireBool(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isBool())
        fail(key, u"a boolean");
    return value.toBool();
}

qint64 requireInteger(const QJsonObject &object, QStringView key)
{
    return integerOf(present(object, key), key);
}

double requireDouble(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = present(object, key);
    if (!value.isDouble())
        fail(key, u"a number");
    return value.toDouble();
}

QList<QString> requireStrings(const QJsonObject &object, QStringView key)
{
    const QJsonArray array = requireArray(object, key);
    QList<QString> strings;
    strings.reserve(array.size());
    // One non-string element fails the whole list as "an array of strings"; an empty array gives
    // an empty list.
    for (const QJsonValue &value : array) {
        if (!value.isString())
            fail(key, u"an array of strings");
        strings.append(value.toString());
    }
    return strings;
}

std::optional<QString> optionalString(const QJsonObject &object, QStringView key)
{
    // Only a missing or null key gives nullopt; a present value of the wrong type still throws.
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isString())
        fail(key, u"a string");
    return value.toString();
}

std::optional<bool> optionalBool(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isBool())
        fail(key, u"a boolean");
    return value.toBool();
}

std::optional<qint64> optionalInteger(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    // The same whole-number checks apply, so 2.5 throws instead of being truncated.
    return integerOf(value, key);
}

std::optional<double> optionalDouble(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isDouble())
        fail(key, u"a number");
    return value.toDouble();
}

std::optional<QJsonObject> optionalObject(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isObject())
        fail(key, u"an object");
    return value.toObject();
}

std::optional<QJsonArray> optionalArray(const QJsonObject &object, QStringView key)
{
    const QJsonValue value = object.value(key);
    if (absent(value))
        return std::nullopt;
    if (!value.isArray())
        fail(key, u"an array");
    return value.toArray();
}

std::optional<QList<QString>> optionalStrings(const QJsonObject &object, QStringView key)
{
    // Absence is tested first, so requireStrings' own missing-key check cannot fire on this path.
    if (absent(object.value(key)))
        return std::nullopt;
    return requireStrings(object, key);
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<QString> &value)
{
    // A set value is written even when it is an empty string, false or zero; only nullopt is left
    // out.
    if (value)
        object.insert(key, *value);
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<double> &value)
{
    if (value)
        object.insert(key, *value);
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<qint64> &value)
{
    if (value)
        object.insert(key, *value);
}

void insertOptional(QJsonObject &object, const QString &key, const std::optional<bool> &value)
{
    if (value)
        object.insert(key, *value);
}

QJsonObject elementObject(const QJsonArray &array, qsizetype index, QStringView key)
{
    const QJsonValue value = array.at(index);
    // The message names the array's key but not the index, so it tells which list held the bad
    // element, not which one.
    if (!value.isObject())
        fail(key, u"an array of objects");
    return value.toObject();
}

} // namespace JsonFields
