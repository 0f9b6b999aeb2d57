/*
 * Tests the render gate's texts: the headline built from the dirty shot count, the total shot
 * count and the proxy render cost, the list of dirty ids, the render button label, and the shipped
 * badge with and without an air date.
 */
#include <QTest>

#include "core/cut/GateTexts.h"

using namespace Qt::StringLiterals;

class tst_GateTexts : public QObject {
    Q_OBJECT

private slots:
    void headline_data()
    {
        QTest::addColumn<qint64>("dirty");
        QTest::addColumn<qint64>("nodes");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QString>("expected");
        QTest::newRow("dirty shots")
            << qint64(3) << qint64(12) << 1.5 << u"3 of 12 shots dirty · ~$1.50 in proxy renders"_s;
        // The cost is shown to two decimals, so 0.4049 becomes $0.40.
        QTest::newRow("rounded to cents") << qint64(1) << qint64(2) << 0.4049
                                          << u"1 of 2 shots dirty · ~$0.40 in proxy renders"_s;
        // With no dirty shots the headline switches to the all-pinned sentence, and the cost is
        // not shown.
        QTest::newRow("all pinned")
            << qint64(0) << qint64(12) << 0.0 << u"All 12 shots are pinned — nothing to render."_s;
    }
    void headline()
    {
        QFETCH(qint64, dirty);
        QFETCH(qint64, nodes);
        QFETCH(double, cost);
        QFETCH(QString, expected);
        QCOMPARE(GateTexts::headline(dirty, nodes, cost), expected);
    }

    void idsButtonAndBadge()
    {
        // Ids are joined by two spaces, a count of zero still says "shots", and without a date the
        // badge is just "Shipped".
        QCOMPARE(GateTexts::dirtyIds({u"sc01-sh01"_s, u"sc02-sh02"_s}), u"sc01-sh01  sc02-sh02"_s);
        QCOMPARE(GateTexts::renderButton(0), u"Render 0 shots"_s);
        QCOMPARE(GateTexts::shippedBadge(u"2025-03-14"_s), u"Shipped · airs 2025-03-14"_s);
        QCOMPARE(GateTexts::shippedBadge(std::nullopt), u"Shipped"_s);
    }
};

QTEST_GUILESS_MAIN(tst_GateTexts)
#include "tst_GateTexts.moc"
