/*
 * Writes UUIDs as bare upper-case text and accepts only that exact 36-character shape before
 * passing it to QUuid::fromString. require and optional add the JSON lookup and report bad values
 * through JsonFields::fail.
 */
#include "core/agent/UuidText.h"

#include <QJsonObject>

#include "core/base/JsonFields.h"

namespace {

constexpr qsizetype uuidLength = 36;

// Indices 8, 13, 18 and 23 are where the 8-4-4-4-12 groups meet: hex at 0–7, a hyphen at 8, hex at
// 9–12, a hyphen at 13, and so on.
bool isHyphenPosition(qsizetype index)
{
    return index == 8 || index == 13 || index == 18 || index == 23;
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F');
}

} // namespace

QString UuidText::toString(const QUuid &id)
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> UuidText::fromString(QStringView text)
{
    if (text.size() != uuidLength)
        return std::nullopt;
    for (qsizetype i = 0; i < uuidLength; ++i) {
        const bool ok = isHyphenPosition(i) ? text[i] == u'-' : isHexDigit(text[i]);
        if (!ok)
            return std::nullopt;
    }
    return QUuid::fromString(text);
}

QUuid UuidText::require(const QJsonObject &object, QStringView key)
{
    const std::optional<QUuid> id = fromString(JsonFields::requireString(object, key));
    if (!id)
        JsonFields::fail(key, u"a UUID");
    return *id;
}

std::optional<QUuid> UuidText::optional(const QJsonObject &object, QStringView key)
{
    const std::optional<QString> text = JsonFields::optionalString(object, key);
    if (!text)
        return std::nullopt;
    // A key that is present but not a valid UUID fails; it is not read as absent.
    const std::optional<QUuid> id = fromString(*text);
    if (!id)
        JsonFields::fail(key, u"a UUID");
    return id;
}
