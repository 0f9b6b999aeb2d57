#pragma once

#include <source_location>

#include <QString>

class QWidget;

// Writes `<name>-light.png` and `<name>-dark.png` of `widget` into the build folder's
// "screenshots" folder, with the Fusion style and the application's light and dark palettes
// applied in turn; the palette in force before is put back. A grab that comes out empty or a file
// that cannot be written fails the running test at the caller's line, naming the file. Returns
// the paths written.
namespace Screenshots {

QString folder();
QStringList save(QWidget *widget, const QString &name,
                 std::source_location caller = std::source_location::current());

} // namespace Screenshots
