/*
 * Tests TextSearch's literal and regular-expression search and replace-all with data-driven rows.
 * findsMatches compares the start and length pairs that matches reports. replaces compares the
 * text that replaceAll returns, with case always ignored and only the regular-expression flag
 * varied.
 */
#include <QTest>

#include "core/editor/TextSearch.h"

using namespace Qt::StringLiterals;
using Match = TextSearch::Match;
using Options = TextSearch::Options;

// Registering Options lets it serve as a QTest data column read with QFETCH.
Q_DECLARE_METATYPE(TextSearch::Options)

class tst_TextSearch : public QObject {
    Q_OBJECT

private slots:
    void findsMatches_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<Options>("options");
        QTest::addColumn<QList<Match>>("expected");
        // As the rows show, default options ignore case and treat the query literally.
        const Options plain;
        const Options cased{.regularExpression = false, .caseSensitive = true};
        const Options regex{.regularExpression = true, .caseSensitive = false};
        QTest::newRow("ignoring case")
            << u"Ada ada ADA"_s << u"ada"_s << plain << QList<Match>{{0, 3}, {4, 3}, {8, 3}};
        QTest::newRow("minding case")
            << u"Ada ada ADA"_s << u"ada"_s << cased << QList<Match>{{4, 3}};
        QTest::newRow("regex characters are literal without regex")
            << u"a.b axb"_s << u"a.b"_s << plain << QList<Match>{{0, 3}};
        QTest::newRow("regular expression")
            << u"a.b axb"_s << u"a.b"_s << regex << QList<Match>{{0, 3}, {4, 3}};
        // The caret also matches after each line break: the second hash is at 6 + 4 = 10.
        QTest::newRow("anchors match at lines")
            << u"# one\ntwo\n# three"_s << u"^#"_s << regex << QList<Match>{{0, 1}, {10, 1}};
        // x* matches the empty string at every position, yet none of those matches is reported.
        QTest::newRow("empty matches are skipped")
            << u"abc"_s << u"x*"_s << regex << QList<Match>{};
        QTest::newRow("invalid expression finds nothing")
            << u"a(b"_s << u"a(b"_s << regex << QList<Match>{};
        QTest::newRow("empty query finds nothing")
            << u"abc"_s << QString() << plain << QList<Match>{};
        // Searching resumes after each match, so aaaa gives matches at 0 and 2, not at 1.
        QTest::newRow("matches do not overlap")
            << u"aaaa"_s << u"aa"_s << plain << QList<Match>{{0, 2}, {2, 2}};
    }
    void findsMatches()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(Options, options);
        QFETCH(QList<Match>, expected);
        QCOMPARE(TextSearch::matches(text, query, options), expected);
    }

    void replaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("regularExpression");
        QTest::addColumn<QString>("expected");
        QTest::newRow("literal") << u"cat Cat"_s << u"cat"_s << u"dog"_s << false << u"dog dog"_s;
        // Without regular expressions the replacement is literal too, so $1 is inserted as
        // written.
        QTest::newRow("literal keeps dollar signs")
            << u"a b"_s << u"a"_s << u"$1"_s << false << u"$1 b"_s;
        // Both \2 and $1 name capture groups here, and ^ and $ apply per line.
        QTest::newRow("groups with backslash and dollar")
            << u"name: Ada\nrole: lead"_s << u"^(\\w+): (\\w+)$"_s << u"\\2=$1"_s << true
            << u"Ada=name\nlead=role"_s;
        QTest::newRow("whole match")
            << u"x1 x22"_s << u"\\d+"_s << u"<$0>"_s << true << u"x<1> x<22>"_s;
        // The lookbehind judges each a against the original text, so the second a, which follows
        // an a, is left alone even though the first is replaced by b.
        QTest::newRow("anchor sees the whole text")
            << u"aa"_s << u"(?<!a)a"_s << u"b"_s << true << u"ba"_s;
    }
    void replaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, query);
        QFETCH(QString, replacement);
        QFETCH(bool, regularExpression);
        QFETCH(QString, expected);
        // caseSensitive is always false here, which is why the literal row also replaces Cat.
        const Options options{.regularExpression = regularExpression, .caseSensitive = false};
        QCOMPARE(TextSearch::replaceAll(text, query, replacement, options), expected);
    }
};

QTEST_GUILESS_MAIN(tst_TextSearch)
#include "tst_TextSearch.moc"
