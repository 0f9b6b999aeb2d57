/*
 * Checks that a SyntaxPalette turns the per-character roles from SyntaxColoring into the expected
 * colours for Markdown and YAML samples, under both the light and the dark theme. Each data row
 * pairs a text with a string of letter codes, one per UTF-16 unit. colours() builds the roles for
 * the text, compares their count with the codes, then compares each character's colour with the
 * one expectedColor gives for its letter. The label colours are handed to the palette by the test,
 * while the fixed colours depend only on the dark flag, and those are also checked for full alpha.
 */
#include <QTest>

#include "core/editor/SyntaxColoring.h"
#include "ui/editor/SyntaxPalette.h"

// Expected colours are written one letter per UTF-16 unit: L label, S secondary label, B blue,
// Y yellow, P pink.
namespace {

const QColor kLabel(0x11, 0x22, 0x33);
// Same RGB as kLabel, differing only in alpha, so telling the two apart relies on the alpha shown
// in the HexArgb names of a failure message.
const QColor kSecondaryLabel(0x11, 0x22, 0x33, 0x80);

QColor expectedColor(QChar code, bool dark)
{
    switch (code.unicode()) {
    case u'L':
        return kLabel;
    case u'S':
        return kSecondaryLabel;
    case u'B':
        return QColor(dark ? "#61AFEF" : "#0550AE");
    case u'Y':
        return QColor(dark ? "#E5C07B" : "#94660A");
    case u'P':
        return QColor(dark ? "#E06C75" : "#CF222E");
    }
    // An unknown letter gives an invalid QColor, which differs from every valid colour, so a typo
    // in a codes string makes its row fail.
    return {};
}

SyntaxLanguage languageNamed(const QString &name)
{
    // Every name other than "yaml" falls back to Markdown; the "md" rows rely on that.
    return name == u"yaml" ? SyntaxLanguage::Yaml : SyntaxLanguage::Markdown;
}

} // namespace

class tst_SyntaxPalette : public QObject {
    Q_OBJECT

private slots:
    void colours_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codes");
        const struct {
            const char *name;
            const char *language;
            const char *text;
            const char *codes;
        } examples[] = {
            {"heading", "md", "# Title", "SBBBBBB"},
            {"bold and code", "md", "**a** and `b`", "YYYYYLLLLLPPP"},
            {"list item with comment", "yaml", "- name: Ada # lead", "PPPPPPLPPPPSSSSSSS"},
            {"numbers and brackets", "yaml", "size: [1, 2.5, -3]", "PPPPLPYYPPYYYPPYYY"},
            {"front matter", "md", "---\ntitle: X\n---\n# Body", "SSSLPPPPPLPPLSSSLSBBBBB"},
        };
        // Each example is added once per theme, so row names such as "dark, heading" stay unique.
        for (const bool dark : {false, true}) {
            for (const auto &example : examples) {
                QTest::addRow("%s, %s", dark ? "dark" : "light", example.name)
                    << dark << example.language << example.text << example.codes;
            }
        }
    }
    void colours()
    {
        QFETCH(bool, dark);
        QFETCH(QString, language);
        QFETCH(QString, text);
        QFETCH(QString, codes);
        const SyntaxPalette palette(dark, kLabel, kSecondaryLabel);
        const QList<SyntaxRole> roles = SyntaxColoring::roles(
            text.size(), SyntaxColoring::textSpans(text, languageNamed(language)));
        // A codes string of the wrong length fails here, before codes[i] could be read past its
        // end.
        QCOMPARE(roles.size(), codes.size());
        for (qsizetype i = 0; i < roles.size(); ++i) {
            const QColor actual = palette.color(roles[i]);
            const QColor expected = expectedColor(codes[i], dark);
            // Stops at the first mismatch, naming the character index and both colours as
            // #AARRGGBB.
            if (actual != expected) {
                QFAIL(qPrintable(
                    QStringLiteral("character %1: %2, expected %3")
                        .arg(i)
                        .arg(actual.name(QColor::HexArgb), expected.name(QColor::HexArgb))));
            }
        }
    }

    // Only the three fixed roles are checked, in both themes; label colours come from the caller
    // and may carry alpha, as kSecondaryLabel does.
    void fixedColoursAreOpaque()
    {
        for (const bool dark : {false, true}) {
            for (const SyntaxRole role : {SyntaxRole::Blue, SyntaxRole::Yellow, SyntaxRole::Pink})
                QCOMPARE(SyntaxPalette::fixedColor(role, dark).alpha(), 255);
        }
    }
};

QTEST_GUILESS_MAIN(tst_SyntaxPalette)
#include "tst_SyntaxPalette.moc"
