#include "core/app/DesktopNotificationSetting.h"

#include <QString>
#include <QVariant>

#include "core/platform/SettingsStore.h"

using namespace Qt::StringLiterals;

namespace DesktopNotificationSetting {

bool enabled(const SettingsStore &settings)
{
    // QSettings hands a stored truth value back as the text "false" or "true".
    return settings.value(QString::fromLatin1(settingsKey)).toString() != u"false"_s;
}

void setEnabled(SettingsStore &settings, bool enabled)
{
    settings.setValue(QString::fromLatin1(settingsKey), enabled);
}

} // namespace DesktopNotificationSetting
