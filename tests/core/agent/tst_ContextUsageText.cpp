/*
 * Checks the pure text and geometry helpers of ContextUsageText that drive a context-usage ring
 * and bar. Each test feeds a usage fraction, token counts or a slice list through one static
 * function and compares the result with a table of expected values. Each data function adds the
 * rows, and the matching slot reads them with QFETCH. No state is shared between tests.
 */
#include <cmath>
#include <limits>

#include <QTest>

#include "core/agent/ContextUsageText.h"

using Slices = QList<ContextSlice>;
using Widths = QList<double>;

class tst_ContextUsageText : public QObject {
    Q_OBJECT

private slots:
    void ringFraction_data();
    void ringFraction();
    void percentTexts_data();
    void percentTexts();
    void tokenSummary_data();
    void tokenSummary();
    void colour_data();
    void colour();
    void segmentWidths_data();
    void segmentWidths();
};

void tst_ContextUsageText::ringFraction_data()
{
    QTest::addColumn<double>("usage");
    QTest::addColumn<double>("expected");
    // These rows show the ring is clamped to the range 0.03 to 1. Zero, tiny, negative and NaN
    // usage all draw the minimum dot, and anything past 1.0 draws a full ring.
    QTest::newRow("empty context still shows a dot") << 0.0 << 0.03;
    QTest::newRow("below the dot") << 0.01 << 0.03;
    QTest::newRow("in range") << 0.42 << 0.42;
    QTest::newRow("full") << 1.0 << 1.0;
    QTest::newRow("over full") << 1.7 << 1.0;
    QTest::newRow("negative") << -0.5 << 0.03;
    QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << 0.03;
}

void tst_ContextUsageText::ringFraction()
{
    QFETCH(double, usage);
    QFETCH(double, expected);
    // QCOMPARE on doubles compares fuzzily, so a clamp result computed slightly differently still
    // matches.
    QCOMPARE(ContextUsageText::ringFraction(usage), expected);
}

void tst_ContextUsageText::percentTexts_data()
{
    QTest::addColumn<double>("usage");
    QTest::addColumn<QString>("help");
    QTest::addColumn<QString>("full");
    QTest::newRow("nothing used") << 0.0 << u"Context used: 0%"_qs << u"0% Full"_qs;
    // The percentage is truncated, not rounded: 0.429 gives 42.9, which is shown as 42, and 0.0099
    // stays at 0 rather than rounding up to 1.
    QTest::newRow("rounded down") << 0.429 << u"Context used: 42%"_qs << u"42% Full"_qs;
    QTest::newRow("just below one percent") << 0.0099 << u"Context used: 0%"_qs << u"0% Full"_qs;
    // 4350/15000 is exactly 0.29 in decimal, but the nearest double lies just below it. A plain
    // floor of usage*100 would therefore show 28, and the expected 29 requires the truncation to
    // tolerate that error.
    QTest::newRow("binary fraction below its decimal")
        << 4350.0 / 15000 << u"Context used: 29%"_qs << u"29% Full"_qs;
    QTest::newRow("full") << 1.0 << u"Context used: 100%"_qs << u"100% Full"_qs;
    // Values past full are capped, so 1.4 reads 100 rather than 140.
    QTest::newRow("over full stops at 100") << 1.4 << u"Context used: 100%"_qs << u"100% Full"_qs;
}

void tst_ContextUsageText::percentTexts()
{
    QFETCH(double, usage);
    QFETCH(QString, help);
    QFETCH(QString, full);
    QCOMPARE(ContextUsageText::ringHelp(usage), help);
    QCOMPARE(ContextUsageText::percentFull(usage), full);
}

void tst_ContextUsageText::tokenSummary_data()
{
    QTest::addColumn<qint64>("used");
    QTest::addColumn<std::optional<qint64>>("window");
    QTest::addColumn<QString>("expected");
    QTest::newRow("estimate without a window")
        << qint64(812) << std::optional<qint64>() << u"~812 tokens"_qs;
    // Counts are abbreviated with at most one decimal and no trailing ".0": 12345 becomes 12.3K,
    // 200000 becomes 200K and 1000000 becomes 1M. Without a window, only the estimate is shown.
    QTest::newRow("with a window")
        << qint64(12345) << std::optional<qint64>(200000) << u"~12.3K / 200K tokens"_qs;
    QTest::newRow("millions") << qint64(1000000) << std::optional<qint64>(2000000)
                              << u"~1M / 2M tokens"_qs;
    QTest::newRow("zero used") << qint64(0) << std::optional<qint64>() << u"~0 tokens"_qs;
}

void tst_ContextUsageText::tokenSummary()
{
    QFETCH(qint64, used);
    QFETCH(std::optional<qint64>, window);
    QFETCH(QString, expected);
    QCOMPARE(ContextUsageText::tokenSummary(used, window), expected);
}

void tst_ContextUsageText::colour_data()
{
    QTest::addColumn<Slices>("slices");
    QTest::addColumn<QList<SliceColour>>("expected");
    // Colour follows the slice's position, not its label, except that "System prompt" is grey.
    // Here it takes index 0, yet the next slice still gets Pink, the second colour, not Purple.
    QTest::newRow("service breakdown")
        << Slices{{u"System prompt"_qs, 1},
                  {u"Tool definitions"_qs, 1},
                  {u"Rules"_qs, 1},
                  {u"Project layout"_qs, 1},
                  {u"Conversation"_qs, 1}}
        << QList{SliceColour::SystemGrey, SliceColour::Pink, SliceColour::Orange, SliceColour::Teal,
                 SliceColour::Blue};
    QTest::newRow("estimate") << Slices{{u"Project context"_qs, 1},
                                        {u"Rules"_qs, 1},
                                        {u"Conversation"_qs, 1}}
                              << QList{SliceColour::Purple, SliceColour::Pink, SliceColour::Orange};
    // Seven slices trace the cycle of five colours. Index 5 wraps to Purple (5 mod 5 = 0), and
    // index 6 is grey because of its label, whatever its position.
    QTest::newRow("past five the colours start again")
        << Slices{{u"a"_qs, 1},
                  {u"b"_qs, 1},
                  {u"c"_qs, 1},
                  {u"d"_qs, 1},
                  {u"e"_qs, 1},
                  {u"f"_qs, 1},
                  {u"System prompt"_qs, 1}}
        << QList{SliceColour::Purple,    SliceColour::Pink, SliceColour::Orange,
                 SliceColour::Teal,      SliceColour::Blue, SliceColour::Purple,
                 SliceColour::SystemGrey};
}

void tst_ContextUsageText::colour()
{
    QFETCH(Slices, slices);
    QFETCH(QList<SliceColour>, expected);
    QList<SliceColour> colours;
    // colour takes the whole list and an index, so each slice is queried separately and the
    // results are gathered for one comparison.
    for (qsizetype i = 0; i < slices.size(); ++i)
        colours.append(ContextUsageText::colour(slices, i));
    QCOMPARE(colours, expected);
}

void tst_ContextUsageText::segmentWidths_data()
{
    QTest::addColumn<Slices>("slices");
    QTest::addColumn<double>("usage");
    QTest::addColumn<Widths>("expected");
    const Slices three{{u"Project context"_qs, 300}, {u"Rules"_qs, 100}, {u"Conversation"_qs, 0}};
    // With a 200-wide bar and usage 0.5, the used share is 100, split by tokens out of 400. The
    // 300-token slice gives 75, the 100-token slice gives 25, and the zero-token slice keeps a
    // zero width rather than being dropped.
    QTest::newRow("used share split by tokens") << three << 0.5 << Widths{75, 25, 0};
    QTest::newRow("full bar") << three << 1.0 << Widths{150, 50, 0};
    QTest::newRow("over full is clipped to the bar") << three << 3.0 << Widths{150, 50, 0};
    // When the slices hold no tokens at all, there is nothing to divide by, and the result is
    // empty rather than a list of zeros.
    QTest::newRow("no tokens, no segments") << Slices{{u"Conversation"_qs, 0}} << 0.5 << Widths{};
    QTest::newRow("no slices") << Slices{} << 0.5 << Widths{};
}

void tst_ContextUsageText::segmentWidths()
{
    QFETCH(Slices, slices);
    QFETCH(double, usage);
    QFETCH(Widths, expected);
    // Every row uses a bar 200 units wide, which the expected widths above assume.
    QCOMPARE(ContextUsageText::segmentWidths(slices, usage, 200), expected);
}

QTEST_GUILESS_MAIN(tst_ContextUsageText)
#include "tst_ContextUsageText.moc"
