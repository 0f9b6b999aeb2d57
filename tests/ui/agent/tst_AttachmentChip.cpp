/*
 * Checks the chip that stands for one image attachment: its remove button, its thumbnail and its
 * name label, plus a screenshot of three chips side by side. Chips are built from ChatAttachment
 * values whose pixels are base64 JPEG bytes made here. Children are found by object name or by
 * type. Thumbnails decode on the thread pool, so tests wait with QTRY_VERIFY before reading the
 * decoded result.
 */
#include <cmath>

#include <QBuffer>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "support/ImageBomb.h"
#include "ui/agent/AttachmentChip.h"
#include "ui/agent/AttachmentThumbnail.h"
#include "ui/support/Screenshots.h"

namespace {

// Encodes a solid-colour image of the given size as JPEG and returns its bytes in base64, the form
// a ChatAttachment carries.
QString jpegBase64(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "jpeg");
    return QString::fromLatin1(bytes.toBase64());
}

// Each call gets a fresh random id, so two attachments made here never share one; the media type
// is JPEG whatever the data holds.
ChatAttachment attachment(const QString &name, const QString &dataBase64)
{
    return ChatAttachment{QUuid::createUuid(), name, u"image/jpeg"_qs, dataBase64};
}

} // namespace

class tst_AttachmentChip : public QObject {
    Q_OBJECT

private slots:
    void removeNamesTheAttachment();
    void thumbnail_data();
    void thumbnail();
    void longNameIsElided();
    void screenshot();
};

void tst_AttachmentChip::removeNamesTheAttachment()
{
    const ChatAttachment photo = attachment(u"mara.jpg"_qs, jpegBase64({40, 30}, Qt::darkRed));
    AttachmentChip chip(photo);
    QSignalSpy removed(&chip, &AttachmentChip::removeRequested);
    auto *remove = chip.findChild<QToolButton *>(u"agent-attachment-remove"_qs);
    // The tooltip stays generic while the accessible name carries the file name, so a screen
    // reader can tell one chip's button from another's.
    QCOMPARE(remove->toolTip(), u"Remove"_qs);
    QCOMPARE(remove->accessibleName(), u"Remove mara.jpg"_qs);
    QTest::mouseClick(remove, Qt::LeftButton);
    QCOMPARE(removed.size(), 1);
    // The signal's first argument is the attachment's id, not its name.
    QCOMPARE(removed.first().first().value<QUuid>(), photo.id);
}

void tst_AttachmentChip::thumbnail_data()
{
    QTest::addColumn<QString>("dataBase64");
    QTest::addColumn<bool>("hasImage");
    // A large photo that must decode and still end up no bigger than the 22-pixel thumbnail.
    QTest::newRow("jpeg") << jpegBase64({1568, 1176}, Qt::darkGreen) << true;
    QTest::newRow("not an image") << QString::fromLatin1(QByteArray("plain text").toBase64())
                                  << false;
    // Neither base64 nor an image: the chip ends with no image instead of failing.
    QTest::newRow("not base64") << u"%%%"_qs << false;
    QTest::newRow("empty") << QString() << false;
    // A PNG from ImageBomb::png with 100000 by 100000 as its arguments; this row expects no image.
    QTest::newRow("bomb") << QString::fromLatin1(ImageBomb::png(100000, 100000).toBase64())
                          << false;
}

void tst_AttachmentChip::thumbnail()
{
    QFETCH(QString, dataBase64);
    QFETCH(bool, hasImage);
    AttachmentChip chip(attachment(u"still.jpg"_qs, dataBase64));
    const auto *thumbnail = chip.findChild<AttachmentThumbnail *>();
    // Decoding happens on the thread pool: making the chip returns before it.
    QVERIFY(!thumbnail->isDecoded());
    // Checked before any wait, so the test sees the pending state.
    QVERIFY(!thumbnail->hasImage());
    QTRY_VERIFY(thumbnail->isDecoded());
    QCOMPARE(thumbnail->hasImage(), hasImage);
    QCOMPARE(thumbnail->size(), QSize(22, 22));
    // At the size shown, not the photo's.
    const int shown = int(std::ceil(22 * chip.devicePixelRatioF()));
    QVERIFY(thumbnail->imageSize().width() <= shown && thumbnail->imageSize().height() <= shown);
}

void tst_AttachmentChip::longNameIsElided()
{
    const QString name = u"a very long reference photo name for the lead character.jpg"_qs;
    AttachmentChip chip(attachment(name, QString()));
    // Shown so the label is laid out at a real width it can elide against.
    chip.show();
    const auto *label = chip.findChild<QLabel *>(u"agent-attachment-name"_qs);
    QVERIFY(label->text() != name);
    QVERIFY(label->text().endsWith(u'…'));
    QVERIFY(label->width() <= 120);
    QCOMPARE(label->toolTip(), name);
}

void tst_AttachmentChip::screenshot()
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    row->setSpacing(6);
    row->addWidget(new AttachmentChip(
        attachment(u"mara.jpg"_qs, jpegBase64({400, 300}, QColor(0xc0, 0x6a, 0x3a))), &host));
    // "AAAA" is valid base64 for bytes that are no image, so this chip shows the no-image state.
    row->addWidget(new AttachmentChip(attachment(u"broken.heic"_qs, u"AAAA"_qs), &host));
    row->addWidget(new AttachmentChip(
        attachment(u"a very long reference photo name for the lead character.jpg"_qs,
                   jpegBase64({300, 400}, QColor(0x3a, 0x6a, 0xc0))),
        &host));
    row->addStretch();
    host.resize(host.sizeHint());
    // Every decode is awaited, so no chip is captured half drawn.
    for (const AttachmentThumbnail *thumbnail : host.findChildren<AttachmentThumbnail *>())
        QTRY_VERIFY(thumbnail->isDecoded());
    Screenshots::save(&host, u"agent-attachment-chips"_qs);
}

QTEST_MAIN(tst_AttachmentChip)
#include "tst_AttachmentChip.moc"
