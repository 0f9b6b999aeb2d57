// The stored appearance: only the exact raw values count; everything else is dark.
#include <QTest>

#include "core/app/AppearancePreference.h"
#include "core/platform/MemorySettingsStore.h"

// Needed so AppearancePreference can be a QTest data column.
Q_DECLARE_METATYPE(AppearancePreference)

class tst_AppearancePreference : public QObject {
    Q_OBJECT
private slots:
    void casesInPickerOrder();
    void stored_data();
    void stored();
};

void tst_AppearancePreference::casesInPickerOrder()
{
    QStringList raw;
    QStringList labels;
    // all() yields the cases in picker order, and each case has a raw stored value and a label.
    for (const AppearancePreference preference : AppearancePreferences::all()) {
        raw.append(AppearancePreferences::rawValue(preference));
        labels.append(AppearancePreferences::label(preference));
    }
    // Raw values are lower-case, while the labels are capitalised.
    QCOMPARE(raw, (QStringList{u"system"_qs, u"light"_qs, u"dark"_qs}));
    QCOMPARE(labels, (QStringList{u"System"_qs, u"Light"_qs, u"Dark"_qs}));
}

void tst_AppearancePreference::stored_data()
{
    QTest::addColumn<QVariant>("value"); // invalid: the key is missing
    QTest::addColumn<AppearancePreference>("expected");

    // Anything but an exact raw value, including a missing key, falls back to Dark.
    QTest::newRow("missing key") << QVariant() << AppearancePreference::Dark;
    QTest::newRow("system") << QVariant(u"system"_qs) << AppearancePreference::System;
    QTest::newRow("light") << QVariant(u"light"_qs) << AppearancePreference::Light;
    QTest::newRow("dark") << QVariant(u"dark"_qs) << AppearancePreference::Dark;
    // Matching is case-sensitive and untrimmed, so "Light" and " light" are not read as light.
    QTest::newRow("capitalised Light") << QVariant(u"Light"_qs) << AppearancePreference::Dark;
    // An empty string is present in the settings but is still not a known value.
    QTest::newRow("empty") << QVariant(QString()) << AppearancePreference::Dark;
    QTest::newRow("unknown") << QVariant(u"blue"_qs) << AppearancePreference::Dark;
    QTest::newRow("padded") << QVariant(u" light"_qs) << AppearancePreference::Dark;
}

void tst_AppearancePreference::stored()
{
    QFETCH(QVariant, value);
    QFETCH(AppearancePreference, expected);
    MemorySettingsStore settings;
    // Only valid values are written, so the missing-key row leaves the key absent.
    if (value.isValid())
        settings.setValue(QString::fromLatin1(AppearancePreferences::settingsKey), value);
    QCOMPARE(AppearancePreferences::stored(settings), expected);
}

QTEST_GUILESS_MAIN(tst_AppearancePreference)
#include "tst_AppearancePreference.moc"
