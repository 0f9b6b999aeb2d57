/*
 * Checks that the small usage ring draws its arc clockwise from twelve o'clock, in proportion to
 * usage. It renders the ring with grab() in the light palette and samples four pixels on the
 * circle; a dark pixel means the arc covers that point.
 */
#include <QImage>
#include <QTest>

#include "ui/agent/ContextUsageRing.h"
#include "ui/widgets/AppPalette.h"

namespace {

// Points on the ring's circle (centre 11,11, radius 6.5) at twelve, three, six and nine o'clock.
const QList<QPoint> clockPoints{{11, 4}, {17, 11}, {11, 17}, {4, 11}};

// Where the arc is drawn: the secondary grey is far darker than the faint outline under it.
QList<bool> arcAtClockPoints(const QImage &image)
{
    QList<bool> covered;
    for (const QPoint &point : clockPoints)
        covered.append(qGray(image.pixel(point)) < 0xb8);
    return covered;
}

} // namespace

class tst_ContextUsageRing : public QObject {
    Q_OBJECT

private slots:
    void arcRunsClockwiseFromTheTop_data();
    void arcRunsClockwiseFromTheTop();
};

void tst_ContextUsageRing::arcRunsClockwiseFromTheTop_data()
{
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("arcFraction");
    QTest::addColumn<QList<bool>>("top_right_bottom_left");
    // Zero usage still draws a 0.03 arc, enough to darken the top point only.
    QTest::newRow("empty context still shows a dot at the top")
        << 0.0 << 0.03 << QList{true, false, false, false};
    // 0.4 passes three o'clock (0.25) but not six o'clock (0.5).
    QTest::newRow("four tenths") << 0.4 << 0.4 << QList{true, true, false, false};
    // 0.6 passes six o'clock (0.5) but not nine o'clock (0.75).
    QTest::newRow("six tenths") << 0.6 << 0.6 << QList{true, true, true, false};
    QTest::newRow("full") << 1.0 << 1.0 << QList{true, true, true, true};
}

void tst_ContextUsageRing::arcRunsClockwiseFromTheTop()
{
    QFETCH(double, usage);
    QFETCH(double, arcFraction);
    QFETCH(QList<bool>, top_right_bottom_left);
    ContextUsageRing ring;
    ring.setPalette(AppPalette::light());
    ring.setUsage(usage);
    QCOMPARE(ring.arcFraction(), arcFraction);
    // The fixed 22 by 22 size is what the hard-coded clock points assume.
    QCOMPARE(ring.size(), QSize(22, 22));
    QCOMPARE(arcAtClockPoints(ring.grab().toImage()), top_right_bottom_left);
}

QTEST_MAIN(tst_ContextUsageRing)
#include "tst_ContextUsageRing.moc"
