#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

#include "core/agent/BoundedImage.h"

class ProjectSession;
class QStackedLayout;

// An image file of the project, read from the clone off the UI thread, scaled to fit (never
// above its natural size) with a 16-point inset. "Image unavailable" when it cannot be read,
// "Image too large" with its size when decoding it would pass the limit for one image.
class ImageFileView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ImageFileView)

public:
    ImageFileView(ProjectSession &session, const QString &path, QWidget *parent = nullptr);

    // Null until the image has loaded.
    const QImage &image() const { return m_image; }
    bool isUnavailable() const { return m_unavailable; }

signals:
    void loaded();

private:
    void show(const BoundedImage::Decoded &decoded);

    QStackedLayout *m_stack;
    QWidget *m_canvas;
    QImage m_image;
    bool m_unavailable = false;
};
