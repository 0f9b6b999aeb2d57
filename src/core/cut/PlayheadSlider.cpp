/*
 * Maps playhead seconds to integer slider steps: 1000 per second, or fewer when the cut is so long
 * that its milliseconds would overflow an int.
 */
#include "core/cut/PlayheadSlider.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double Milliseconds = 1000.0;
constexpr double ShortestCut = 0.1;
constexpr double Largest = double(std::numeric_limits<int>::max());

// A length that is no number, or shorter than the shortest cut, counts as the shortest.
double lengthOf(double total)
{
    return std::isfinite(total) ? std::max(total, ShortestCut) : ShortestCut;
}

} // namespace

namespace PlayheadSlider {

double stepsPerSecond(double total)
{
    // A 10-second cut gets 1000 steps a second and a maximum of 10000; a 3,000,000-second cut gets
    // about 715.8 steps a second, which puts its maximum at the int limit.
    return std::min(Milliseconds, Largest / lengthOf(total));
}

int maximum(double total)
{
    return int(std::min(Largest, std::round(lengthOf(total) * stepsPerSecond(total))));
}

int value(double seconds, double total)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double steps = std::round(seconds * stepsPerSecond(total));
    return int(std::min(steps, double(maximum(total))));
}

double seconds(int value, double total)
{
    return double(std::max(value, 0)) / stepsPerSecond(total);
}

} // namespace PlayheadSlider
