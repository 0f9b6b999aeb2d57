/*
 * Checks how PlayheadSlider maps a cut's length in seconds to an integer slider range. Each row
 * gives a total and the expected maximum. The test checks both ends, clamping below zero and past
 * the end, and that a middle value maps back to within one step of its seconds.
 */
#include <cmath>
#include <limits>

#include <QTest>

#include "core/cut/PlayheadSlider.h"

class tst_PlayheadSlider : public QObject {
    Q_OBJECT

private slots:
    void range_data();
    void range();
};

void tst_PlayheadSlider::range_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<int>("maximum");
    constexpr int largest = std::numeric_limits<int>::max();
    QTest::newRow("seven seconds in milliseconds") << 7.0 << 7000;
    // Zero, negative, NaN and infinite totals all fall back to 100, and only the start-end checks
    // run for them.
    QTest::newRow("empty cut") << 0.0 << 100;
    QTest::newRow("negative") << -5.0 << 100;
    QTest::newRow("not a number") << std::nan("") << 100;
    QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 100;
    // 2147483 s is 2147483000 ms, just under the int maximum of 2147483647, so millisecond steps
    // still fit.
    QTest::newRow("last length in milliseconds") << 2147483.0 << 2147483000;
    // Past ~24.8 days of shots milliseconds overflow an int.
    QTest::newRow("a month of shots") << 2678400.0 << largest;
    QTest::newRow("a shot list claiming ages") << 9.2e18 << largest;
}

// The range and every value fit an int, the ends meet, and a value maps back to its playhead
// within one step.
void tst_PlayheadSlider::range()
{
    QFETCH(double, total);
    QFETCH(int, maximum);
    QCOMPARE(PlayheadSlider::maximum(total), maximum);
    QCOMPARE(PlayheadSlider::value(0, total), 0);
    QCOMPARE(PlayheadSlider::value(-1, total), 0);
    if (!std::isfinite(total) || total <= 0)
        return;
    QCOMPARE(PlayheadSlider::value(total, total), maximum);
    QCOMPARE(PlayheadSlider::value(total * 2, total), maximum);
    const double middle = total / 2;
    const int step = PlayheadSlider::value(middle, total);
    QVERIFY(step > 0 && step < maximum);
    QVERIFY(std::abs(PlayheadSlider::seconds(step, total) - middle) <=
            1 / PlayheadSlider::stepsPerSecond(total));
}

QTEST_GUILESS_MAIN(tst_PlayheadSlider)
#include "tst_PlayheadSlider.moc"
