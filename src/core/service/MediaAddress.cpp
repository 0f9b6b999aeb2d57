/*
 * Accepts only "sha256:" followed by exactly 64 hexadecimal digits, and returns the 32 raw bytes
 * those digits spell.
 */
#include "core/service/MediaAddress.h"

#include <algorithm>

namespace MediaAddress {

namespace {

const QString prefix = QStringLiteral("sha256:");
constexpr qsizetype hexDigits = 64;

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

} // namespace

std::optional<QByteArray> sha256Digest(const QString &address)
{
    // The length check runs before the digit scan; "sha256:" with 63 digits fails here.
    if (!address.startsWith(prefix) || address.size() != prefix.size() + hexDigits)
        return std::nullopt;
    const QStringView digits = QStringView(address).mid(prefix.size());
    // Digits of either case pass, so fromHex never meets a character it would skip.
    if (!std::all_of(digits.begin(), digits.end(), isHexDigit))
        return std::nullopt;
    return QByteArray::fromHex(digits.toLatin1());
}

} // namespace MediaAddress
