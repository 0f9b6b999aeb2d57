/*
 * Tests ChatAttachment::load and jpegData. The rows expect readable images of any format to come
 * out as base64 JPEG, scaled down so the long edge is at most the given length and never scaled
 * up, each with a new id. Files go into a temporary folder that the test object owns and removes
 * with itself. decoded reads the result back with QImageReader to check both the size and the
 * format found in the bytes.
 */
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QTest>

#include "core/agent/ChatAttachment.h"
#include "core/agent/JpegData.h"

namespace {

QImage filled(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// The decoded attachment bytes and the format the reader saw in them.
std::pair<QImage, QByteArray> decoded(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer);
    // The format is read from the bytes before decoding, so it reflects the content, not a file
    // name.
    const QByteArray format = reader.format();
    return {reader.read(), format};
}

} // namespace

class tst_ChatAttachmentImage : public QObject {
    Q_OBJECT

private slots:
    void load_data();
    void load();
    void loadGivesEachAttachmentItsOwnId();
    void jpegSize_data();
    void jpegSize();
    void jpegIsOpaque();
    void nullImageGivesNoData();

private:
    QTemporaryDir m_folder;
};

void tst_ChatAttachmentImage::load_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<QSize>("expected");
    // Scaled so the long edge is 1568: 3000 × 1568 / 4000 = 1176.
    QTest::newRow("photo scaled to the long edge")
        << u"set photo.jpg"_qs << QSize(4000, 3000) << QByteArray("jpeg") << QSize(1568, 1176);
    QTest::newRow("small png kept at its size")
        << u"badge.png"_qs << QSize(100, 100) << QByteArray("png") << QSize(100, 100);
    // The width would scale to 1 × 1568 / 4000, which floors to 0, so it is kept at one pixel.
    QTest::newRow("thin strip keeps one pixel")
        << u"strip.png"_qs << QSize(1, 4000) << QByteArray("png") << QSize(1, 1568);
    QTest::newRow("bmp") << u"frame.bmp"_qs << QSize(20, 10) << QByteArray("bmp") << QSize(20, 10);
    // A text file with a .png name, so load must judge the content rather than the extension.
    QTest::newRow("not an image") << u"notes.png"_qs << QSize() << QByteArray() << QSize();
}

void tst_ChatAttachmentImage::load()
{
    QFETCH(QString, fileName);
    QFETCH(QSize, natural);
    QFETCH(QByteArray, format);
    QFETCH(QSize, expected);
    const QString path = m_folder.filePath(fileName);
    if (natural.isValid()) {
        // Saved in the row's format, so load starts from a png, jpeg or bmp file.
        QVERIFY(filled(natural, Qt::darkCyan).save(path, format.constData()));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("INT. STUDIO — DAY\n");
    }

    const std::optional<ChatAttachment> attachment = ChatAttachment::load(path);

    QCOMPARE(attachment.has_value(), expected.isValid());
    if (!attachment)
        return;
    QCOMPARE(attachment->name, fileName);
    // Every source format in these rows comes out as JPEG.
    QCOMPARE(attachment->mediaType, u"image/jpeg"_qs);
    QVERIFY(!attachment->id.isNull());
    // The base64 must hold no line breaks, and strict decoding fails on any stray character.
    QVERIFY(!attachment->dataBase64.contains(u'\n'));
    const QByteArray bytes = QByteArray::fromBase64(attachment->dataBase64.toLatin1(),
                                                    QByteArray::AbortOnBase64DecodingErrors);
    const auto [image, seenFormat] = decoded(bytes);
    QCOMPARE(seenFormat, QByteArray("jpeg"));
    QCOMPARE(image.size(), expected);
}

void tst_ChatAttachmentImage::loadGivesEachAttachmentItsOwnId()
{
    const QString path = m_folder.filePath(u"twice.png"_qs);
    QVERIFY(filled(QSize(8, 8), Qt::red).save(path));
    // Loading the same file twice gives two distinct ids, and a missing file gives no attachment.
    QVERIFY(ChatAttachment::load(path)->id != ChatAttachment::load(path)->id);
    QVERIFY(!ChatAttachment::load(m_folder.filePath(u"missing.png"_qs)));
}

void tst_ChatAttachmentImage::jpegSize_data()
{
    QTest::addColumn<QSize>("natural");
    QTest::addColumn<int>("longEdge");
    QTest::addColumn<QSize>("expected");
    QTest::newRow("portrait") << QSize(3000, 4000) << 1568 << QSize(1176, 1568);
    QTest::newRow("exactly the long edge") << QSize(1568, 200) << 1568 << QSize(1568, 200);
    // 999 × 500 / 1000 is 499.5, which becomes 499.
    QTest::newRow("floor, not round") << QSize(1000, 999) << 500 << QSize(500, 499);
    // 1 × 1568 / 1569 floors to 0, so the height is kept at one pixel.
    QTest::newRow("wide strip keeps one pixel") << QSize(1569, 1) << 1568 << QSize(1568, 1);
    QTest::newRow("never scaled up") << QSize(3, 2) << 1568 << QSize(3, 2);
}

void tst_ChatAttachmentImage::jpegSize()
{
    QFETCH(QSize, natural);
    QFETCH(int, longEdge);
    QFETCH(QSize, expected);
    const std::optional<QByteArray> jpeg = jpegData(filled(natural, Qt::blue), longEdge);
    QVERIFY(jpeg);
    QCOMPARE(decoded(*jpeg).first.size(), expected);
}

void tst_ChatAttachmentImage::jpegIsOpaque()
{
    const std::optional<QByteArray> jpeg = jpegData(filled(QSize(16, 16), Qt::transparent), 1568);
    QVERIFY(jpeg);
    const QImage image = decoded(*jpeg).first;
    // JPEG has no alpha channel, so the transparent source decodes to fully opaque pixels.
    QVERIFY(!image.hasAlphaChannel());
    QCOMPARE(qAlpha(image.pixel(8, 8)), 255);
}

void tst_ChatAttachmentImage::nullImageGivesNoData()
{
    // A null image yields neither bytes nor an attachment.
    QVERIFY(!jpegData(QImage(), 1568));
    QVERIFY(!ChatAttachment::fromImage(QImage(), u"Pasted image.jpg"_qs));
}

QTEST_GUILESS_MAIN(tst_ChatAttachmentImage)
#include "tst_ChatAttachmentImage.moc"
