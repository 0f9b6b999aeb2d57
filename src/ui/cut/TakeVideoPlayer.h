#pragma once

#include <memory>

#include <QUrl>
#include <QWidget>

class MediaShotPlayer;
class SymbolButton;

// One take's video in the shot inspector, 16:9 with rounded corners, showing its first frame
// until the play button starts it. It has a player of its own, outside the cut's player cache.
class TakeVideoPlayer final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TakeVideoPlayer)

public:
    explicit TakeVideoPlayer(const QUrl &url, QWidget *parent = nullptr);
    ~TakeVideoPlayer() override;

    const QUrl &url() const { return m_url; }
    MediaShotPlayer *player() const { return m_player.get(); }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return width * 9 / 16; }
    QSize sizeHint() const override { return {236, 133}; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void togglePlay();
    void showState();

    QUrl m_url;
    std::unique_ptr<MediaShotPlayer> m_player;
    SymbolButton *m_play;
};
