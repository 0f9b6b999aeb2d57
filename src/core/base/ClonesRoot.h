#pragma once

#include <QString>

// The folder that holds every project's clone, one "<org>/<slug>" folder each: ~/Slatebox
// unless a profile moved it. Set once at start-up, before anything asks; safe from any thread.
namespace ClonesRoot {

// Absolute, without a trailing slash.
QString path();
// An empty path brings back ~/Slatebox.
void setPath(const QString &path);

} // namespace ClonesRoot
