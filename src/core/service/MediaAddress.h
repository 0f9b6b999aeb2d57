#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

// What a content address promises about the bytes it names. The service names a video by the
// SHA-256 of its bytes ("sha256:" and 64 hexadecimal digits), so a download can be checked
// against its address before anything is cached under it.
namespace MediaAddress {

// The SHA-256 digest `address` names, as 32 raw bytes; absent for an address of any other form,
// whose download cannot be checked.
std::optional<QByteArray> sha256Digest(const QString &address);

} // namespace MediaAddress
