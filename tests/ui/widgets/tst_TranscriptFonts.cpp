/*
 * Checks that a document given the transcript fonts, then filled by the renderer from a string
 * with one backtick-quoted word, sets plain words in the platform's general font and the quoted
 * word in its fixed font.
 */
#include <QFontDatabase>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "core/transcript/TranscriptRenderer.h"
#include "ui/widgets/TranscriptFonts.h"

using namespace Qt::StringLiterals;

class tst_TranscriptFonts : public QObject {
    Q_OBJECT

private slots:
    // Text is set in the platform's general font and code in its fixed font.
    void rendersInThePlatformFonts()
    {
        QTextDocument document;
        // Fonts go onto the document before any text is rendered into it.
        TranscriptFonts::applyTo(document);
        QTextCursor cursor(&document);
        TranscriptRenderer::document(cursor, u"Body and `code`"_s);
        const auto fontOf = [&document](const QString &piece) {
            QTextCursor at(&document);
            // A cursor's char format is that of the character before it, so stepping one past the
            // match start reads the piece's first character.
            at.setPosition(document.find(piece).selectionStart() + 1);
            return at.charFormat().font();
        };
        QCOMPARE(fontOf(u"Body"_s).family(),
                 QFontDatabase::systemFont(QFontDatabase::GeneralFont).family());
        QCOMPARE(fontOf(u"code"_s).family(),
                 QFontDatabase::systemFont(QFontDatabase::FixedFont).family());
    }
};

QTEST_MAIN(tst_TranscriptFonts)
#include "tst_TranscriptFonts.moc"
