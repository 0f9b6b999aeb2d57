/*
 * Plays one audio file of the project from a two-page stack: page 0 is the "unavailable" empty
 * state and page 1 the player page, with a glyph, the file name, a play button, a position slider
 * and a time label. The constructor shows page 1 only when EditorPaneRules gives a local media
 * path for the file. The QMediaPlayer is made later, by load on the first show. A playback error
 * or invalid media turns the stack back to page 0, and only the constructor ever selects page 1.
 * The player's duration and position signals drive the slider and the label through showPosition.
 */
#include "ui/editor/AudioFileView.h"

#include <QAudioOutput>
#include <QHBoxLayout>
#include <QMediaPlayer>
#include <QSlider>
#include <QStackedWidget>
#include <QUrl>
#include <QVBoxLayout>

#include "core/cut/CutPlayback.h"
#include "core/editor/EditorEmptyState.h"
#include "core/editor/EditorPaneRules.h"
#include "core/session/ProjectSession.h"
#include "ui/widgets/EmptyStateView.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"
#include "ui/widgets/SymbolGlyph.h"

using namespace Qt::StringLiterals;

namespace {

// Caps on the controls row; its minimum width is two thirds of the maximum, 320 pixels.
constexpr int PlayerMaximumWidth = 480;
constexpr int PlayerMaximumHeight = 64;

} // namespace

AudioFileView::AudioFileView(ProjectSession &session, const QString &path, QWidget *parent)
    : QWidget(parent)
    , m_pages(new QStackedWidget(this))
{
    setObjectName(u"audio-viewer"_s);
    // The last segment of the path: "sounds/intro.wav" gives "intro.wav".
    const QString name = path.section(u'/', -1);
    setAccessibleName(name);
    // The empty state is added first, so it is index 0, which isUnavailable and showUnavailable
    // rely on.
    const EditorEmptyState state = EditorEmptyState::audioUnavailable();
    m_pages->addWidget(new EmptyStateView(symbolNamed(state.symbol).value_or(Symbol::Doc),
                                          state.title, state.description, m_pages));
    // makePlayerPage sets m_play, m_position and m_time, which showPosition and the playback-state
    // slot use later.
    m_pages->addWidget(makePlayerPage(name));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    const auto file = session.files().index().constFind(path);
    // The binary flag is known only for a file node in the index; a missing path or a group passes
    // nullopt to mediaFilePath.
    const std::optional<bool> binary = file != session.files().index().cend() && !file->isGroup()
                                           ? std::optional(file->isBinary)
                                           : std::nullopt;
    m_source = EditorPaneRules::mediaFilePath(path, binary, session.localURL());
    // With no media path the player page is never shown, and load makes no player.
    m_pages->setCurrentIndex(m_source ? 1 : 0);
}

AudioFileView::~AudioFileView() = default;

bool AudioFileView::isUnavailable() const
{
    // True from the start when there is no source, or after any playback error.
    return m_pages->currentIndex() == 0;
}

QWidget *AudioFileView::makePlayerPage(const QString &name)
{
    auto *page = new QWidget(m_pages);
    auto *column = new QVBoxLayout(page);
    column->setSpacing(16);
    column->addStretch();
    column->addWidget(new SymbolGlyph(Symbol::Waveform, 44, 2.0, page), 0, Qt::AlignHCenter);
    auto *title = new PlainLabel(name, page);
    QFont headline = title->font();
    headline.setBold(true);
    title->setFont(headline);
    column->addWidget(title, 0, Qt::AlignHCenter);

    auto *controls = new QWidget(page);
    controls->setMaximumSize(PlayerMaximumWidth, PlayerMaximumHeight);
    auto *row = new QHBoxLayout(controls);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    m_play = new SymbolButton(Symbol::PlayFill, 13, 1.4, 24, u"Play"_s, controls);
    m_play->setObjectName(u"audio-play"_s);
    connect(m_play, &SymbolButton::clicked, this, [this] {
        // A click before load has made a player does nothing.
        if (!m_player)
            return;
        if (m_player->playbackState() == QMediaPlayer::PlayingState)
            m_player->pause();
        else
            m_player->play();
    });
    m_position = new QSlider(Qt::Horizontal, controls);
    m_position->setObjectName(u"audio-position"_s);
    m_position->setAccessibleName(u"Position"_s);
    // Slider values are milliseconds, as setPosition takes them; sliderMoved comes from the user's
    // drag, so the setValue calls in showPosition never seek.
    connect(m_position, &QSlider::sliderMoved, this, [this](int ms) {
        if (m_player)
            m_player->setPosition(ms);
    });
    m_time = new PlainLabel(controls);
    m_time->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(m_play);
    row->addWidget(m_position, 1);
    row->addWidget(m_time);
    column->addWidget(controls, 0, Qt::AlignHCenter);
    column->addStretch();
    // Two thirds of the maximum width, 320 pixels, so the slider keeps some length when the page
    // narrows.
    controls->setMinimumWidth(PlayerMaximumWidth * 2 / 3);
    return page;
}

void AudioFileView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on every show, but load returns at once after the first.
    load();
}

void AudioFileView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // A hidden view, such as one in a background tab, is paused rather than left playing.
    if (m_player)
        m_player->pause();
}

// Made once, on the first show; it does not start playing by itself.
void AudioFileView::load()
{
    // The player is made at most once, and never without a source.
    if (m_player || !m_source)
        return;
    m_player = new QMediaPlayer(this);
    // The output is a child of the player, so it goes with it; without an output the player has
    // nowhere to send sound.
    m_player->setAudioOutput(new QAudioOutput(m_player));
    connect(m_player, &QMediaPlayer::errorOccurred, this, &AudioFileView::showUnavailable);
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                // An invalid source reported as a status rather than an error also shows the empty
                // state.
                if (status == QMediaPlayer::InvalidMedia)
                    showUnavailable();
            });
    connect(m_player, &QMediaPlayer::durationChanged, this, &AudioFileView::showPosition);
    connect(m_player, &QMediaPlayer::positionChanged, this, &AudioFileView::showPosition);
    connect(m_player, &QMediaPlayer::playbackStateChanged, this,
            [this](QMediaPlayer::PlaybackState state) {
                const bool playing = state == QMediaPlayer::PlayingState;
                m_play->setSymbol(playing ? Symbol::PauseFill : Symbol::PlayFill,
                                  playing ? u"Pause"_s : u"Play"_s);
            });
    m_player->setSource(QUrl::fromLocalFile(*m_source));
    // Fills the label before the player reports a duration; both values read as zero then.
    showPosition();
}

void AudioFileView::showUnavailable()
{
    m_pages->setCurrentIndex(0);
}

void AudioFileView::showPosition()
{
    const qint64 duration = m_player ? m_player->duration() : 0;
    const qint64 position = m_player ? m_player->position() : 0;
    // Range and value are milliseconds cast to int, which holds about 24.8 days at most.
    m_position->setRange(0, int(duration));
    // While the user holds the handle, position updates leave it where it is dragged.
    if (!m_position->isSliderDown())
        m_position->setValue(int(position));
    // Milliseconds become seconds for the timecode: a position of 90500 ms is 90.5.
    m_time->setText(CutPlayback::timecode(position / 1000.0) + u" / "_s +
                    CutPlayback::timecode(duration / 1000.0));
}
