/*
 * Checks that a stored agent pane width reads back as a whole number clamped between 280 and 520,
 * or as 336 whenever nothing usable is stored. Fractions round to the nearest value, so 401.6
 * gives 402. Numeric text such as "450" is converted. Non-numbers and NaN give the default rather
 * than a bound.
 */
#include <limits>

#include <QTest>

#include "core/app/AgentPaneWidth.h"
#include "core/platform/MemorySettingsStore.h"

class tst_AgentPaneWidth : public QObject {
    Q_OBJECT

private slots:
    void stored_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<int>("expected");

        QTest::newRow("nothing stored") << QVariant() << 336;
        QTest::newRow("below the minimum") << QVariant(100.0) << 280;
        QTest::newRow("above the maximum") << QVariant(900.0) << 520;
        QTest::newRow("the minimum itself") << QVariant(280) << 280;
        QTest::newRow("the maximum itself") << QVariant(520) << 520;
        QTest::newRow("within, fractional") << QVariant(401.6) << 402;
        QTest::newRow("negative") << QVariant(-40) << 280;
        QTest::newRow("text of a number") << QVariant(u"450"_qs) << 450;
        QTest::newRow("not a number") << QVariant(u"wide"_qs) << 336;
        QTest::newRow("NaN") << QVariant(std::numeric_limits<double>::quiet_NaN()) << 336;
    }

    void stored()
    {
        QFETCH(QVariant, value);
        QFETCH(int, expected);
        MemorySettingsStore settings;
        // An invalid variant stands for a missing key, so nothing is written.
        if (value.isValid())
            settings.setValue(QString::fromLatin1(AgentPaneWidth::settingsKey), value);
        QCOMPARE(AgentPaneWidth::stored(settings), expected);
    }

    void storeReadsBack()
    {
        MemorySettingsStore settings;
        AgentPaneWidth::store(settings, 444);
        // The raw key name agentPaneWidth is checked directly, not through settingsKey.
        QCOMPARE(settings.value(u"agentPaneWidth"_qs).toInt(), 444);
        QCOMPARE(AgentPaneWidth::stored(settings), 444);
    }
};

QTEST_GUILESS_MAIN(tst_AgentPaneWidth)
#include "tst_AgentPaneWidth.moc"
