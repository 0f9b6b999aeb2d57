/*
 * Tests EdlReader::read on edit-list text at a given frame rate. The reader turns the text into a
 * title and a list of events with frame counts, and throws a UserFacingError that names the line
 * number when an event line cannot be parsed. The sample mixes CRLF and LF endings, audio events,
 * a dissolve, hold lines and comment lines.
 */
#include <QTest>

#include "core/base/UserFacingError.h"
#include "core/cut/EdlReader.h"

class TestEdlReader : public QObject {
    Q_OBJECT

private slots:
    // A list as editors write them: audio events, a dissolve, other comments, LF or CRLF.
    void documentedExample()
    {
        const QString text = u"TITLE: SAMPLE\r\n"
                             "FCM: NON-DROP FRAME\r\n"
                             "\r\n"
                             "001  TAPE01   V     C        00:00:10:00 00:00:15:00 01:00:00:00 "
                             "01:00:05:00\r\n"
                             "* FROM CLIP NAME: beach.mov\r\n"
                             "* SOURCE FILE: beach.mov\r\n"
                             "002  TAPE02   A     C        00:00:00:00 00:00:02:00 01:00:05:00 "
                             "01:00:07:00\r\n"
                             "003  TAPE02   V     D    012 00:00:00:00 00:00:02:00 01:00:05:00 "
                             "01:00:07:00\n"
                             "004  AX       V     C        00:00:01:12 00:00:03:00 01:00:05:00 "
                             "01:00:06:12\n"
                             "M2   AX       000.0                00:00:01:12\n"
                             "* COMMENT: held\n"_qs;
        // At 24 fps, 00:00:10:00 to 00:00:15:00 gives source frames 240 to 360. Record 01:00:00:00
        // to 01:00:05:00 gives 0 to 120, so record times count from the one-hour start.
        const EdlReader::List list = EdlReader::read(text, 24);
        QCOMPARE(list.title, u"SAMPLE"_qs);
        // The audio event 002 and the dissolve 003 do not appear in the result. Event 4 is marked
        // held by its M2 line and keeps its COMMENT text, and only event 1 has a clip name from
        // FROM CLIP NAME.
        const QList<EdlEvent> expected{
            {1, u"TAPE01"_qs, 240, 360, 0, 120, false, u"beach.mov"_qs, {}},
            {4, u"AX"_qs, 36, 72, 120, 156, true, QString(), {u"held"_qs}},
        };
        QCOMPARE(list.events, expected);
    }

    void malformedEvents_data()
    {
        QTest::addColumn<QString>("line");
        // Frame 30 does not exist at 24 fps, where frames run 0 to 23.
        QTest::newRow("frames past the rate")
            << u"001  A        V     C        00:00:00:30 00:00:01:00 01:00:00:00 01:00:01:00"_qs;
        QTest::newRow("out before in")
            << u"001  A        V     C        00:00:02:00 00:00:01:00 01:00:00:00 01:00:01:00"_qs;
    }
    void malformedEvents()
    {
        QFETCH(QString, line);
        try {
            (void)EdlReader::read(QString(u"TITLE: X\n"_qs + line), 24);
            QFAIL("read a malformed event");
        } catch (const UserFacingError &error) {
            QCOMPARE(error.message(), u"The edit list's line 2 is not an event it can read."_qs);
        }
    }
};

QTEST_GUILESS_MAIN(TestEdlReader)
#include "tst_EdlReader.moc"
