#pragma once

#include <QString>

namespace ProjectSlug {

// The slug a title gives: lowercased, letters and digits of any script kept, every run of other
// characters one "-", none leading or trailing ("My Show!" → "my-show", "Café Noir" →
// "café-noir", "---" → "").
QString slugify(const QString &text);

} // namespace ProjectSlug
