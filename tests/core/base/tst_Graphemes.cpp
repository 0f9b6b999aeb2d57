#include <QTest>
#include <QTextBoundaryFinder>

#include "core/base/Graphemes.h"

using namespace Qt::StringLiterals;

namespace {

qsizetype finderCount(const QString &text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype clusters = 0;
    while (finder.toNextBoundary() != -1)
        ++clusters;
    return clusters;
}

} // namespace

class tst_Graphemes : public QObject {
    Q_OBJECT

private slots:
    // The count cuts long text into pieces; it must agree with the boundary finder run over
    // the whole text, wherever the clusters that need it fall.
    void countAgreesWithTheBoundaryFinder_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qsizetype>("expected");
        QTest::newRow("empty") << QString() << qsizetype(0);
        QTest::newRow("ascii") << u"harbour lights"_s << qsizetype(14);
        QTest::newRow("latin-1") << u"café naïve"_s << qsizetype(10);
        QTest::newRow("crlf") << u"a\r\nb\r\n"_s << qsizetype(4);
        QTest::newRow("lone cr") << u"a\rb"_s << qsizetype(3);
        QTest::newRow("dash in prose") << u"the quay — at night"_s << qsizetype(19);
        QTest::newRow("combining accent") << u"e\u0301te\u0301"_s << qsizetype(3);
        QTest::newRow("accent first") << u"\u0301a"_s << qsizetype(2);
        QTest::newRow("emoji family") << u"a👩‍👩‍👧b"_s << qsizetype(3);
        QTest::newRow("flags") << u"🇫🇷🇯🇵x"_s << qsizetype(3);
        QTest::newRow("hangul jamo") << u"\u1100\u1161\u11A8 ok"_s << qsizetype(4);
        QTest::newRow("prepend before ascii") << u"x\u0600a"_s << qsizetype(2);
        QTest::newRow("cr before emoji") << u"\r🙂\r\n"_s << qsizetype(3);
    }

    void countAgreesWithTheBoundaryFinder()
    {
        QFETCH(QString, text);
        QFETCH(qsizetype, expected);
        QCOMPARE(finderCount(text), expected);
        QCOMPARE(Graphemes::count(text), expected);
        // The same inside long plain text, where the count takes its fast path.
        // Ending with a line break, after which a combining mark cannot attach.
        const QString padding = u"plain words\n"_s.repeated(40);
        const QString padded = padding + text + padding;
        QCOMPARE(Graphemes::count(padded), expected + 2 * padding.size());
    }
};

QTEST_GUILESS_MAIN(tst_Graphemes)
#include "tst_Graphemes.moc"
