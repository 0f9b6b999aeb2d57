#pragma once

#include <optional>

#include <QString>

// The label of a project row's open button in the welcome window.
namespace ProjectOpenLabel {

// "Opening…" while this project is the one being opened, else "Open" when its clone is present,
// else "Clone".
QString label(const QString &slug, const std::optional<QString> &openingSlug, bool isCloned);

} // namespace ProjectOpenLabel
