/*
 * Checks that the line-number gutter widens with the digit count of the number of lines. The rows
 * stop at each boundary between digit counts to pin down where the width steps up.
 */
#include <QTest>

#include "core/editor/GutterMetrics.h"

class tst_GutterMetrics : public QObject {
    Q_OBJECT

private slots:
    // Widths fit 36 + 8 × (digits − 2) with at least two digits counted: 0, 1 and 99 lines give
    // 36, 999 gives 44 and 10000 (five digits) gives 36 + 24 = 60.
    void widthGrowsWithTheDigitsOfTheLineCount_data()
    {
        QTest::addColumn<qsizetype>("lines");
        QTest::addColumn<int>("width");
        QTest::newRow("no lines counts as one") << qsizetype(0) << 36;
        QTest::newRow("one line") << qsizetype(1) << 36;
        QTest::newRow("99 lines") << qsizetype(99) << 36;
        QTest::newRow("100 lines") << qsizetype(100) << 44;
        QTest::newRow("999 lines") << qsizetype(999) << 44;
        QTest::newRow("1000 lines") << qsizetype(1000) << 52;
        QTest::newRow("9999 lines") << qsizetype(9999) << 52;
        QTest::newRow("10000 lines") << qsizetype(10000) << 60;
    }
    void widthGrowsWithTheDigitsOfTheLineCount()
    {
        QFETCH(qsizetype, lines);
        QFETCH(int, width);
        QCOMPARE(GutterMetrics::width(lines), width);
    }
};

QTEST_GUILESS_MAIN(tst_GutterMetrics)
#include "tst_GutterMetrics.moc"
