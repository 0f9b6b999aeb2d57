/*
 * Maps the appearance enum to its stored text and its label, and reads the stored choice back,
 * falling back to Dark.
 */
#include "core/app/AppearancePreference.h"

#include "core/platform/SettingsStore.h"

namespace AppearancePreferences {

QList<AppearancePreference> all()
{
    return {AppearancePreference::System, AppearancePreference::Light, AppearancePreference::Dark};
}

QString rawValue(AppearancePreference preference)
{
    switch (preference) {
    case AppearancePreference::System:
        return u"system"_qs;
    case AppearancePreference::Light:
        return u"light"_qs;
    case AppearancePreference::Dark:
        return u"dark"_qs;
    }
    // Reached only for a value outside the three enumerators; such a value also maps to "dark".
    return u"dark"_qs;
}

QString label(AppearancePreference preference)
{
    // The raw value with its first letter capitalised: "System", "Light", "Dark".
    const QString raw = rawValue(preference);
    // first(1) needs a non-empty raw value, which every case of rawValue provides.
    return raw.first(1).toUpper() + raw.sliced(1);
}

AppearancePreference stored(const SettingsStore &settings)
{
    const QString text = settings.value(QString::fromLatin1(settingsKey)).toString();
    for (const AppearancePreference preference : all()) {
        if (rawValue(preference) == text)
            return preference;
    }
    return AppearancePreference::Dark;
}

} // namespace AppearancePreferences
