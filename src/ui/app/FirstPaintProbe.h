#pragma once

// For the start-up benchmark: with SLATEBOX_FIRST_PAINT_PROBE=1 in the environment, the first
// paint of any window prints "first-paint" on standard output and ends the application with
// status 0. Without it, nothing is installed.
namespace FirstPaintProbe {

void installIfRequested();

} // namespace FirstPaintProbe
