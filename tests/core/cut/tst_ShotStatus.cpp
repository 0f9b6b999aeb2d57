/*
 * Checks how ShotStatus picks the take a shot card shows and which status the card gets, from the
 * shot's takes and a map of pins from input hash to output. The take helper builds one shot's take
 * from an id, a status string, an optional output and an input hash. The rows vary the mix of
 * statuses and pins, and displayTake and cardStatus are checked against the same expectations. The
 * labels and colours of each status are then checked as a view would draw them.
 */
#include <QColor>
#include <QTest>

#include "core/cut/ShotDisplayStatus.h"
#include "core/cut/ShotStatus.h"

using Pins = QMap<QString, QString>;

namespace {

// The output defaults to none and the input hash to h1, the key that most rows pin under.
Take take(const QString &id, const QString &status, std::optional<QString> outputCas = {},
          const QString &inputHash = QStringLiteral("h1"))
{
    Take result;
    result.id = id;
    result.shotId = QStringLiteral("s1-01");
    result.inputHash = inputHash;
    result.status = status;
    result.outputCas = std::move(outputCas);
    result.createdAt = QStringLiteral("2026-12-11T12:00:00Z");
    return result;
}

} // namespace

class TestShotStatus : public QObject {
    Q_OBJECT

private slots:
    void displayTake_data();
    void displayTake();
    void isPinnedTake_data();
    void isPinnedTake();
    void labelsAndColours();
};

void TestShotStatus::displayTake_data()
{
    QTest::addColumn<QList<Take>>("takes");
    QTest::addColumn<Pins>("pins");
    QTest::addColumn<QString>("expectedTake"); // empty: none
    QTest::addColumn<ShotDisplayStatus>("expectedStatus");

    const QList<Take> mixed = {take("t1", "rendering"), take("t2", "failed", "c2"),
                               take("t3", "succeeded", "c3")};
    const QList<Take> twoSucceeded = {take("t1", "succeeded", "c1"),
                                      take("t2", "succeeded", "c2", "h2")};

    QTest::newRow("no takes") << QList<Take>{} << Pins{} << "" << ShotDisplayStatus::Unrendered;
    QTest::newRow("nothing succeeded")
        << QList<Take>{take("t1", "rendering"), take("t2", "failed", "c2"), take("t3", "queued")}
        << Pins{{"h1", "c2"}} << "" << ShotDisplayStatus::Unrendered;
    // Only the exact lowercase succeeded counts, so a capital letter or a trailing space leaves
    // the shot unrendered.
    QTest::newRow("status compared exactly")
        << QList<Take>{take("t1", "Succeeded", "c1"), take("t2", "succeeded ", "c2")} << Pins{}
        << "" << ShotDisplayStatus::Unrendered;
    // Only t3 succeeded in the mixed list, so it is shown, as Proxy while no pin names its output.
    QTest::newRow("rendering, failed, succeeded")
        << mixed << Pins{} << "t3" << ShotDisplayStatus::Proxy;
    QTest::newRow("succeeded take pinned")
        << mixed << Pins{{"h1", "c3"}} << "t3" << ShotDisplayStatus::Pinned;
    QTest::newRow("pin for another output")
        << mixed << Pins{{"h1", "c-other"}} << "t3" << ShotDisplayStatus::Proxy;
    // A pin naming the failed take's output does not count, and the succeeded take is still shown
    // unpinned.
    QTest::newRow("pinned failed take is passed over")
        << mixed << Pins{{"h1", "c2"}} << "t3" << ShotDisplayStatus::Proxy;
    QTest::newRow("two succeeded, none pinned")
        << twoSucceeded << Pins{} << "t1" << ShotDisplayStatus::Proxy;
    QTest::newRow("two succeeded, second pinned")
        << twoSucceeded << Pins{{"h2", "c2"}} << "t2" << ShotDisplayStatus::Pinned;
    // With both pinned, the first in the list wins. With only the second pinned, it is preferred
    // over the earlier unpinned take.
    QTest::newRow("two succeeded, both pinned")
        << twoSucceeded << Pins{{"h1", "c1"}, {"h2", "c2"}} << "t1" << ShotDisplayStatus::Pinned;
    // A take with no output never matches a pin, even when its hash is pinned.
    QTest::newRow("succeeded without output, its hash pinned")
        << QList<Take>{take("t1", "succeeded")} << Pins{{"h1", "c1"}} << "t1"
        << ShotDisplayStatus::Proxy;
}

void TestShotStatus::displayTake()
{
    QFETCH(QList<Take>, takes);
    QFETCH(Pins, pins);
    QFETCH(QString, expectedTake);
    QFETCH(ShotDisplayStatus, expectedStatus);

    const std::optional<Take> shown = ShotStatus::displayTake(takes, pins);
    // An empty id stands for no take, and any shown take must be one of the inputs.
    QCOMPARE(shown ? shown->id : QString(), expectedTake);
    if (shown)
        QVERIFY(takes.contains(*shown));
    QCOMPARE(ShotStatus::cardStatus(takes, pins), expectedStatus);
}

void TestShotStatus::isPinnedTake_data()
{
    QTest::addColumn<Take>("take");
    QTest::addColumn<Pins>("pins");
    QTest::addColumn<bool>("expected");

    QTest::newRow("pinned") << take("t", "succeeded", "c1") << Pins{{"h1", "c1"}} << true;
    QTest::newRow("no output") << take("t", "succeeded") << Pins{{"h1", "c1"}} << false;
    QTest::newRow("other output pinned")
        << take("t", "succeeded", "c1") << Pins{{"h1", "c9"}} << false;
    // The pin has to sit under the take's own input hash; naming the same output under another
    // hash is not enough.
    QTest::newRow("output pinned under another hash")
        << take("t", "succeeded", "c1") << Pins{{"h2", "c1"}} << false;
    QTest::newRow("no pins") << take("t", "succeeded", "c1") << Pins{} << false;
    QTest::newRow("compared exactly")
        << take("t", "succeeded", "C1") << Pins{{"h1", "c1"}} << false;
}

void TestShotStatus::isPinnedTake()
{
    QFETCH(Take, take);
    QFETCH(Pins, pins);
    QFETCH(bool, expected);
    QCOMPARE(ShotStatus::isPinnedTake(take, pins), expected);
}

void TestShotStatus::labelsAndColours()
{
    using namespace ShotDisplayStatuses;
    // Drawn the way a view draws it.
    const auto colour = [](ShotDisplayStatus status) {
        const RgbColour rgb = ShotDisplayStatuses::colour(status);
        return QColor(rgb.red, rgb.green, rgb.blue);
    };
    QCOMPARE(label(ShotDisplayStatus::Unrendered), QStringLiteral("Unrendered"));
    QCOMPARE(label(ShotDisplayStatus::Proxy), QStringLiteral("Proxy"));
    QCOMPARE(label(ShotDisplayStatus::Pinned), QStringLiteral("Pinned"));
    // Hue is bucketed by 30 degrees, so bucket 4 is 120-149 and bucket 1 is 30-59, leaving room
    // for the exact shade to move.
    QVERIFY(colour(ShotDisplayStatus::Unrendered).hsvSaturation() < 20); // gray
    QCOMPARE(colour(ShotDisplayStatus::Proxy).hsvHue() / 30, 4);         // green
    QCOMPARE(colour(ShotDisplayStatus::Pinned).hsvHue() / 30, 1);        // orange
}

QTEST_GUILESS_MAIN(TestShotStatus)
#include "tst_ShotStatus.moc"
