/*
 * Checks GraphemeCountCache::count, which takes a key and a text and returns the text's count of
 * grapheme clusters. A text edited after counting is counted again under its key, and different
 * keys keep separate counts.
 */
#include <functional>

#include <QTest>

#include "core/base/GraphemeCountCache.h"

using namespace Qt::StringLiterals;

using Edit = std::function<void(QString &)>;
// Registers the edit callback type so it can be a QTest data column.
Q_DECLARE_METATYPE(Edit)

class tst_GraphemeCountCache : public QObject {
    Q_OBJECT

private slots:
    // A text edited after it was counted is counted again under the same key, even when the
    // edit keeps its length, and an unedited one keeps its count.
    void anEditedTextIsCountedAgain_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<Edit>("edit");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("unchanged") << u"harbour"_s << Edit([](QString &) {}) << qsizetype(7);
        // The second letter becomes a combining acute accent. The length stays 2, but a plus the
        // accent is one grapheme, so the count must drop from 2 to 1.
        QTest::newRow("one letter replaced")
            << u"ab"_s << Edit([](QString &text) { text[1] = u'\u0301'; }) << qsizetype(1);
        QTest::newRow("appended") << u"caf"_s << Edit([](QString &text) { text += u"é"_s; })
                                  << qsizetype(4);
        QTest::newRow("cleared") << u"\U0001F44D\U0001F3FD"_s
                                 << Edit([](QString &text) { text.clear(); }) << qsizetype(0);
        // A new string copied from the same characters must still count 5.
        QTest::newRow("another string of the same text")
            << u"light"_s << Edit([](QString &text) { text = QString(text.data(), text.size()); })
            << qsizetype(5);
    }

    void anEditedTextIsCountedAgain()
    {
        QFETCH(QString, text);
        QFETCH(Edit, edit);
        QFETCH(qsizetype, expected);
        GraphemeCountCache cache;
        cache.count(u"bible/world.md"_s, text);
        edit(text);
        // The count is asked for twice after the edit, and both answers must match the edited
        // text.
        QCOMPARE(cache.count(u"bible/world.md"_s, text), expected);
        QCOMPARE(cache.count(u"bible/world.md"_s, text), expected);
    }

    void eachKeyKeepsItsOwnCount()
    {
        GraphemeCountCache cache;
        const QString shared = u"quay"_s;
        QCOMPARE(cache.count(u"a.md"_s, shared), 4);
        QCOMPARE(cache.count(u"b.md"_s, u"ferry"_s), 5);
        QCOMPARE(cache.count(u"a.md"_s, shared), 4);
    }
};

QTEST_GUILESS_MAIN(tst_GraphemeCountCache)
#include "tst_GraphemeCountCache.moc"
