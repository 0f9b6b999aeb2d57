#include <QTest>

#include "core/app/ProjectSlug.h"

class tst_ProjectSlug : public QObject {
    Q_OBJECT
private slots:
    void slugify_data();
    void slugify();
};

void tst_ProjectSlug::slugify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("slug");

    QTest::newRow("punctuation at the end") << u"My Show!"_qs << u"my-show"_qs;
    QTest::newRow("spaces around and between") << u"  Hello,   World  "_qs << u"hello-world"_qs;
    QTest::newRow("accented letter kept") << u"Café Noir"_qs << u"café-noir"_qs;
    QTest::newRow("hyphens only") << u"---"_qs << QString();
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("separators only") << u" .,;/ "_qs << QString();
    QTest::newRow("digits kept") << u"Season 2, Take 10"_qs << u"season-2-take-10"_qs;
    QTest::newRow("other digits kept") << u"Act ٣"_qs << u"act-٣"_qs;
    QTest::newRow("existing hyphens collapse") << u"a - b--c"_qs << u"a-b-c"_qs;
    QTest::newRow("CJK letters kept") << u"映画 テスト"_qs << u"映画-テスト"_qs;
    QTest::newRow("Cyrillic lowercased") << u"Новый Фильм"_qs << u"новый-фильм"_qs;
    QTest::newRow("emoji between words") << u"My 🎬 Show"_qs << u"my-show"_qs;
    QTest::newRow("emoji at the start") << u"🎬Film"_qs << u"film"_qs;
    QTest::newRow("emoji joined by ZWJ") << u"Crew 👩\u200D💻 Notes"_qs << u"crew-notes"_qs;
    // Marks belong to the letters they follow: a decomposed accent and the vowel signs of
    // Devanagari stay inside their word instead of splitting it.
    QTest::newRow("decomposed accent kept") << u"Cafe\u0301 Noir"_qs << u"cafe\u0301-noir"_qs;
    QTest::newRow("Devanagari vowel signs kept") << u"नमस्ते दुनिया"_qs << u"नमस्ते-दुनिया"_qs;
    // Lowercasing is Unicode's, not the locale's: dotted capital I becomes i with a combining
    // dot, capital I becomes i (not ı) even in Turkish words, and the capital sharp s becomes ß.
    QTest::newRow("Turkish dotted capital I") << u"İZMİR"_qs << u"i\u0307zmi\u0307r"_qs;
    QTest::newRow("capital I in a Turkish word") << u"Işık"_qs << u"işık"_qs;
    QTest::newRow("German sharp s") << u"STRAẞE Nord"_qs << u"straße-nord"_qs;
    QTest::newRow("lone surrogate is a separator")
        << u"a"_qs + QChar(0xD800) + u"b"_qs << u"a-b"_qs;
}

void tst_ProjectSlug::slugify()
{
    QFETCH(QString, text);
    QFETCH(QString, slug);
    QCOMPARE(ProjectSlug::slugify(text), slug);
}

QTEST_GUILESS_MAIN(tst_ProjectSlug)
#include "tst_ProjectSlug.moc"
