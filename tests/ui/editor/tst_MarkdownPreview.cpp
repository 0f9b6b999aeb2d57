#include <QImage>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QToolTip>

#include "ui/agent/TranscriptTextView.h"
#include "ui/editor/MarkdownPreview.h"
#include "ui/support/LinkPoint.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(QStringList)

class tst_MarkdownPreview : public QObject {
    Q_OBJECT

private slots:
    void followsLinksFromTheFilesFolder_data();
    void followsLinksFromTheFilesFolder();
    void readsNoImageFromDisk();
};

void tst_MarkdownPreview::followsLinksFromTheFilesFolder_data()
{
    QTest::addColumn<QString>("href");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("note");
    QTest::newRow("sibling folder")
        << u"../characters/mara.md"_s << QStringList{u"file characters/mara.md"_s} << QString();
    QTest::newRow("same folder") << u"world.md"_s << QStringList{u"file bible/world.md"_s}
                                 << QString();
    QTest::newRow("web") << u"https://127.0.0.1/x"_s << QStringList{u"open https://127.0.0.1/x"_s}
                         << QString();
    QTest::newRow("out of the project")
        << u"../../x.md"_s << QStringList() << u"Links outside the project are not opened."_s;
    QTest::newRow("smb") << u"smb://host/share"_s << QStringList()
                         << u"Links to smb: are not opened."_s;
}

// A project file's links follow the transcript's rules, relative ones from the file's folder.
void tst_MarkdownPreview::followsLinksFromTheFilesFolder()
{
    QFETCH(QString, href);
    QFETCH(QStringList, requests);
    QFETCH(QString, note);
    MarkdownPreview preview;
    preview.resize(500, 300);
    preview.setFolder(u"bible"_s);
    preview.setCloneRoot(u"/clones/harbour"_s);
    QStringList received;
    preview.setLinkOpener([&](const QUrl &url) { received << u"open "_s + url.toString(); });
    preview.setFileOpener([&](const QString &path) { received << u"file "_s + path; });
    preview.setText(u"# Notes\n\nSee [the link]("_s + href + u") first."_s);
    preview.show();
    QVERIFY(QTest::qWaitForWindowExposed(&preview));
    QToolTip::hideText();

    const QPoint point = linkPoint(preview, href);
    QVERIFY(point.x() >= 0);
    QTest::mouseMove(preview.viewport(), QPoint(1, 1));
    QTest::mouseMove(preview.viewport(), point);
    QVERIFY(!preview.toolTip().isEmpty());
    QTest::mouseClick(preview.viewport(), Qt::LeftButton, {}, point);
    QCOMPARE(received, requests);
    if (note.isEmpty())
        QVERIFY(!QToolTip::isVisible());
    else
        QVERIFY2(QToolTip::text().contains(note), qPrintable(QToolTip::text()));
}

void tst_MarkdownPreview::readsNoImageFromDisk()
{
    QTemporaryDir folder;
    QImage(4, 4, QImage::Format_RGB32).save(folder.filePath(u"still.png"_s));
    const QUrl still = QUrl::fromLocalFile(folder.filePath(u"still.png"_s));
    MarkdownPreview preview;
    QVERIFY(!preview.loadResource(QTextDocument::ImageResource, still).isValid());
    TranscriptTextView transcript;
    QVERIFY(!transcript.loadResource(QTextDocument::ImageResource, still).isValid());
}

QTEST_MAIN(tst_MarkdownPreview)
#include "tst_MarkdownPreview.moc"
