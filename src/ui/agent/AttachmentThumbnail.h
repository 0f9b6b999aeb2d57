#pragma once

#include <exception>

#include <QImage>
#include <QWidget>

#include <QCoro/QCoroTask>

// An attachment's picture at 22 × 22 with rounded corners, or a drawn "photo" glyph when its
// bytes are not an image. The picture is decoded on the thread pool at the size it is shown at,
// so a row of chips for large photos appears without a pause; until then the square is empty.
class AttachmentThumbnail final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentThumbnail)

public:
    explicit AttachmentThumbnail(const QString &dataBase64, QWidget *parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    // Whether decoding is over, with a picture or without one.
    bool isDecoded() const { return m_decoded; }
    // The decoded picture's size in pixels: at most the square's size on this screen.
    QSize imageSize() const { return m_image.size(); }
    QSize sizeHint() const override;

signals:
    void decoded();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QCoro::Task<void> decode(QString dataBase64, QSize pixels);
    void decodeFailed(std::exception_ptr error);
    void setDecoded(QImage image);

    QImage m_image;
    bool m_decoded = false;
};
