/*
 * Tests which of a shot's takes its card shows and what status the card carries, the label and
 * colour of each status, and which key names a take's media. Pinning is modelled as a function
 * from a take's input hash to the content address the lock file holds for it. A take counts as
 * pinned only when that address equals its own output.
 */
#include <QColor>
#include <QTest>

#include "core/cut/CutTakes.h"

using namespace Qt::StringLiterals;

namespace {

// The input hash is "hash-" plus the id, which is what pinning() matches on.
Take take(const QString &id, const QString &status, std::optional<QString> cas = std::nullopt)
{
    Take result;
    result.id = id;
    result.inputHash = u"hash-"_s + id;
    result.status = status;
    result.outputCas = std::move(cas);
    return result;
}

// The lock file pins `cas` for the input hash of take `id`.
CutTakes::PinnedCas pinning(const QString &id, const QString &cas)
{
    // Returns the pinned address only for the one matching input hash; every other hash has
    // nothing pinned.
    return [id, cas](const QString &inputHash) {
        return inputHash == u"hash-"_s + id ? std::optional(cas) : std::nullopt;
    };
}

} // namespace

class tst_CutTakes : public QObject {
    Q_OBJECT

private slots:
    void displayTakeAndStatus_data()
    {
        QTest::addColumn<QList<Take>>("takes");
        QTest::addColumn<CutTakes::PinnedCas>("pinned");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<ShotDisplayStatus>("status");
        const auto nothingPinned =
            CutTakes::PinnedCas([](const QString &) { return std::optional<QString>(); });
        QTest::newRow("no takes") << QList<Take>() << nothingPinned << QString()
                                  << ShotDisplayStatus::Unrendered;
        const QList<Take> mixed{take(u"r"_s, u"rendering"_s), take(u"f"_s, u"failed"_s),
                                take(u"s"_s, u"succeeded"_s, u"cas-s"_s)};
        // Takes still rendering or that failed are ignored, so the succeeded take is shown, as a
        // Proxy because nothing is pinned.
        QTest::newRow("only the succeeded one counts")
            << mixed << nothingPinned << u"s"_s << ShotDisplayStatus::Proxy;
        QTest::newRow("its output pinned")
            << mixed << pinning(u"s"_s, u"cas-s"_s) << u"s"_s << ShotDisplayStatus::Pinned;
        // A pin for the take's hash that names a different address does not make the take Pinned.
        QTest::newRow("another address pinned")
            << mixed << pinning(u"s"_s, u"cas-x"_s) << u"s"_s << ShotDisplayStatus::Proxy;
        const QList<Take> two{take(u"one"_s, u"succeeded"_s, u"cas-1"_s),
                              take(u"two"_s, u"succeeded"_s, u"cas-2"_s)};
        // A pinned succeeded take is shown even when an unpinned succeeded take comes before it in
        // the list.
        QTest::newRow("the pinned second beats the first")
            << two << pinning(u"two"_s, u"cas-2"_s) << u"two"_s << ShotDisplayStatus::Pinned;
        // Pinning cannot promote a take that did not succeed, so the card stays Unrendered with
        // nothing shown.
        QTest::newRow("nothing succeeded, a failed take's output pinned")
            << QList<Take>{take(u"r"_s, u"rendering"_s), take(u"f"_s, u"failed"_s, u"cas-f"_s),
                           take(u"q"_s, u"queued"_s)}
            << pinning(u"f"_s, u"cas-f"_s) << QString() << ShotDisplayStatus::Unrendered;
        // The status must equal "succeeded" exactly; a capital letter or a trailing space means
        // the take is not a candidate.
        QTest::newRow("status compared exactly")
            << QList<Take>{take(u"a"_s, u"Succeeded"_s, u"cas-a"_s),
                           take(u"b"_s, u"succeeded "_s, u"cas-b"_s)}
            << nothingPinned << QString() << ShotDisplayStatus::Unrendered;
        // Among unpinned succeeded takes, the first in the list is shown.
        QTest::newRow("two succeeded, none pinned")
            << two << nothingPinned << u"one"_s << ShotDisplayStatus::Proxy;
        const auto both = CutTakes::PinnedCas([](const QString &inputHash) {
            return std::optional(inputHash == u"hash-one"_s ? u"cas-1"_s : u"cas-2"_s);
        });
        // When several takes are pinned, the first pinned one in the list wins.
        QTest::newRow("both pinned, the first wins")
            << two << both << u"one"_s << ShotDisplayStatus::Pinned;
        // The take has no output address, so it cannot equal the pinned value and stays a Proxy.
        QTest::newRow("without an address never pinned")
            << QList<Take>{take(u"bare"_s, u"succeeded"_s)} << pinning(u"bare"_s, QString())
            << u"bare"_s << ShotDisplayStatus::Proxy;
    }
    void displayTakeAndStatus()
    {
        QFETCH(QList<Take>, takes);
        QFETCH(CutTakes::PinnedCas, pinned);
        QFETCH(QString, shown);
        QFETCH(ShotDisplayStatus, status);
        const std::optional<Take> display = CutTakes::displayTake(takes, pinned);
        // Takes are compared by id, and an empty string stands for no take shown.
        QCOMPARE(display ? display->id : QString(), shown);
        QCOMPARE(CutTakes::cardStatus(takes, pinned), status);
    }

    // Drawn the way a view draws them: gray, green, orange.
    void labelsAndColours()
    {
        // The status colour is turned into a QColor so its HSV saturation and hue can be checked.
        const auto hue = [](ShotDisplayStatus status) {
            const RgbColour rgb = ShotDisplayStatuses::colour(status);
            return QColor(rgb.red, rgb.green, rgb.blue);
        };
        QCOMPARE(ShotDisplayStatuses::label(ShotDisplayStatus::Unrendered), u"Unrendered"_s);
        QCOMPARE(ShotDisplayStatuses::label(ShotDisplayStatus::Proxy), u"Proxy"_s);
        QCOMPARE(ShotDisplayStatuses::label(ShotDisplayStatus::Pinned), u"Pinned"_s);
        // A saturation under 20 reads as gray.
        QVERIFY(hue(ShotDisplayStatus::Unrendered).hsvSaturation() < 20);
        // Hue divided by 30 gives bands of 30 degrees: 4 means 120 to 149 (green) and 1 means 30
        // to 59 (orange).
        QCOMPARE(hue(ShotDisplayStatus::Proxy).hsvHue() / 30, 4);
        QCOMPARE(hue(ShotDisplayStatus::Pinned).hsvHue() / 30, 1);
    }

    void mediaKeyPrefersTheAddress()
    {
        Take both = take(u"t"_s, u"succeeded"_s, u"sha256:abc"_s);
        both.outputUrl = u"https://media.test/t.mp4"_s;
        // The content address is preferred over the URL. The URL is used only once the address is
        // gone, and with neither there is no key.
        QCOMPARE(CutTakes::mediaKey(both), std::optional<QString>(u"sha256:abc"_s));
        both.outputCas.reset();
        QCOMPARE(CutTakes::mediaKey(both), std::optional<QString>(u"https://media.test/t.mp4"_s));
        both.outputUrl.reset();
        QCOMPARE(CutTakes::mediaKey(both), std::nullopt);
    }
};

// Declared so PinnedCas can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(CutTakes::PinnedCas)

QTEST_GUILESS_MAIN(tst_CutTakes)
#include "tst_CutTakes.moc"
