/*
 * Shows one take's video by drawing its player's last frame, scaled to fit and centred, inside a
 * black rounded rectangle, and repainting whenever the player reports a frame. The widget owns the
 * player and prerolls it as soon as it is built, so a frame can appear before anything plays. The
 * play button toggles the player, and the button's glyph follows the player's playing state,
 * whether the button or the player itself changed it.
 */
#include "ui/cut/TakeVideoPlayer.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/cut/MediaShotPlayer.h"
#include "ui/widgets/SymbolButton.h"

TakeVideoPlayer::TakeVideoPlayer(const QUrl &url, QWidget *parent)
    : QWidget(parent)
    , m_url(url)
    , m_player(std::make_unique<MediaShotPlayer>(url))
    , m_play(new SymbolButton(Symbol::PlayFill, 11, 1.2, 22, u"Play"_qs, this))
{
    setObjectName(u"cut-take-player"_qs);
    setAccessibleName(u"Take video"_qs);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_play->setObjectName(u"cut-take-play"_qs);
    // Light behind the glyph, so it reads over any frame in either appearance.
    m_play->setStyleSheet(
        u"QToolButton { background: rgba(255, 255, 255, 215); border-radius: 11px; }"_qs);
    connect(m_play, &SymbolButton::clicked, this, &TakeVideoPlayer::togglePlay);
    connect(m_player.get(), &MediaShotPlayer::frameArrived, this, [this] { update(); });
    connect(m_player.get(), &MediaShotPlayer::playingChanged, this, &TakeVideoPlayer::showState);
    m_player->preroll();
}

TakeVideoPlayer::~TakeVideoPlayer() = default;

void TakeVideoPlayer::togglePlay()
{
    if (m_player->isPlaying())
        m_player->pause();
    else
        m_player->play();
    // Called here as well as on playingChanged; showState changes nothing when the glyph already
    // matches, so the second call is harmless.
    showState();
}

void TakeVideoPlayer::showState()
{
    const bool playing = m_player->isPlaying();
    // The glyph shows Pause only while the player plays, and it is set only when it disagrees with
    // the player.
    if ((m_play->symbol() == Symbol::PauseFill) != playing)
        m_play->setSymbol(playing ? Symbol::PauseFill : Symbol::PlayFill,
                          playing ? u"Pause"_qs : u"Play"_qs);
}

void TakeVideoPlayer::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Kept in the bottom-left corner, 8 pixels in from both edges, after every resize.
    m_play->move(8, height() - m_play->height() - 8);
}

void TakeVideoPlayer::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath rounded;
    rounded.addRoundedRect(QRectF(rect()), 6, 6);
    // Filled before the frame is checked, so the widget shows black while lastFrame is still null.
    painter.fillPath(rounded, Qt::black);
    const QImage &frame = m_player->lastFrame();
    if (frame.isNull())
        return;
    QSizeF fitted = frame.size();
    // The largest size with the frame's aspect that fits the widget: a 1920x1080 frame in a
    // 236x140 widget becomes 236x132.75, centred with about 3.6 pixels above and below.
    fitted.scale(size(), Qt::KeepAspectRatio);
    // The clip makes the frame's corners follow the rounded rectangle.
    painter.setClipPath(rounded);
    painter.drawImage(
        QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted),
        frame);
}
