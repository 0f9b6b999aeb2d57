/*
 * Checks how image files and clipboard or drop data become chat attachments. A temporary folder,
 * set up once in initTestCase, holds a small PNG, a large JPEG and a text file. The tests feed
 * paths through a replaceable file picker and through the static load and fromMimeData coroutines,
 * run to completion with QCoro::waitFor. They then check which files are kept and in what order,
 * which are refused by name, how big the stored pixels are, and the refusal wording. nameFilter is
 * checked against what QImageReader reports it can read on this machine.
 */
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <QCoro/QCoroTask>

#include "ui/agent/AttachmentSource.h"

namespace {

// Attachment names in order, so whole lists can be compared at once.
QStringList names(const QList<ChatAttachment> &attachments)
{
    QStringList names;
    for (const ChatAttachment &attachment : attachments)
        names << attachment.name;
    return names;
}

// Decodes the stored base64 back into an image to read the size that was actually kept.
QSize imageSize(const ChatAttachment &attachment)
{
    return QImage::fromData(QByteArray::fromBase64(attachment.dataBase64.toLatin1())).size();
}

} // namespace

class tst_AttachmentSource : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pickedFilesBecomeAttachmentsInOrder();
    void pickerOffersWhatThisComputerDecodes();
    void refusalNamesTheFiles_data();
    void refusalNamesTheFiles();
    void mimeData_data();
    void mimeData();

private:
    // Writes a solid image under name in m_folder and returns its path; later tests add files to
    // the same folder.
    QString write(const QString &name, QSize size, const char *format);

    // One folder for the whole run, shared by every test and removed when the test object is
    // destroyed.
    QTemporaryDir m_folder;
};

QString tst_AttachmentSource::write(const QString &name, QSize size, const char *format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::darkYellow);
    const QString path = m_folder.filePath(name);
    image.save(path, format);
    return path;
}

void tst_AttachmentSource::initTestCase()
{
    QVERIFY(m_folder.isValid());
    write(u"mara.png"_qs, {100, 100}, "png");
    // 4000 by 3000 is larger than any kept attachment, so loading must scale it down.
    write(u"set photo.jpg"_qs, {4000, 3000}, "jpeg");
    // Not an image: it must come back refused, by name.
    QFile notes(m_folder.filePath(u"notes.txt"_qs));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("not an image");
}

void tst_AttachmentSource::pickedFilesBecomeAttachmentsInOrder()
{
    AttachmentSource source;
    QWidget window;
    QWidget *askedWith = nullptr;
    // The picker is replaced so no dialog opens; it records which parent widget it was given.
    source.setFilePicker([&](QWidget *parent) {
        askedWith = parent;
        return QStringList{m_folder.filePath(u"set photo.jpg"_qs),
                           m_folder.filePath(u"notes.txt"_qs), m_folder.filePath(u"mara.png"_qs)};
    });

    const QStringList picked = source.pickFiles(&window);
    // pickFiles only returns paths; loading them is a separate step.
    const AttachmentBatch batch = QCoro::waitFor(AttachmentSource::load(picked));
    const QList<ChatAttachment> &attachments = batch.attachments;

    QCOMPARE(askedWith, &window);
    // The text file sits between the two images; it is left out without changing the order of the
    // others.
    QCOMPARE(names(attachments), (QStringList{u"set photo.jpg"_qs, u"mara.png"_qs}));
    QCOMPARE(batch.refused, QStringList{u"notes.txt"_qs});
    // 4000 by 3000 scaled to 1568 by 1176 keeps the 4:3 ratio (1568/4000 = 1176/3000 = 0.392).
    QCOMPARE(imageSize(attachments[0]), QSize(1568, 1176));
    QCOMPARE(imageSize(attachments[1]), QSize(100, 100));
    QVERIFY(attachments[0].id != attachments[1].id);
}

// Every type offered decodes here, and WebP and TIFF do (their reader is a plug-in package).
void tst_AttachmentSource::pickerOffersWhatThisComputerDecodes()
{
    // Suffixes are taken from every "*.ext" pattern in the filter text.
    const QString filter = AttachmentSource::nameFilter();
    QStringList suffixes;
    for (const QRegularExpressionMatch &match :
         QRegularExpression(u"\\*\\.(\\w+)"_qs).globalMatch(filter))
        suffixes << match.captured(1);
    QVERIFY2(suffixes.contains(u"png"_qs) && suffixes.contains(u"jpg"_qs), qPrintable(filter));
    QVERIFY2(suffixes.contains(u"webp"_qs) && suffixes.contains(u"tiff"_qs), qPrintable(filter));
    const QList<QByteArray> readable = QImageReader::supportedImageFormats();
    // Any offered suffix this machine cannot read fails, with that suffix as the message.
    for (const QString &suffix : suffixes)
        QVERIFY2(readable.contains(suffix.toLatin1()), qPrintable(suffix));

    // Files in the two plug-in formats must load as attachments too, keeping their names and
    // order.
    write(u"still.webp"_qs, {64, 48}, "webp");
    write(u"scan.tiff"_qs, {64, 48}, "tiff");
    const AttachmentBatch batch = QCoro::waitFor(AttachmentSource::load(
        {m_folder.filePath(u"still.webp"_qs), m_folder.filePath(u"scan.tiff"_qs)}));
    QCOMPARE(names(batch.attachments), (QStringList{u"still.webp"_qs, u"scan.tiff"_qs}));
    QVERIFY(batch.refused.isEmpty());
}

void tst_AttachmentSource::refusalNamesTheFiles_data()
{
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QString>("message");
    // No names give an empty message, so there is nothing to show.
    QTest::newRow("none") << QStringList{} << QString();
    QTest::newRow("one") << QStringList{u"notes.txt"_qs}
                         << u"Not attached: “notes.txt” is not an image this computer can read."_qs;
    QTest::newRow("two") << QStringList{u"a.heic"_qs, u"b.txt"_qs}
                         << u"Not attached: “a.heic”, “b.txt” are not images this computer can "
                            "read."_qs;
    // Past three names the rest are counted: five names give the first three and "2 more".
    QTest::newRow("many are counted")
        << QStringList{u"1"_qs, u"2"_qs, u"3"_qs, u"4"_qs, u"5"_qs}
        << u"Not attached: “1”, “2”, “3” and 2 more are not images this computer can read."_qs;
}

void tst_AttachmentSource::refusalNamesTheFiles()
{
    QFETCH(QStringList, names);
    QFETCH(QString, message);
    QCOMPARE(AttachmentSource::refusalMessage(names), message);
}

void tst_AttachmentSource::mimeData_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QStringList>("otherUrls");
    QTest::addColumn<bool>("withImage");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<QStringList>("expected");
    // Dropped files keep only the images, in drop order; notes.txt goes to the refused list.
    QTest::newRow("image files, others refused")
        << QStringList{u"mara.png"_qs, u"notes.txt"_qs, u"set photo.jpg"_qs} << QStringList{}
        << false << true << QStringList{u"mara.png"_qs, u"set photo.jpg"_qs};
    // Pixels alone get a fixed name with a .jpg suffix.
    QTest::newRow("pasted pixels")
        << QStringList{} << QStringList{} << true << true << QStringList{u"Pasted image.jpg"_qs};
    // A file URL with pixels gives one attachment, named after the file, not two.
    QTest::newRow("a file with its pixels keeps the file's name")
        << QStringList{u"mara.png"_qs} << QStringList{} << true << true
        << QStringList{u"mara.png"_qs};
    // A web URL with pixels uses the pixels, under the pasted-image name.
    QTest::newRow("a web image with its pixels")
        << QStringList{} << QStringList{u"http://127.0.0.1:9/still.png"_qs} << true << true
        << QStringList{u"Pasted image.jpg"_qs};
    // A web URL with no pixels is not accepted and yields nothing.
    QTest::newRow("a web image alone")
        << QStringList{} << QStringList{u"http://127.0.0.1:9/still.png"_qs} << false << false
        << QStringList{};
    QTest::newRow("text only") << QStringList{} << QStringList{} << false << false << QStringList{};
}

void tst_AttachmentSource::mimeData()
{
    QFETCH(QStringList, files);
    QFETCH(QStringList, otherUrls);
    QFETCH(bool, withImage);
    QFETCH(bool, accepted);
    QFETCH(QStringList, expected);
    QList<QUrl> urls;
    for (const QString &file : files)
        urls << QUrl::fromLocalFile(m_folder.filePath(file));
    for (const QString &url : otherUrls)
        urls << QUrl(url);
    QMimeData data;
    // Text is set in every row, so text alone must never count as an attachment.
    data.setText(u"INT. STUDIO — DAY"_qs);
    if (!urls.isEmpty())
        data.setUrls(urls);
    if (withImage) {
        // A fully transparent ARGB image; it still comes out as a JPEG attachment.
        QImage pixels(50, 40, QImage::Format_ARGB32);
        pixels.fill(Qt::transparent);
        data.setImageData(pixels);
    }

    // canAccept answers synchronously; the batch below is checked separately.
    QCOMPARE(AttachmentSource::canAccept(data), accepted);
    const AttachmentBatch batch = QCoro::waitFor(AttachmentSource::fromMimeData(data));
    const QList<ChatAttachment> &attachments = batch.attachments;
    QCOMPARE(names(attachments), expected);
    // notes.txt is refused exactly when it was among the dropped files.
    QCOMPARE(batch.refused.contains(u"notes.txt"_qs), files.contains(u"notes.txt"_qs));
    // Every attachment, from a PNG file or from pasted pixels, is stored as JPEG.
    for (const ChatAttachment &attachment : attachments)
        QCOMPARE(attachment.mediaType, u"image/jpeg"_qs);
}

QTEST_MAIN(tst_AttachmentSource)
#include "tst_AttachmentSource.moc"
