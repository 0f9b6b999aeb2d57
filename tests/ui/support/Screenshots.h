#pragma once

#include <QString>

class QWidget;

// Writes `<name>-light.png` and `<name>-dark.png` of `widget` into the build folder's
// "screenshots" folder, with the Fusion style and the application's light and dark palettes
// applied in turn; the palette in force before is put back. Returns the two paths.
namespace Screenshots {

QString folder();
QStringList save(QWidget *widget, const QString &name);

} // namespace Screenshots
