#pragma once

#include <optional>

#include <QImage>
#include <QWidget>

#include "core/cut/CutTimeline.h"

class ProxyBadge;

// The cut's picture: a black 16:9 frame with rounded corners, as large as its room allows,
// showing the video frame of the shot under the playhead, or for a shot with nothing to play
// its scene's slugline, its id, its intent and "Unrendered".
class CutSlate final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutSlate)

public:
    static constexpr qreal Corner = 12;

    explicit CutSlate(QWidget *parent = nullptr);

    // The shot the text slate describes; none shows a plain black frame.
    void showText(const std::optional<CutTimeline::Entry> &entry);
    // A video frame of the playing take, with its proxy badge.
    void showFrame(const QImage &frame);
    void showBadge(const QString &text, bool pinned);
    bool isShowingVideo() const { return m_video; }
    const QImage &frame() const { return m_frame; }
    ProxyBadge *badge() const { return m_badge; }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QRectF pictureRect() const;
    void paintText(QPainter &painter, const QRectF &picture) const;
    void placeBadge();

    std::optional<CutTimeline::Entry> m_entry;
    bool m_video = false;
    QImage m_frame;
    ProxyBadge *m_badge;
};
