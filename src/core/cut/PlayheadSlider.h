#pragma once

// The cut's playhead on an integer slider: milliseconds while the cut's length fits an int that
// way, and coarser steps for a longer one (a shot list may claim any duration), so the range and
// every value stay within an int.
namespace PlayheadSlider {

// The slider's maximum for a cut of `total` seconds, which is at least 0.1 seconds.
int maximum(double total);
// The slider position of a playhead, clamped to the range.
int value(double seconds, double total);
// The playhead a slider position stands for.
double seconds(int value, double total);
// Slider steps per second for a cut of `total` seconds.
double stepsPerSecond(double total);

} // namespace PlayheadSlider
