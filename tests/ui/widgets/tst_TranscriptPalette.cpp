/*
 * Data-driven test in which each row pairs a palette and a transcript colour role with the colour
 * that resolve must return. The light palette's fills come out as translucent black and the dark
 * palette's as translucent white, with the alpha set per role. Label follows the palette's own
 * Text colour, and Clear stays transparent whatever the palette.
 */
#include <QColor>
#include <QPalette>
#include <QTest>

#include "core/transcript/TranscriptColour.h"
#include "ui/widgets/TranscriptPalette.h"

class tst_TranscriptPalette : public QObject {
    Q_OBJECT

private slots:
    void resolvesColoursByAppearance_data();
    void resolvesColoursByAppearance();
};

void tst_TranscriptPalette::resolvesColoursByAppearance_data()
{
    QTest::addColumn<QPalette>("palette");
    QTest::addColumn<TranscriptColour>("colour");
    QTest::addColumn<QColor>("resolved");
    // The two-colour constructor takes window text then window, so light is black on near-white
    // and dark is white on near-black.
    const QPalette light(Qt::black, QColor(0xf0, 0xf0, 0xf0));
    const QPalette dark(Qt::white, QColor(0x20, 0x20, 0x20));
    QTest::newRow("bubble on light")
        << light << TranscriptColour::UserBubbleFill << QColor::fromRgbF(0, 0, 0, 0.05f);
    QTest::newRow("bubble on dark")
        << dark << TranscriptColour::UserBubbleFill << QColor::fromRgbF(1, 1, 1, 0.08f);
    QTest::newRow("code block on light")
        << light << TranscriptColour::CodeBlockFill << QColor::fromRgbF(0, 0, 0, 0.04f);
    QTest::newRow("inline code on dark")
        << dark << TranscriptColour::InlineCodeFill << QColor::fromRgbF(1, 1, 1, 0.12f);
    // The expected colour is read from the palette itself, so this row holds for any dark Text
    // colour.
    QTest::newRow("label follows the palette")
        << dark << TranscriptColour::Label << dark.color(QPalette::Text);
    QTest::newRow("clear is clear") << dark << TranscriptColour::Clear << QColor(Qt::transparent);
}

// Runs once per row, and QFETCH reads each column by the name and type given in addColumn.
void tst_TranscriptPalette::resolvesColoursByAppearance()
{
    QFETCH(QPalette, palette);
    QFETCH(TranscriptColour, colour);
    QFETCH(QColor, resolved);
    QCOMPARE(TranscriptPalette::resolve(colour, palette), resolved);
}

QTEST_MAIN(tst_TranscriptPalette)
#include "tst_TranscriptPalette.moc"
