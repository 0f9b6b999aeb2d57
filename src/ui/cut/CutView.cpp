#include "ui/cut/CutView.h"

#include <chrono>

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <qcoro/qcorosignal.h>

#include "core/base/ProjectLayout.h"
#include "core/base/UserFacingError.h"
#include "core/cut/CutVideoModel.h"
#include "core/cut/GateTexts.h"
#include "core/cut/SceneGroup.h"
#include "core/cut/ShotsOutline.h"
#include "core/project/ProjectTree.h"
#include "core/service/MediaCache.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ProjectSession.h"
#include "ui/cut/CutFonts.h"
#include "ui/cut/CutSlate.h"
#include "ui/cut/InsertCard.h"
#include "ui/cut/MediaShotPlayer.h"
#include "ui/cut/RenderGateSheet.h"
#include "ui/cut/ShipSheet.h"
#include "ui/cut/ShippedBadge.h"
#include "ui/cut/ShotCard.h"
#include "ui/cut/ShotInspector.h"
#include "ui/cut/SlatePlayback.h"
#include "ui/widgets/EmptyStateView.h"
#include "ui/widgets/FilmSymbol.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"

namespace {

// The slider counts milliseconds: a QSlider holds integers only.
constexpr double SliderScale = 1000.0;
// The playhead never gets narrower than this; the deliverable controls move below it first.
constexpr int MinimumPlayheadWidth = 120;

QFrame *divider(Qt::Orientation orientation, QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(orientation == Qt::Horizontal ? QFrame::HLine : QFrame::VLine);
    line->setFrameShadow(QFrame::Plain);
    line->setForegroundRole(QPalette::Mid);
    return line;
}

} // namespace

CutView::CutView(ProjectSession &session, const QString &deliverable, QWidget *parent)
    : QWidget(parent)
    , m_session(session)
    , m_deliverable(deliverable)
    , m_players([this](const QUrl &url) { return std::make_shared<MediaShotPlayer>(url); })
{
    setObjectName(u"cut-view"_qs);
    setAccessibleName(u"Cut"_qs);
    setAccessibleDescription(
        u"Space plays or pauses, Left and Right step between shots, Home goes to the start"_qs);
    setFocusPolicy(Qt::StrongFocus);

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
    connect(&m_tick, &QTimer::timeout, this, [this] {
        if (m_clock.tick(timeline().total()))
            refreshPlayhead();
    });
    // The lock file appears with the first pin and goes with the last.
    const auto followFile = [this](const QString &path) {
        if (path == shotsPath())
            refreshOutline();
        else if (path == ProjectLayout::lockFile)
            refreshStatuses();
        else if (path == ProjectLayout::manifestFile)
            refreshDeliverableControls();
    };
    connect(&session.files(), &ProjectFiles::fileContentsChanged, this, followFile);
    connect(&session.files(), &ProjectFiles::fileAdded, this, followFile);
    connect(&session.files(), &ProjectFiles::fileRemoved, this, followFile);
    connect(&session.files(), &ProjectFiles::filesChanged, this, &CutView::refreshOutline);
    refreshOutline();
    refreshDeliverableControls();
}

CutView::~CutView() = default;

QString CutView::shotsPath() const
{
    return m_deliverable + u"/shots.yaml"_qs;
}

QString CutView::shotsText() const
{
    return m_session.files().index().value(shotsPath()).contents;
}

const CutTimeline &CutView::timeline()
{
    return m_outline.timeline(shotsText());
}

CutTakes::PinnedCas CutView::pinnedCas() const
{
    return
        [session = &m_session](const QString &inputHash) { return session->pinnedCas(inputHash); };
}

std::optional<Take> CutView::displayTake(const QString &shotId) const
{
    return CutTakes::displayTake(m_takesByShot.value(shotId), pinnedCas());
}

bool CutView::isPinnedTake(const Take &take) const
{
    return CutTakes::isPinnedTake(take, pinnedCas());
}

ShotInspector *CutView::inspector() const
{
    return m_inspector.data();
}

ShotCard *CutView::cardFor(const QString &shotId) const
{
    return m_cards.value(shotId);
}

void CutView::setTakes(const QString &shotId, const QList<Take> &takes)
{
    m_takesByShot.insert(shotId, takes);
    if (ShotCard *card = cardFor(shotId))
        card->setStatus(CutTakes::cardStatus(takes, pinnedCas()));
    refreshPlayhead();
    startLoadingThumbnails();
}

QImage CutView::thumbnail(const QString &shotId) const
{
    const std::optional<Take> take = displayTake(shotId);
    const std::optional<QString> key = take ? CutTakes::mediaKey(*take) : std::nullopt;
    return key ? m_thumbnails.value(*key) : QImage();
}

void CutView::showThumbnails()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setThumbnail(thumbnail(it.key()));
}

// ---- Layout --------------------------------------------------------------------------------

QWidget *CutView::makeContent()
{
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
    m_playback = new SlatePlayback(*m_slate, this);
    connect(m_playback, &SlatePlayback::visibleEnded, this, &CutView::cutAtEndOfShot);
    playerLayout->addWidget(m_slate, 1);
    playerLayout->addWidget(makeControlRow(), 0, Qt::AlignHCenter);
    column->addWidget(player, 1);
    column->addWidget(divider(Qt::Horizontal, content));

    m_filmstrip = new QScrollArea(content);
    m_filmstrip->setObjectName(u"cut-filmstrip"_qs);
    m_filmstrip->setAccessibleName(u"Filmstrip"_qs);
    m_filmstrip->setFixedHeight(FilmstripHeight);
    m_filmstrip->setFrameShape(QFrame::NoFrame);
    m_filmstrip->setWidgetResizable(true);
    m_filmstrip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_filmstrip->setFocusPolicy(Qt::NoFocus);
    m_filmstrip->setBackgroundRole(QPalette::Window);
    column->addWidget(m_filmstrip);
    return split;
}

QWidget *CutView::makeControlRow()
{
    auto *row = new QWidget(this);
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
        m_clock.togglePlay(timeline().total());
        refreshPlayhead();
    });
    m_slider = new QSlider(Qt::Horizontal, row);
    m_slider->setObjectName(u"cut-playhead"_qs);
    m_slider->setAccessibleName(u"Playhead"_qs);
    m_slider->setMinimumWidth(MinimumPlayheadWidth);
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const double seconds = value / SliderScale;
        if (std::abs(seconds - m_clock.playhead()) * SliderScale < 1)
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
    m_controlRow = layout;
    return row;
}

// ---- Deliverable controls ------------------------------------------------------------------

// The video model, "Render…" and "Ship…", or once shipped the badge and "Start Revision…".
void CutView::refreshDeliverableControls()
{
    const bool shipped = m_session.isShipped(m_deliverable);
    if (m_inspector)
        m_inspector->setLocked(shipped);
    if (m_deliverableControls && m_controlsShipped == shipped && shipped)
        return;
    QWidget *previous = m_deliverableControls;
    m_deliverableControls = shipped ? makeShippedControls(this) : makeOpenControls(this);
    m_controlsShipped = shipped;
    if (previous) {
        previous->hide();
        previous->deleteLater();
    }
    m_deliverableControls->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    placeDeliverableControls();
}

bool CutView::eventFilter(QObject *watched, QEvent *event)
{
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
    const int needed = m_play->sizeHint().width() + MinimumPlayheadWidth +
                       m_timecode->sizeHint().width() + controls->sizeHint().width() + 3 * spacing +
                       player->layout()->contentsMargins().left() +
                       player->layout()->contentsMargins().right();
    const bool beside = player->width() >= needed;
    QBoxLayout *wanted = beside ? static_cast<QBoxLayout *>(m_controlRow) : m_controlLines;
    if (controls->parentWidget() && wanted->indexOf(controls) >= 0)
        return;
    m_controlRow->removeWidget(controls);
    m_controlLines->removeWidget(controls);
    if (beside)
        m_controlRow->addWidget(controls);
    else
        m_controlLines->addWidget(controls, 0, Qt::AlignRight);
    controls->show();
}

QWidget *CutView::makeShippedControls(QWidget *parent)
{
    auto *controls = new QWidget(parent);
    auto *layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    const std::optional<QString> slug = ProjectTree::deliverableSlug(m_deliverable);
    const auto entry = slug ? m_session.manifestEntry(*slug) : std::nullopt;
    auto *badge = new ShippedBadge(controls);
    badge->setText(GateTexts::shippedBadge(entry ? entry->airDate : std::nullopt));
    layout->addWidget(badge);
    auto *revise = new QPushButton(u"Start Revision…"_qs, controls);
    revise->setObjectName(u"cut-start-revision"_qs);
    revise->setToolTip(
        u"Unlock the deliverable for edits — the shipped release record stays immutable"_qs);
    connect(revise, &QPushButton::clicked, this,
            [this] { QCoro::connect(startRevisionLater(QPointer<CutView>(this)), this, [] {}); });
    layout->addWidget(revise);
    return controls;
}

QWidget *CutView::makeOpenControls(QWidget *parent)
{
    auto *controls = new QWidget(parent);
    auto *layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *model = new QComboBox(controls);
    model->setObjectName(u"cut-video-model"_qs);
    model->setAccessibleName(u"Video model"_qs);
    model->setToolTip(u"Video model for this deliverable — switching re-renders every shot"_qs);
    model->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const CutVideoModel current = CutVideoModels::fromOutline(m_outline.videoModel(shotsText()));
    for (const CutVideoModel choice : CutVideoModels::allCases) {
        model->addItem(CutVideoModels::displayName(choice), CutVideoModels::rawValue(choice));
        if (choice == current)
            model->setCurrentIndex(model->count() - 1);
    }
    connect(model, &QComboBox::activated, this, &CutView::chooseVideoModel);
    layout->addWidget(model);
    auto *render = new QPushButton(u"Render…"_qs, controls);
    render->setObjectName(u"cut-render"_qs);
    render->setToolTip(u"Price what a render would rebuild"_qs);
    render->setEnabled(!m_pricing);
    connect(render, &QPushButton::clicked, this, &CutView::requestGate);
    layout->addWidget(render);
    auto *ship = new QPushButton(u"Ship…"_qs, controls);
    ship->setObjectName(u"cut-ship"_qs);
    ship->setToolTip(u"Freeze this deliverable as a release: tag the commit, record what aired"_qs);
    connect(ship, &QPushButton::clicked, this, &CutView::showShipSheet);
    layout->addWidget(ship);
    return controls;
}

// Rewrites the outline's default video model through the session, like an edit.
void CutView::chooseVideoModel(int index)
{
    if (index < 0 || index >= int(CutVideoModels::allCases.size()))
        return;
    const QString text = shotsText();
    const QString rewritten = ShotsOutline::settingVideoModel(
        text, CutVideoModels::rawValue(CutVideoModels::allCases[std::size_t(index)]));
    if (rewritten != text)
        m_session.updateContents(shotsPath(), rewritten);
}

void CutView::requestGate()
{
    if (m_pricing)
        return;
    m_pricing = true;
    if (auto *render = findChild<QPushButton *>(u"cut-render"_qs))
        render->setEnabled(false);
    QCoro::connect(priceLater(QPointer<CutView>(this)), this, [] {});
}

QCoro::Task<void> CutView::priceLater(QPointer<CutView> view)
{
    const auto lock = view->m_session.files().index().constFind(ProjectLayout::lockFile.toString());
    const std::optional<QString> lockText = lock == view->m_session.files().index().cend()
                                                ? std::nullopt
                                                : std::optional(lock->contents);
    std::optional<CutDryRun> gate;
    std::optional<QString> error;
    try {
        QCoro::Task<CutDryRun> pricing =
            SlateboxAPI::current().cutDryRun(view->shotsText(), lockText);
        gate = co_await std::move(pricing);
    } catch (const std::exception &failure) {
        error = UserFacingError::describe(failure);
    }
    if (!view)
        co_return;
    view->m_pricing = false;
    if (auto *render = view->findChild<QPushButton *>(u"cut-render"_qs))
        render->setEnabled(true);
    view->showGate(gate, error);
}

void CutView::showGate(const std::optional<CutDryRun> &gate, const std::optional<QString> &error)
{
    auto *sheet = new RenderGateSheet(m_session.tabTitle(m_deliverable), gate, error, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

void CutView::showShipSheet()
{
    auto *sheet = new ShipSheet(m_session, m_deliverable, m_session.tabTitle(m_deliverable), this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->open();
}

// A failed start leaves the deliverable shipped; nothing else is said.
QCoro::Task<void> CutView::startRevisionLater(QPointer<CutView> view)
{
    try {
        QCoro::Task<void> starting = view->m_session.startRevision(view->m_deliverable);
        co_await std::move(starting);
    } catch (const std::exception &) {
    }
}

// ---- Outline and filmstrip ---------------------------------------------------------------

void CutView::refreshOutline()
{
    const QString text = shotsText();
    const bool empty = m_outline.timeline(text).entries().isEmpty();
    m_pages->setCurrentIndex(empty ? 0 : 1);
    if (m_filmstripText == text)
        return;
    m_filmstripText = text;
    if (m_deliverableControls)
        refreshDeliverableControls();
    // An edit may have removed or renamed the selected shot: its inspector goes with it.
    const QList<CutTimeline::Entry> &entries = m_outline.timeline(text).entries();
    if (m_selectedShotId &&
        std::none_of(entries.cbegin(), entries.cend(), [this](const CutTimeline::Entry &entry) {
            return entry.id() == *m_selectedShotId;
        }))
        showInspector(std::nullopt);
    rebuildFilmstrip();
    refreshPlayhead();
    startLoadingTakes();
}

void CutView::rebuildFilmstrip()
{
    m_cards.clear();
    auto *strip = new QWidget;
    strip->setBackgroundRole(QPalette::Window);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(20);
    const QString text = shotsText();
    const QList<SceneGroup> groups =
        m_outline.timeline(text).groupedByScene(m_outline.scenes(text));
    QWidget *previous = nullptr;
    const auto chain = [&previous](QWidget *next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const SceneGroup &group : groups) {
        if (group.insert) {
            const std::optional<QString> slug = ProjectTree::deliverableSlug(*group.insert);
            const auto entry = slug ? m_session.manifestEntry(*slug) : std::nullopt;
            auto *card = new InsertCard(*group.insert, entry ? entry->title : *group.insert,
                                        m_session.isShipped(*group.insert), strip);
            connect(card, &InsertCard::opened, this,
                    [this, ref = *group.insert] { m_session.open(ref); });
            row->addWidget(card, 0, Qt::AlignTop);
            chain(card);
            continue;
        }
        auto *column = new QWidget(strip);
        auto *columnLayout = new QVBoxLayout(column);
        columnLayout->setContentsMargins(0, 0, 0, 0);
        columnLayout->setSpacing(6);
        auto *header = new PlainLabel(column);
        header->setFont(CutFonts::caption(QFont::Medium));
        header->setForegroundRole(QPalette::PlaceholderText);
        header->setText(header->fontMetrics().elidedText(group.slugline.value_or(group.sceneId),
                                                         Qt::ElideRight, 480));
        columnLayout->addWidget(header);
        auto *cards = new QHBoxLayout;
        cards->setSpacing(8);
        for (const CutTimeline::Entry &entry : group.entries) {
            auto *card = new ShotCard(entry, column);
            card->setStatus(CutTakes::cardStatus(m_takesByShot.value(entry.id()), pinnedCas()));
            card->setThumbnail(thumbnail(entry.id()));
            connect(card, &ShotCard::selected, this, [this, id = entry.id()] { selectShot(id); });
            m_cards.insert(entry.id(), card);
            cards->addWidget(card);
            chain(card);
        }
        cards->addStretch();
        columnLayout->addLayout(cards);
        row->addWidget(column, 0, Qt::AlignTop);
    }
    row->addStretch();
    m_filmstrip->setWidget(strip);
}

void CutView::refreshStatuses()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setStatus(CutTakes::cardStatus(m_takesByShot.value(it.key()), pinnedCas()));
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
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, int(std::max(total, 0.1) * SliderScale));
        m_slider->setValue(int(m_clock.playhead() * SliderScale));
    }
    m_timecode->setText(CutPlayback::timecode(m_clock.playhead()) + u" / "_qs +
                        CutPlayback::timecode(total));

    const std::optional<CutTimeline::Entry> current =
        cut.entryAt(CutPlayback::clampedPlayhead(m_clock.playhead(), total));
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setCurrent(current && current->id() == it.key());
    showShot(current);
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
    if (url != m_activeUrl) {
        m_activeUrl = url;
        m_players.pauseAll(url);
    }
    if (!url) {
        m_playback->teardown();
        m_slate->showText(entry);
        return;
    }
    const auto player = std::static_pointer_cast<MediaShotPlayer>(m_players.player(*url, false));
    m_playback->show(player, m_clock.isPlaying(), m_clock.playhead() - entry->start);
    m_slate->showBadge(CutPlayback::proxyBadgeText(*take), isPinnedTake(*take));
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
    if (end - m_clock.playhead() > CutPlayback::EndOfShotTolerance || end >= cut.total())
        return;
    m_clock.setPlayhead(end);
    refreshPlayhead();
}

void CutView::selectShot(const QString &shotId)
{
    for (const CutTimeline::Entry &entry : timeline().entries()) {
        if (entry.id() != shotId)
            continue;
        m_clock.setPlayhead(entry.start);
        if (m_selectedShotId != shotId) {
            m_selectedShotId = shotId;
            showInspector(entry);
        }
        refreshPlayhead();
        if (ShotCard *card = cardFor(shotId))
            m_filmstrip->ensureWidgetVisible(card, 12, 0);
        return;
    }
}

// A new inspector for every newly selected shot; it reports the takes it loads or rolls.
void CutView::showInspector(const std::optional<CutTimeline::Entry> &entry)
{
    delete m_inspector;
    m_inspectorDivider->setVisible(entry.has_value());
    if (!entry) {
        m_selectedShotId.reset();
        return;
    }
    m_inspector = new ShotInspector(m_session, m_deliverable, *entry,
                                    m_session.isShipped(m_deliverable), this);
    connect(m_inspector, &ShotInspector::takesChanged, this,
            [this, id = entry->id()](const QList<Take> &takes) { setTakes(id, takes); });
    connect(m_inspector, &ShotInspector::closeRequested, this, [this] {
        QMetaObject::invokeMethod(
            this, [this] { showInspector(std::nullopt); }, Qt::QueuedConnection);
    });
    connect(m_inspector, &ShotInspector::goToSourceRequested, this,
            [this] { m_session.open(shotsPath()); });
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
    if (index >= 0 && index < entries.size())
        selectShot(entries[index].id());
}

void CutView::keyPressEvent(QKeyEvent *event)
{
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
    m_tick.start();
}

void CutView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    m_tick.stop();
}

// ---- Takes ---------------------------------------------------------------------------------

void CutView::startLoadingTakes()
{
    const int generation = ++m_loadGeneration;
    m_loading = true;
    QCoro::connect(loadAllTakes(QPointer<CutView>(this), shotsText(), generation), this, [] {});
}

// One shot at a time, in order; a failed lookup keeps that shot's earlier takes. A newer outline
// starts a new run, and this one stops at its next step.
QCoro::Task<void> CutView::loadAllTakes(QPointer<CutView> view, QString shots, int generation)
{
    QStringList ids;
    for (const CutTimeline::Entry &entry : view->timeline().entries())
        ids.append(entry.id());
    for (const QString &id : ids) {
        try {
            QCoro::Task<TakeLookup> lookup = SlateboxAPI::current().lookupTakes(shots, id);
            const TakeLookup found = co_await std::move(lookup);
            if (!view || view->m_loadGeneration != generation)
                co_return;
            view->setTakes(id, found.takes);
        } catch (const std::exception &) {
            if (!view || view->m_loadGeneration != generation)
                co_return;
        }
    }
    if (view && view->m_loadGeneration == generation) {
        view->m_loading = false;
        emit view->takesLoaded();
    }
}

void CutView::startLoadingThumbnails()
{
    const int generation = ++m_thumbnailGeneration;
    QCoro::connect(loadThumbnails(QPointer<CutView>(this), generation), this, [] {});
}

// One entry at a time: the first frame of each display take whose media has no thumbnail yet.
// A frame that does not come is skipped, and tried again on the next run.
QCoro::Task<void> CutView::loadThumbnails(QPointer<CutView> view, int generation)
{
    constexpr int MaximumWidth = 384;
    const QList<CutTimeline::Entry> entries = view->timeline().entries();
    for (const CutTimeline::Entry &entry : entries) {
        if (!view || view->m_thumbnailGeneration != generation)
            co_return;
        const std::optional<Take> take = view->displayTake(entry.id());
        const std::optional<QString> key = take ? CutTakes::mediaKey(*take) : std::nullopt;
        if (!key || view->m_thumbnails.contains(*key))
            continue;
        const std::optional<QUrl> url = CutPlayback::mediaURL(*take, &MediaCache::localURL);
        if (!url)
            continue;
        MediaShotPlayer grabber(*url);
        grabber.setMuted(true);
        grabber.preroll();
        const std::optional<QImage> frame =
            co_await qCoro(&grabber, &MediaShotPlayer::frameArrived, std::chrono::seconds(10));
        if (!view)
            co_return;
        if (!frame || frame->isNull())
            continue;
        view->m_thumbnails.insert(*key,
                                  frame->width() > MaximumWidth
                                      ? frame->scaledToWidth(MaximumWidth, Qt::SmoothTransformation)
                                      : *frame);
        view->showThumbnails();
        emit view->thumbnailsChanged();
    }
}
