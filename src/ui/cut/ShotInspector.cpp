/*
 * Builds the side panel for one shot. The header and metadata are built once from the timeline
 * entry. The takes section is torn down and rebuilt by refreshTakes whenever the cut reports a
 * change to the shot, the pins, the manifest's shipped state or its failure. Takes, rolling state,
 * pins and messages are read from CutSession on every redraw. The panel itself keeps only the
 * selected take id, the lock state it last drew, and the video player it carries from one redraw
 * to the next. Roll, Pin and Unpin hand their work to the cut and change nothing locally.
 */
#include "ui/cut/ShotInspector.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/cut/CutPlayback.h"
#include "core/cut/TakeTexts.h"
#include "core/service/MediaCache.h"
#include "core/session/CutSession.h"
#include "ui/cut/CutFonts.h"
#include "ui/cut/TakeVideoPlayer.h"
#include "ui/widgets/ErrorCallout.h"
#include "ui/widgets/MiniSpinner.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolButton.h"
#include "ui/widgets/SymbolGlyph.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

// Height of both the panel's own error callout and the callout of a failed take.
constexpr int CalloutHeight = 96;
const QColor Orange(255, 149, 0);

// Every label here word-wraps and is parented at creation, so Qt's parent takes ownership.
PlainLabel *label(const QString &text, const QFont &font, QPalette::ColorRole role, QWidget *parent)
{
    auto *result = new PlainLabel(text, parent);
    result->setFont(font);
    result->setForegroundRole(role);
    result->setWordWrap(true);
    return result;
}

QWidget *detailRow(const QString &name, const QString &value, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    PlainLabel *title =
        label(name, CutFonts::secondCaption(QFont::DemiBold), QPalette::PlaceholderText, row);
    // A fixed 44-pixel name column without wrapping keeps values aligned from row to row. The
    // value gets the stretch.
    title->setFixedWidth(44);
    title->setWordWrap(false);
    layout->addWidget(title, 0, Qt::AlignTop);
    layout->addWidget(label(value, CutFonts::caption(), QPalette::PlaceholderText, row), 1);
    return row;
}

} // namespace

// Only the takes area, m_takesContent, is ever replaced after construction. Everything else built
// here stays.
ShotInspector::ShotInspector(CutSession &cut, const CutTimeline::Entry &entry, QWidget *parent)
    : QWidget(parent)
    , m_cut(cut)
    , m_entry(entry)
    , m_locked(cut.isShipped())
{
    setObjectName(u"cut-inspector"_qs);
    setAccessibleName(u"Shot "_qs + entry.id());
    setFixedWidth(Width);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);

    auto *header = new QHBoxLayout;
    QFont headline = CutFonts::monospaced(QFont());
    headline.setBold(true);
    auto *id = new PlainLabel(entry.id(), this);
    id->setFont(headline);
    header->addWidget(id);
    header->addStretch();
    auto *close = new SymbolButton(Symbol::XMark, 10, 1.6, 18, u"Close inspector"_qs, this);
    close->setObjectName(u"cut-inspector-close"_qs);
    connect(close, &SymbolButton::clicked, this, &ShotInspector::closeRequested);
    header->addWidget(close);
    column->addLayout(header);
    column->addWidget(makeMetadata());
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setForegroundRole(QPalette::Mid);
    column->addWidget(line);

    column->addWidget(makeTakesHeader());
    m_error = new ErrorCallout(CalloutHeight, this);
    m_error->setFont(CutFonts::caption());
    m_error->hide();
    column->addWidget(m_error);
    m_noTakes =
        label(u"No takes yet — Roll renders this shot as a proxy candidate; Pin locks one in."_qs,
              CutFonts::caption(), QPalette::PlaceholderText, this);
    m_noTakes->setObjectName(u"cut-no-takes"_qs);
    column->addWidget(m_noTakes);
    m_takesArea = new QVBoxLayout;
    m_takesArea->setSpacing(8);
    column->addLayout(m_takesArea);
    column->addStretch(1);
    auto *source = new QPushButton(u"Go to Source"_qs, this);
    source->setObjectName(u"cut-go-to-source"_qs);
    source->setToolTip(u"Open shots.yaml"_qs);
    connect(source, &QPushButton::clicked, this, &ShotInspector::goToSourceRequested);
    column->addWidget(source, 0, Qt::AlignLeft);

    // Each of these signals can change what the takes section shows. followShot filters
    // shotChanged down to this shot, and followManifest filters manifest changes down to a change
    // in the lock.
    connect(&cut, &CutSession::shotChanged, this, &ShotInspector::followShot);
    connect(&cut, &CutSession::pinsChanged, this, &ShotInspector::refreshTakes);
    connect(&cut, &CutSession::manifestChanged, this, &ShotInspector::followManifest);
    connect(&cut, &CutSession::failureChanged, this, &ShotInspector::refreshTakes);
    // A rolled take is shown at once.
    connect(&cut, &CutSession::takeRolled, this, [this](const QString &shotId, const Take &take) {
        // Only the id is stored, and the next refreshTakes shows it. Until that take appears in
        // the list, selectedTake falls back to the first take.
        if (shotId == m_entry.id())
            m_selectedTakeId = take.id;
    });
    // The panel is drawn complete from what the cut holds before refreshShot is called for this
    // shot.
    refreshTakes();
    cut.refreshShot(entry.id());
}

ShotInspector::~ShotInspector() = default;

void ShotInspector::followShot(const QString &shotId)
{
    if (shotId == m_entry.id())
        refreshTakes();
}

// A shipped deliverable's shots can be neither rolled nor pinned until a revision starts.
void ShotInspector::followManifest()
{
    // Redraws only when the shipped state differs from the one last drawn. Other manifest changes
    // leave the takes untouched.
    if (m_cut.isShipped() != m_locked)
        refreshTakes();
}

QWidget *ShotInspector::makeMetadata()
{
    auto *metadata = new QWidget(this);
    auto *layout = new QVBoxLayout(metadata);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    const CutShot &shot = m_entry.shot;
    if (m_entry.slugline)
        layout->addWidget(
            label(*m_entry.slugline, CutFonts::caption(), QPalette::PlaceholderText, metadata));
    layout->addWidget(label(TakeTexts::timing(m_entry), CutFonts::monospaced(CutFonts::caption()),
                            QPalette::PlaceholderText, metadata));
    if (shot.intent) {
        QFont callout;
        // Scales the default point size by 12/13, so for example 13pt becomes 12pt.
        callout.setPointSizeF(callout.pointSizeF() * 12.0 / 13.0);
        layout->addWidget(label(*shot.intent, callout, QPalette::WindowText, metadata));
    }
    if (const std::optional<QString> cast = TakeTexts::cast(shot))
        layout->addWidget(detailRow(u"Cast"_qs, *cast, metadata));
    // The Camera row appears only when the shot has a camera and that camera's label yields a
    // value.
    if (const std::optional<QString> camera = shot.camera ? shot.camera->label() : std::nullopt)
        layout->addWidget(detailRow(u"Camera"_qs, *camera, metadata));
    if (!shot.beats.isEmpty()) {
        layout->addWidget(label(u"Beats"_qs, CutFonts::secondCaption(QFont::DemiBold),
                                QPalette::PlaceholderText, metadata));
        // Beats are numbered from 1, so index 0 shows as "1.".
        for (qsizetype i = 0; i < shot.beats.size(); ++i)
            layout->addWidget(
                detailRow(QString::number(i + 1) + u'.', shot.beats[i].label(), metadata));
    }
    return metadata;
}

QWidget *ShotInspector::makeTakesHeader()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    QFont subheadline;
    subheadline.setWeight(QFont::DemiBold);
    auto *title = new PlainLabel(u"Takes"_qs, row);
    title->setFont(subheadline);
    layout->addWidget(title);
    layout->addStretch();
    // The Roll button's text, enabled state and tooltip are left to refreshTakes, which sets them
    // on every redraw.
    m_roll = new QPushButton(row);
    m_roll->setObjectName(u"cut-reroll"_qs);
    connect(m_roll, &QPushButton::clicked, this, &ShotInspector::roll);
    layout->addWidget(m_roll);
    return row;
}

QList<Take> ShotInspector::takes() const
{
    return m_cut.takes(m_entry.id());
}

bool ShotInspector::isRolling() const
{
    return m_cut.isRolling(m_entry.id());
}

bool ShotInspector::isPolling() const
{
    return m_cut.isPolling(m_entry.id());
}

std::optional<QString> ShotInspector::message() const
{
    // A message for this shot wins over the cut-wide failure. With neither, the error callout
    // stays hidden.
    if (std::optional<QString> ofShot = m_cut.message(m_entry.id()))
        return ofShot;
    return m_cut.failure();
}

bool ShotInspector::isPinned(const Take &take) const
{
    return m_cut.isPinnedTake(take);
}

// Returns the take whose id matches m_selectedTakeId, else the first take, else nothing. For
// example, takes [a, b] with selection c, or with no selection, give a.
std::optional<Take> ShotInspector::selectedTake() const
{
    const QList<Take> all = takes();
    for (const Take &take : all) {
        if (take.id == m_selectedTakeId)
            return take;
    }
    return all.isEmpty() ? std::nullopt : std::optional(all.first());
}

void ShotInspector::selectTake(const QString &takeId)
{
    m_selectedTakeId = takeId;
    refreshTakes();
}

// ---- Takes section ---------------------------------------------------------------------------

void ShotInspector::refreshTakes()
{
    // The lock is read fresh on each redraw, and followManifest compares later states against it.
    m_locked = m_cut.isShipped();
    const QList<Take> all = takes();
    const bool rolling = isRolling();
    const std::optional<QString> shown = message();
    m_roll->setText(TakeTexts::rollTitle(rolling, !all.isEmpty()));
    // Roll is disabled while a roll for this shot runs and while the deliverable is shipped.
    m_roll->setEnabled(!rolling && !m_locked);
    m_roll->setToolTip(TakeTexts::rollHelp(m_locked));
    m_error->setVisible(shown.has_value());
    if (shown)
        m_error->setMessage(*shown);
    // The no-takes hint also hides while a message shows, so the two never appear together.
    m_noTakes->setVisible(all.isEmpty() && !shown);

    // Deleted later: the click that got here may come from a row inside it.
    if (m_takesContent) {
        m_takesArea->removeWidget(m_takesContent);
        // Hidden at once so the old content does not sit beside the new one until its deferred
        // deletion.
        m_takesContent->hide();
        m_takesContent->deleteLater();
    }
    m_takesContent = new QWidget(this);
    auto *layout = new QVBoxLayout(m_takesContent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Detail for the selected take. The list is added only when there are at least two takes to
    // choose between.
    if (const std::optional<Take> take = selectedTake())
        layout->addWidget(makeDetail(*take));
    if (all.size() >= 2)
        layout->addWidget(makeTakeList());
    m_takesArea->addWidget(m_takesContent);
}

QWidget *ShotInspector::makeDetail(const Take &take)
{
    auto *detail = new QWidget(m_takesContent);
    detail->setObjectName(u"cut-take-detail"_qs);
    auto *layout = new QVBoxLayout(detail);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // The take's status picks the detail: "succeeded" gets the player, pin control, billing, meta
    // and prompt; "failed" gets a callout; any other status gets a spinner.
    if (take.status == u"succeeded") {
        // The player is added only when mediaURL yields a URL, so a succeeded take can show
        // controls without video.
        if (const std::optional<QUrl> url = CutPlayback::mediaURL(take, &MediaCache::localURL))
            layout->addWidget(takePlayerFor(*url, detail));
        auto *row = new QHBoxLayout;
        row->setSpacing(8);
        row->addWidget(makePinControl(take));
        row->addStretch();
        if (take.billedUsd) {
            PlainLabel *billed =
                label(TakeTexts::billed(*take.billedUsd), CutFonts::monospaced(CutFonts::caption()),
                      QPalette::PlaceholderText, detail);
            billed->setToolTip(u"What this take billed to your usage"_qs);
            row->addWidget(billed);
        }
        layout->addLayout(row);
        if (const std::optional<QString> meta = TakeTexts::meta(take))
            layout->addWidget(
                label(*meta, CutFonts::secondCaption(), QPalette::PlaceholderText, detail));
        if (take.prompt) {
            auto *disclosure = new QToolButton(detail);
            disclosure->setText(u"Prompt"_qs);
            disclosure->setCheckable(true);
            disclosure->setArrowType(Qt::RightArrow);
            disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            disclosure->setAutoRaise(true);
            disclosure->setFont(CutFonts::caption());
            PlainLabel *prompt =
                label(*take.prompt, CutFonts::caption(), QPalette::PlaceholderText, detail);
            prompt->setTextInteractionFlags(Qt::TextSelectableByMouse);
            prompt->hide();
            // The prompt is the context object, so this connection ends when the detail is
            // deleted. The arrow follows the open state.
            connect(disclosure, &QToolButton::toggled, prompt, [disclosure, prompt](bool open) {
                disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
                prompt->setVisible(open);
            });
            layout->addWidget(disclosure, 0, Qt::AlignLeft);
            layout->addWidget(prompt);
        }
    } else if (take.status == u"failed") {
        auto *callout = new ErrorCallout(CalloutHeight, detail);
        callout->setFont(CutFonts::caption());
        callout->setMessage(TakeTexts::failure(take));
        layout->addWidget(callout);
    } else {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        row->addStretch();
        row->addWidget(new MiniSpinner(detail));
        PlainLabel *rendering =
            label(u"Rendering…"_qs, CutFonts::caption(), QPalette::PlaceholderText, detail);
        rendering->setObjectName(u"cut-rendering"_qs);
        rendering->setWordWrap(false);
        row->addWidget(rendering);
        row->addStretch();
        layout->addLayout(row);
    }
    return detail;
}

TakeVideoPlayer *ShotInspector::takePlayer() const
{
    return m_takePlayer.data();
}

// The takes are redrawn for every poll answer and every pin; the player moves into the new
// detail rather than starting again from its first frame. The old detail, deleted later, takes
// a player it still holds (a take without video now) with it.
TakeVideoPlayer *ShotInspector::takePlayerFor(const QUrl &url, QWidget *parent)
{
    // The player is reused only for an identical URL. Reparenting hides a widget, so it must be
    // shown again.
    if (m_takePlayer && m_takePlayer->url() == url) {
        m_takePlayer->setParent(parent);
        m_takePlayer->show();
        return m_takePlayer;
    }
    // The old player is replaced for a new URL. The QPointer is already null if a deleted detail
    // took the player with it, and deleting null does nothing.
    delete m_takePlayer;
    m_takePlayer = new TakeVideoPlayer(url, parent);
    return m_takePlayer;
}

QWidget *ShotInspector::makePinControl(const Take &take)
{
    // A pinned take gets an orange "Pinned" button that unpins on click. While locked it is
    // disabled and its tooltip explains why.
    if (isPinned(take)) {
        auto *pinned = new QToolButton(m_takesContent);
        pinned->setObjectName(u"cut-unpin"_qs);
        pinned->setText(u"Pinned"_qs);
        pinned->setIcon(SymbolIcon::icon(Symbol::PinFill, Orange, 10, 1.2));
        pinned->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        pinned->setAutoRaise(true);
        pinned->setFont(CutFonts::caption(QFont::DemiBold));
        QPalette orange = pinned->palette();
        orange.setColor(QPalette::ButtonText, Orange);
        pinned->setPalette(orange);
        pinned->setEnabled(!m_locked);
        pinned->setToolTip(TakeTexts::unpinHelp(m_locked));
        pinned->setAccessibleName(u"Unpin"_qs);
        // The take is captured by value, because the list it came from is gone after the next
        // redraw.
        connect(pinned, &QToolButton::clicked, this, [this, take] { m_cut.unpin(take); });
        return pinned;
    }
    auto *pin = new QPushButton(u"Pin"_qs, m_takesContent);
    pin->setObjectName(u"cut-pin"_qs);
    // Pinning needs the take's output CAS and an unlocked deliverable.
    pin->setEnabled(take.outputCas.has_value() && !m_locked);
    pin->setToolTip(TakeTexts::pinHelp(m_locked));
    connect(pin, &QPushButton::clicked, this, [this, take] { this->pin(take); });
    return pin;
}

QWidget *ShotInspector::makeTakeList()
{
    auto *list = new QWidget(m_takesContent);
    list->setObjectName(u"cut-take-list"_qs);
    auto *layout = new QVBoxLayout(list);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    const std::optional<Take> selected = selectedTake();
    const QList<Take> all = takes();
    for (qsizetype i = 0; i < all.size(); ++i) {
        const Take &take = all[i];
        auto *row = new QPushButton(list);
        row->setObjectName(u"cut-take-row"_qs);
        row->setCheckable(true);
        // The checked row follows selectedTake, so with no stored selection the first row is
        // checked.
        row->setChecked(selected && selected->id == take.id);
        row->setAccessibleName(TakeTexts::listLabel(i, all.size()));
        row->setStyleSheet(u"QPushButton { border: none; border-radius: 4px; min-height: 18px; } "
                           "QPushButton:checked { background: rgba(10, 132, 255, 38); }"_qs);
        auto *content = new QHBoxLayout(row);
        content->setContentsMargins(4, 2, 4, 2);
        content->setSpacing(6);
        const RgbColour colour = TakeTexts::statusColour(take);
        auto *dot = new SymbolGlyph(Symbol::CircleFill, 5, 0.5, row);
        dot->setColour(QColor(colour.red, colour.green, colour.blue));
        content->addWidget(dot);
        content->addWidget(label(TakeTexts::listLabel(i, all.size()), CutFonts::caption(),
                                 QPalette::ButtonText, row));
        if (isPinned(take)) {
            auto *pinGlyph = new SymbolGlyph(Symbol::PinFill, 8, 1.0, row);
            pinGlyph->setColour(Orange);
            content->addWidget(pinGlyph);
        }
        content->addStretch();
        if (take.billedUsd)
            content->addWidget(label(TakeTexts::billed(*take.billedUsd),
                                     CutFonts::monospaced(CutFonts::secondCaption()),
                                     QPalette::PlaceholderText, row));
        // The labels let the mouse through, so a click anywhere on the row reaches the button
        // beneath.
        for (PlainLabel *text : row->findChildren<PlainLabel *>())
            text->setAttribute(Qt::WA_TransparentForMouseEvents);
        // selectTake redraws the whole takes section, this row included. That is why refreshTakes
        // defers deleting the old content.
        connect(row, &QPushButton::clicked, this, [this, id = take.id] { selectTake(id); });
        layout->addWidget(row);
    }
    return list;
}

// ---- Operations ------------------------------------------------------------------------------

void ShotInspector::pin(const Take &take)
{
    // The panel changes nothing here itself; anything visible waits for the next refreshTakes.
    m_cut.pin(take);
}

void ShotInspector::roll()
{
    // Roll also only hands the shot id to the cut. The button's rolling state comes from isRolling
    // on the next redraw.
    m_cut.roll(m_entry.id());
}
