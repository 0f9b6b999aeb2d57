/*
 * Checks that TakeLookupBody, built once from a shot list, gives for any shot id the same compact
 * JSON bytes QJsonDocument writes for an object holding shots and shotId. The rows cover escaping:
 * quotes, backslashes, control characters, non-ASCII and empty values. A default-built body
 * behaves as an empty list.
 */
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "core/service/TakeLookupBody.h"

class TestTakeLookupBody : public QObject {
    Q_OBJECT
private slots:
    // The body spliced from the escaped shot list is, byte for byte, the object Qt writes.
    void matchesTheWrittenObject_data()
    {
        QTest::addColumn<QString>("shots");
        QTest::addColumn<QString>("shotId");
        QTest::newRow("empty list") << QString() << u"sh1"_qs;
        QTest::newRow("plain outline")
            << u"scenes:\n  - id: sc01\n    shots:\n      - id: sh1\n        duration: 3\n"_qs
            << u"sh1"_qs;
        QTest::newRow("quotes and backslashes")
            << u"title: \"a \\\"b\\\" c\"\npath: C:\\\\x"_qs << u"s\"h\\1"_qs;
        // Control characters and a newline as the shot id test escapes that differ from plain
        // backslash quoting.
        QTest::newRow("control characters") << u"a\tb\rc\u0001d\u001fe\u007f"_qs << u"\n"_qs;
        QTest::newRow("non-ASCII") << u"caf\u00e9 \u2014 🎬 \u4e2d"_qs << u"sh\u00e9"_qs;
        QTest::newRow("empty shot id") << u"shots: []"_qs << QString();
    }

    void matchesTheWrittenObject()
    {
        QFETCH(QString, shots);
        QFETCH(QString, shotId);
        const QJsonObject object{{u"shots"_qs, shots}, {u"shotId"_qs, shotId}};
        // QJsonObject orders its keys, so the expected bytes put "shotId" before "shots".
        const QByteArray expected = QJsonDocument(object).toJson(QJsonDocument::Compact);
        const TakeLookupBody body(shots);
        QCOMPARE(body.forShot(shotId), expected);
        QCOMPARE(body.shots(), shots);
        // forShot is called again after shots(), which shows that neither call alters the stored
        // list.
        QCOMPARE(body.forShot(shotId), expected);
    }

    void defaultIsAnEmptyList()
    {
        const QJsonObject object{{u"shots"_qs, QString()}, {u"shotId"_qs, u"x"_qs}};
        QCOMPARE(TakeLookupBody().forShot(u"x"_qs),
                 QJsonDocument(object).toJson(QJsonDocument::Compact));
    }
};

QTEST_GUILESS_MAIN(TestTakeLookupBody)
#include "tst_TakeLookupBody.moc"
