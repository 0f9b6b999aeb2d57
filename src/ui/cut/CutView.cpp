/*
 * Hosts a cut's player, filmstrip and shot inspector, and drives playback from a clock ticked by a
 * timer while the view is shown. A tick, click, key or slider move updates m_clock and then calls
 * refreshPlayhead, which redraws the controls, marks the current filmstrip card and hands the shot
 * under the playhead to showShot. showShot chooses between the video of the shot's display take,
 * played through SlatePlayback with players from m_players, and the text slate, and it gets the
 * next shot's player ready. Session signals rebuild the outline, follow changed shots, refresh
 * after pin changes and open the render gate sheet.
 */
#include "ui/cut/CutView.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "core/cut/PlayheadSlider.h"
#include "core/service/MediaCache.h"
#include "core/session/ProjectSession.h"
#include "ui/cut/CutDeliverableControls.h"
#include "ui/cut/CutExportSheet.h"
#include "ui/cut/CutFonts.h"
#include "ui/cut/CutSlate.h"
#include "ui/cut/CutThumbnails.h"
#include "ui/cut/MediaShotPlayer.h"
#include "ui/cut/RenderGateSheet.h"
#include "ui/cut/ShipSheet.h"
#include "ui/cut/ShotCard.h"
#include "ui/cut/ShotInspector.h"
#include "ui/cut/SlatePlayback.h"
#include "ui/widgets/EmptyStateView.h"
#include "ui/widgets/FilmSymbol.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"

namespace {

// The playhead never gets narrower than this; the deliverable controls move below it first.
constexpr int MinimumPlayheadWidth = 120;

// A plain line in the palette's Mid colour, used between the player and the filmstrip and before
// the inspector.
QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

CutView::CutView(ProjectSession &session, const QString &deliverable, ServiceClient client,
                 QWidget *parent)
    : QWidget(parent)
    , m_cut(new CutSession(session, deliverable, std::move(client), this))
    , m_thumbnails(new CutThumbnails(*m_cut, this))
    , m_players([this](const QUrl &url) { return std::make_shared<MediaShotPlayer>(url); })
{
    setObjectName(u"cut-view"_qs);
    setAccessibleName(u"Cut"_qs);
    setAccessibleDescription(
        u"Space plays or pauses, Left and Right step between shots, Home goes to the start"_qs);
    setFocusPolicy(Qt::StrongFocus);

    // Page 0 is the empty state and page 1 the content; refreshOutline picks between them by
    // whether the timeline has any entries.
    m_pages = new QStackedWidget(this);
    auto *empty =
        new EmptyStateView(FilmSymbol::Kind::Film, u"No shots yet"_qs,
                           u"Ask the agent to break the script down into shots.yaml."_qs, m_pages);
    empty->setObjectName(u"cut-empty"_qs);
    m_pages->addWidget(empty);
    m_pages->addWidget(makeContent());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    m_tick.setInterval(CutPlayback::TickMilliseconds);
    m_tick.setTimerType(Qt::PreciseTimer);
    // refreshPlayhead runs only when the clock's tick reports true, not on every timeout.
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_clock.tick(timeline().total()))
            refreshPlayhead();
    });
    // The filmstrip, made above, follows the outline before the view does.
    connect(m_cut, &CutSession::outlineChanged, this, &CutView::refreshOutline);
    connect(m_cut, &CutSession::shotChanged, this, &CutView::followShot);
    connect(m_cut, &CutSession::pinsChanged, this, &CutView::refreshPlayhead);
    connect(m_cut, &CutSession::gatePriced, this, &CutView::showGate);
    // Run once here, so the page, playhead and slate match the session before any signal arrives.
    refreshOutline();
}

// The views of the cut's session (the content, an open sheet) go before the session: it is this
// view's first child, so it would otherwise be deleted first.
CutView::~CutView()
{
    // Only direct child widgets are deleted here; non-widget children such as the session and the
    // thumbnails are left to QObject's own teardown.
    qDeleteAll(findChildren<QWidget *>(Qt::FindDirectChildrenOnly));
}

std::optional<Take> CutView::displayTake(const QString &shotId) const
{
    return m_cut->displayTake(shotId);
}

bool CutView::isPinnedTake(const Take &take) const
{
    return m_cut->isPinnedTake(take);
}

ShotInspector *CutView::inspector() const
{
    return m_inspector.data();
}

ShotCard *CutView::cardFor(const QString &shotId) const
{
    return m_filmstrip->cardFor(shotId);
}

QImage CutView::thumbnail(const QString &shotId) const
{
    return m_thumbnails->thumbnail(shotId);
}

// ---- Layout --------------------------------------------------------------------------------

QWidget *CutView::makeContent()
{
    // The content takes the left side at stretch 1, followed by a divider and a host layout for
    // the inspector, both empty until a shot is selected.
    auto *split = new QWidget(m_pages);
    auto *sides = new QHBoxLayout(split);
    sides->setContentsMargins(0, 0, 0, 0);
    sides->setSpacing(0);
    auto *content = new QWidget(split);
    sides->addWidget(content, 1);
    m_inspectorDivider = divider(Qt::Vertical, split);
    m_inspectorDivider->hide();
    sides->addWidget(m_inspectorDivider);
    m_inspectorHost = new QVBoxLayout;
    m_inspectorHost->setContentsMargins(0, 0, 0, 0);
    sides->addLayout(m_inspectorHost);

    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *player = new QWidget(content);
    m_player = player;
    // It changes width with the window and when the inspector opens or closes.
    player->installEventFilter(this);
    auto *playerLayout = new QVBoxLayout(player);
    playerLayout->setContentsMargins(16, 16, 16, 16);
    playerLayout->setSpacing(12);
    m_slate = new CutSlate(player);
    // SlatePlayback draws into the slate; its visibleEnded signal lets a shot end on its video's
    // end instead of on the next tick.
    m_playback = new SlatePlayback(*m_slate, this);
    connect(m_playback, &SlatePlayback::visibleEnded, this, &CutView::cutAtEndOfShot);
    playerLayout->addWidget(m_slate, 1);
    playerLayout->addWidget(makeControlRow(), 0, Qt::AlignHCenter);
    column->addWidget(player, 1);
    column->addWidget(divider(Qt::Horizontal, content));

    // The filmstrip reads the session and the thumbnails itself; the view only hears which shot
    // was selected.
    m_filmstrip = new CutFilmstrip(*m_cut, *m_thumbnails, content);
    connect(m_filmstrip, &CutFilmstrip::shotSelected, this, &CutView::selectShot);
    column->addWidget(m_filmstrip);
    return split;
}

QWidget *CutView::makeControlRow()
{
    auto *row = new QWidget(this);
    // m_controlLines holds the main row as its first line; the deliverable controls go either into
    // that row or on a line of their own below it.
    m_controlLines = new QVBoxLayout(row);
    m_controlLines->setContentsMargins(0, 0, 0, 0);
    m_controlLines->setSpacing(8);
    auto *layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    m_controlLines->addLayout(layout);
    m_play = new SymbolButton(Symbol::PlayFill, 13, 1.4, 24, u"Play"_qs, row);
    m_play->setObjectName(u"cut-play"_qs);
    connect(m_play, &SymbolButton::clicked, this, [this] {
        // The same path as the Space key: toggle the clock, then redraw.
        m_clock.togglePlay(timeline().total());
        refreshPlayhead();
    });
    m_slider = new QSlider(Qt::Horizontal, row);
    m_slider->setObjectName(u"cut-playhead"_qs);
    m_slider->setAccessibleName(u"Playhead"_qs);
    m_slider->setMinimumWidth(MinimumPlayheadWidth);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const double total = timeline().total();
        const double seconds = PlayheadSlider::seconds(value, total);
        // A slider value less than one step away from the clock is ignored, so a drag landing on
        // the playhead's own step does not move the clock off its exact time: with ten steps a
        // second, a value 0.05 s from the playhead changes nothing.
        if (std::abs(seconds - m_clock.playhead()) * PlayheadSlider::stepsPerSecond(total) < 1)
            return;
        m_clock.setPlayhead(seconds);
        refreshPlayhead();
    });
    m_timecode = new PlainLabel(row);
    m_timecode->setObjectName(u"cut-timecode"_qs);
    m_timecode->setFont(CutFonts::monospaced(CutFonts::caption()));
    m_timecode->setForegroundRole(QPalette::PlaceholderText);
    layout->addWidget(m_play);
    layout->addWidget(m_slider);
    layout->addWidget(m_timecode);
    m_exportCut = new QPushButton(u"Export Cut…"_qs, row);
    m_exportCut->setObjectName(u"cut-export"_qs);
    connect(m_exportCut, &QPushButton::clicked, this, &CutView::showExportSheet);
    layout->addWidget(m_exportCut);
    m_controlRow = layout;
    m_deliverableControls = new CutDeliverableControls(*m_cut, row);
    connect(m_deliverableControls, &CutDeliverableControls::contentChanged, this,
            &CutView::placeDeliverableControls);
    connect(m_deliverableControls, &CutDeliverableControls::shipRequested, this,
            &CutView::showShipSheet);
    // Placed once now; the player's resizes and the controls' contentChanged signal place them
    // again later.
    placeDeliverableControls();
    return row;
}

// ---- Deliverable controls ------------------------------------------------------------------

bool CutView::eventFilter(QObject *watched, QEvent *event)
{
    // The player is the only watched object whose resize matters; every event still goes on to the
    // base filter.
    if (watched == m_player && event->type() == QEvent::Resize)
        placeDeliverableControls();
    return QWidget::eventFilter(watched, event);
}

// Beside the playhead when the player is wide enough for both at full size, else right-aligned
// on a line of their own: squeezed, their texts would be cut off.
void CutView::placeDeliverableControls()
{
    QWidget *controls = m_deliverableControls;
    QWidget *player = m_player;
    if (!controls || !player)
        return;
    const int spacing = m_controlRow->spacing();
    // The main row at full size: play button, playhead at its minimum, timecode, export button and
    // the controls, four gaps between those five widgets, and the player layout's left and right
    // margins.
    const int needed =
        m_play->sizeHint().width() + MinimumPlayheadWidth + m_timecode->sizeHint().width() +
        m_exportCut->sizeHint().width() + controls->sizeHint().width() + 4 * spacing +
        player->layout()->contentsMargins().left() + player->layout()->contentsMargins().right();
    const bool beside = player->width() >= needed;
    // The cast gives both branches a common type, since the row is horizontal and the lines layout
    // vertical.
    QBoxLayout *wanted = beside ? static_cast<QBoxLayout *>(m_controlRow) : m_controlLines;
    // When the controls already sit in the wanted layout nothing moves, so repeated resizes cost
    // only the width sums.
    if (controls->parentWidget() && wanted->indexOf(controls) >= 0)
        return;
    // Removing from both layouts means the move works from either side; the layout that does not
    // hold the controls is left unchanged.
    m_controlRow->removeWidget(controls);
    m_controlLines->removeWidget(controls);
    if (beside)
        m_controlRow->addWidget(controls);
    else
        m_controlLines->addWidget(controls, 0, Qt::AlignRight);
    controls->show();
}

void CutView::requestGate()
{
    m_cut->priceGate();
}

void CutView::showGate(const std::optional<CutDryRun> &gate, const std::optional<QString> &error)
{
    // The sheet deletes itself on close, so each pricing answer opens a fresh one.
    auto *sheet = new RenderGateSheet(m_cut->project().tabTitle(deliverable()), gate, error, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void CutView::showShipSheet()
{
    auto *sheet = new ShipSheet(*m_cut, m_cut->project().tabTitle(deliverable()), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

CutExportSheet *CutView::showExportSheet()
{
    auto *sheet = new CutExportSheet(*m_cut, m_cut->project().tabTitle(deliverable()), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
    // Returned so the caller can reach the sheet that was opened.
    return sheet;
}

// ---- Outline and filmstrip ---------------------------------------------------------------

void CutView::refreshOutline()
{
    const QList<CutTimeline::Entry> &entries = timeline().entries();
    // An empty outline shows the empty-state page instead of the player and filmstrip.
    m_pages->setCurrentIndex(entries.isEmpty() ? 0 : 1);
    // An edit may have removed or renamed the selected shot: its inspector goes with it.
    if (m_selectedShotId &&
        std::none_of(entries.cbegin(), entries.cend(), [this](const CutTimeline::Entry &entry) {
            return entry.id() == *m_selectedShotId;
        }))
        showInspector(std::nullopt);
    refreshPlayhead();
}

// ---- Playhead ------------------------------------------------------------------------------

void CutView::refreshPlayhead()
{
    const CutTimeline &cut = timeline();
    const double total = cut.total();
    const bool playing = m_clock.isPlaying();
    // The tick comes here ten times a second: only a change is drawn.
    if ((m_play->symbol() == Symbol::PauseFill) != playing)
        m_play->setSymbol(playing ? Symbol::PauseFill : Symbol::PlayFill,
                          playing ? u"Pause"_qs : u"Play"_qs);
    {
        // Blocked, so setting the range and value here does not run the slider's handler back into
        // the clock.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, PlayheadSlider::maximum(total));
        m_slider->setValue(PlayheadSlider::value(m_clock.playhead(), total));
    }
    m_timecode->setText(CutPlayback::timecode(m_clock.playhead()) + u" / "_qs +
                        CutPlayback::timecode(total));

    const std::optional<CutTimeline::Entry> current =
        cut.entryAt(CutPlayback::clampedPlayhead(m_clock.playhead(), total));
    m_filmstrip->setCurrent(current ? std::optional(current->id()) : std::nullopt);
    // Only a shot under the playhead becomes the lookup focus; with none, the session is not told.
    if (current)
        m_cut->setLookupFocus(current->id());
    showShot(current);
}

// The view shows the shot at the playhead and makes the next one ready: a change to any other
// shot (the answers of a long cut's lookups, mostly) leaves it as it is.
void CutView::followShot(const QString &shotId)
{
    const CutTimeline &cut = timeline();
    const QList<CutTimeline::Entry> &entries = cut.entries();
    const std::optional<CutTimeline::Entry> current =
        cut.entryAt(CutPlayback::clampedPlayhead(m_clock.playhead(), cut.total()));
    // With the playhead in the third shot, a change to the third or fourth shot refreshes and a
    // change to the fifth does not; with no current shot, every change refreshes.
    const qsizetype index = current ? entries.indexOf(*current) : -1;
    const bool shown =
        index >= 0 && (entries[index].id() == shotId ||
                       (index + 1 < entries.size() && entries[index + 1].id() == shotId));
    if (shown || !current)
        refreshPlayhead();
}

CutPlayback::EntryMedia CutView::entryMedia() const
{
    return [this](const CutTimeline::Entry &entry) -> std::optional<QUrl> {
        const std::optional<Take> take = displayTake(entry.id());
        return take ? CutPlayback::mediaURL(*take, &MediaCache::localURL) : std::nullopt;
    };
}

// The video of the shot's display take at the playhead's offset into the shot, with the next
// shot's player made ready meanwhile; the text slate when there is nothing to play.
void CutView::showShot(const std::optional<CutTimeline::Entry> &entry)
{
    const std::optional<Take> take = entry ? displayTake(entry->id()) : std::nullopt;
    const std::optional<QUrl> url =
        take ? CutPlayback::mediaURL(*take, &MediaCache::localURL) : std::nullopt;
    // Compared before m_activeUrl is replaced, so pauseAll below runs only when the shown media
    // actually changes.
    const bool changed = url != m_activeUrl;
    m_activeUrl = url;
    if (url) {
        const auto player =
            std::static_pointer_cast<MediaShotPlayer>(m_players.player(*url, false));
        // The offset into the shot: a playhead at 12.5 s in a shot starting at 10 s starts its
        // video 2.5 s in.
        m_playback->show(player, m_clock.isPlaying(), m_clock.playhead() - entry->start);
        m_slate->showBadge(CutPlayback::proxyBadgeText(*take), isPinnedTake(*take));
    } else {
        // With nothing to play, the playback is torn down before the text slate takes the picture.
        m_playback->teardown();
        m_slate->showText(entry);
    }
    // After the slate has taken the new player: an outgoing one it lets run out ignores this.
    if (changed)
        m_players.pauseAll(url);
    // Also after a shot with nothing to play, so the next video is ready when the playhead gets
    // there.
    if (!entry)
        return;
    // The next shot's URL is found by the same display-take rule through entryMedia, and its
    // player is requested with true where the current one used false.
    if (const std::optional<QUrl> next = CutPlayback::nextTakeUrl(*entry, timeline(), entryMedia()))
        m_players.player(*next, true);
}

// The tick would reach the next shot up to a tick late: when the shot's video ends just before
// its place in the cut does, the next shot starts now, so the picture changes on the boundary.
void CutView::cutAtEndOfShot()
{
    if (!m_clock.isPlaying())
        return;
    const CutTimeline &cut = timeline();
    const std::optional<CutTimeline::Entry> current =
        cut.entryAt(CutPlayback::clampedPlayhead(m_clock.playhead(), cut.total()));
    if (!current)
        return;
    const double end = current->start + double(current->shot.duration);
    // The cut happens only when the playhead is within the tolerance of the shot's end and that
    // end is not the end of the cut, so the last shot is left to the clock.
    if (end - m_clock.playhead() > CutPlayback::EndOfShotTolerance || end >= cut.total())
        return;
    // Setting the playhead exactly on the boundary puts it in the next shot, which refreshPlayhead
    // then shows.
    m_clock.setPlayhead(end);
    refreshPlayhead();
}

void CutView::selectShot(const QString &shotId)
{
    for (const CutTimeline::Entry &entry : timeline().entries()) {
        if (entry.id() != shotId)
            continue;
        // Selecting always moves the playhead to the shot's start, even for the shot already
        // selected; only its inspector is kept.
        m_clock.setPlayhead(entry.start);
        if (m_selectedShotId != shotId) {
            m_selectedShotId = shotId;
            showInspector(entry);
        }
        refreshPlayhead();
        // Revealed after refreshPlayhead has marked the current card.
        m_filmstrip->reveal(shotId);
        return;
    }
}

// A new inspector for every newly selected shot; it reads and rolls the takes of the cut.
void CutView::showInspector(const std::optional<CutTimeline::Entry> &entry)
{
    // Deleting a null pointer does nothing, so this also works when no inspector is open.
    delete m_inspector;
    m_inspectorDivider->setVisible(entry.has_value());
    if (!entry) {
        m_selectedShotId.reset();
        return;
    }
    m_inspector = new ShotInspector(*m_cut, *entry, this);
    connect(m_inspector, &ShotInspector::closeRequested, this, [this] {
        // Queued, so the inspector is not deleted while it is still emitting its own signal.
        QMetaObject::invokeMethod(
            this, [this] { showInspector(std::nullopt); }, Qt::QueuedConnection);
    });
    connect(m_inspector, &ShotInspector::goToSourceRequested, this,
            [this] { m_cut->project().open(shotsPath()); });
    m_inspectorHost->addWidget(m_inspector);
}

void CutView::stepShot(int direction)
{
    const CutTimeline &cut = timeline();
    const QList<CutTimeline::Entry> &entries = cut.entries();
    const std::optional<CutTimeline::Entry> current =
        cut.entryAt(CutPlayback::clampedPlayhead(m_clock.playhead(), cut.total()));
    if (!current)
        return;
    const qsizetype index = entries.indexOf(*current) + direction;
    // At either end the step does nothing: Left on the first shot leaves the playhead where it is.
    if (index >= 0 && index < entries.size())
        selectShot(entries[index].id());
}

void CutView::keyPressEvent(QKeyEvent *event)
{
    // Any modifier other than the keypad's passes the key to the base class, so keypad arrows
    // still step while modified keys do not.
    if (event->modifiers() & ~Qt::KeypadModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Space:
        m_clock.togglePlay(timeline().total());
        refreshPlayhead();
        return;
    case Qt::Key_Left:
        stepShot(-1);
        return;
    case Qt::Key_Right:
        stepShot(1);
        return;
    case Qt::Key_Home:
        m_clock.setPlayhead(0);
        refreshPlayhead();
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

void CutView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The timer runs only while the view is shown, so the clock of a hidden view is not ticked.
    m_tick.start();
}

void CutView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}
