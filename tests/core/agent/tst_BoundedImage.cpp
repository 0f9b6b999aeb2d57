/*
 * Tests BoundedImage::readBytes, which decodes image bytes, optionally shrunk to fit a size. For
 * an image over the allocation limit it decodes nothing and reports the byte size instead. It also
 * checks that applyProcessLimit sets Qt's image reader limit to the InputLimits value.
 */
#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QTest>

#include "core/agent/BoundedImage.h"
#include "core/base/InputLimits.h"
#include "support/ImageBomb.h"

namespace {

QByteArray encoded(QSize size, const char *format)
{
    // A solid RGB32 image encoded in `format` into memory, so the decoder sees real file bytes.
    QImage image(size, QImage::Format_RGB32);
    image.fill(QColor(40, 120, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

} // namespace

class tst_BoundedImage : public QObject {
    Q_OBJECT

private slots:
    void sizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("fit");
        QTest::addColumn<QSize>("decoded");   // invalid: nothing decoded
        QTest::addColumn<qint64>("tooLarge"); // 0: within the limit

        const QByteArray bomb = ImageBomb::png(100000, 100000);
        // The reported size is width × height × 4, here 100000 × 100000 × 4 = 40000000000 bytes.
        // It is the same whether or not a fit size is given.
        QTest::newRow("bomb") << bomb << QSize() << QSize() << qint64(40000000000);
        QTest::newRow("bomb, shown small")
            << bomb << QSize(280, 280) << QSize() << qint64(40000000000);
        // 8193 × 8193 × 4 bytes is just over 256 MB.
        QTest::newRow("just over the limit")
            << ImageBomb::png(8193, 8193) << QSize() << QSize() << qint64(8193LL * 8193 * 4);
        // Fitting keeps the aspect ratio: 400 × 300 into 100 × 100 gives 100 × 75.
        QTest::newRow("PNG shown smaller")
            << encoded(QSize(400, 300), "PNG") << QSize(100, 100) << QSize(100, 75) << qint64(0);
        QTest::newRow("JPEG shown smaller")
            << encoded(QSize(300, 400), "JPEG") << QSize(100, 100) << QSize(75, 100) << qint64(0);
        QTest::newRow("never scaled up")
            << encoded(QSize(64, 40), "PNG") << QSize(280, 280) << QSize(64, 40) << qint64(0);
        QTest::newRow("natural size")
            << encoded(QSize(64, 40), "PNG") << QSize() << QSize(64, 40) << qint64(0);
        QTest::newRow("not an image") << QByteArray("hello") << QSize() << QSize() << qint64(0);
    }

    void sizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, fit);
        QFETCH(QSize, decoded);
        QFETCH(qint64, tooLarge);
        const BoundedImage::Decoded image = BoundedImage::readBytes(bytes, fit);
        // A null QImage has size 0 × 0, so an invalid expected size stands for nothing decoded.
        QCOMPARE(image.image.size(), decoded.isValid() ? decoded : QSize(0, 0));
        // value_or(0) lets rows within the limit compare against 0.
        QCOMPARE(image.tooLargeBytes.value_or(0), tooLarge);
    }

    void processLimitIsTheInputLimit()
    {
        // The limit is process-wide, so it is read back from QImageReader itself.
        BoundedImage::applyProcessLimit();
        QCOMPARE(QImageReader::allocationLimit(), InputLimits::imageAllocationMegabytes);
    }
};

QTEST_GUILESS_MAIN(tst_BoundedImage)
#include "tst_BoundedImage.moc"
