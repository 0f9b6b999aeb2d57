#pragma once

#include <QImage>
#include <QWidget>

// An attachment's picture at 22 × 22 with rounded corners, or a drawn "photo" glyph when its
// bytes are not an image.
class AttachmentThumbnail final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AttachmentThumbnail)

public:
    explicit AttachmentThumbnail(const QString &dataBase64, QWidget *parent = nullptr);

    bool hasImage() const { return !m_image.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_image;
};
