/*
 * Reads and writes the agent pane's width setting, clamping whatever is read back.
 */
#include "core/app/AgentPaneWidth.h"

#include <algorithm>
#include <cmath>

#include <QString>
#include <QVariant>

#include "core/platform/SettingsStore.h"

namespace AgentPaneWidth {

int clamped(double width)
{
    if (std::isnan(width))
        return defaultWidth;
    // Example: 600 gives 520, 100 gives 280 and 300.6 rounds to 301. NaN, which clamp cannot
    // order, takes the default.
    return int(std::lround(std::clamp(width, double(minimum), double(maximum))));
}

int stored(const SettingsStore &settings)
{
    bool isNumber = false;
    const double width = settings.value(QString::fromLatin1(settingsKey)).toDouble(&isNumber);
    return isNumber ? clamped(width) : defaultWidth;
}

void store(SettingsStore &settings, int width)
{
    settings.setValue(QString::fromLatin1(settingsKey), width);
}

} // namespace AgentPaneWidth
