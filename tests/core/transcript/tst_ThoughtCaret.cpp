/*
 * Checks ThoughtCaret::at, which takes a character position in a rendered reply and returns the
 * caret range of the thought header on that position's line. The reply is rendered through
 * TranscriptRenderer::replyPart, which turns the "·" line into a header that starts with ▸. Each
 * row gives the text before the position asked about. The caret is found for the header's own
 * characters only, not for the line break after it or the paragraphs above and below.
 */
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

#include "core/agent/AgentMessage.h"
#include "core/transcript/ThoughtCaret.h"
#include "core/transcript/TranscriptRenderer.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<ThoughtCaret::Range>)

class tst_ThoughtCaret : public QObject {
    Q_OBJECT

private slots:
    void findsTheCaretOfTheHeaderUnderAPosition_data();
    void findsTheCaretOfTheHeaderUnderAPosition();
};

void tst_ThoughtCaret::findsTheCaretOfTheHeaderUnderAPosition_data()
{
    QTest::addColumn<QString>("before");   // text before the character asked about
    QTest::addColumn<bool>("expectCaret"); // whether the caret of that header is found

    // "Intro\n" is six characters, so the position asked about is 6, the arrow itself.
    QTest::newRow("on the caret") << u"Intro\n"_s << true;
    QTest::newRow("on the label") << u"Intro\n\u25B8 Thou"_s << true;
    QTest::newRow("last label character") << u"Intro\n\u25B8 Thought for 3"_s << true;
    // This position is the line break that ends the label, one past its last character, and it no
    // longer counts.
    QTest::newRow("line break after the label") << u"Intro\n\u25B8 Thought for 3s"_s << false;
    QTest::newRow("paragraph above") << u"In"_s << false;
    QTest::newRow("paragraph below") << u"Intro\n\u25B8 Thought for 3s\nDo"_s << false;
}

void tst_ThoughtCaret::findsTheCaretOfTheHeaderUnderAPosition()
{
    QFETCH(QString, before);
    QFETCH(bool, expectCaret);
    AgentMessage reply = AgentMessage::assistant(u"Intro\n· Thought for 3s\nDone"_s);
    reply.thoughts = QStringList{u"why"_s};
    QTextDocument document;
    QTextCursor cursor(&document);
    TranscriptRenderer::replyPart(cursor, reply, reply.text, 0, {});
    QVERIFY(document.toPlainText().startsWith(u"Intro\n\u25B8 Thought for 3s\nDone"_s));

    const std::optional<ThoughtCaret::Range> caret = ThoughtCaret::at(document, int(before.size()));
    QCOMPARE(caret.has_value(), expectCaret);
    // 6 is where the header line starts, right after the five letters of Intro and their line
    // break; every row that finds a caret gets this same range.
    if (caret)
        QCOMPARE(*caret, (ThoughtCaret::Range{6, 2}));
}

QTEST_MAIN(tst_ThoughtCaret)
#include "tst_ThoughtCaret.moc"
