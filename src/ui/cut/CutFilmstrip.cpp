/*
 * Lays out the cut's shots as a sideways strip of cards grouped by scene, with insert cards
 * between the groups. rebuild makes the strip anew, but only when the outline text changed. Other
 * session signals update cards in place through m_cards (shot id to card) and m_inserts. A
 * selected card emits shotSelected with its id, and setCurrent and reveal mark a card and scroll
 * to it by id.
 */
#include "ui/cut/CutFilmstrip.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "core/cut/SceneGroup.h"
#include "core/project/ProjectTree.h"
#include "core/session/CutSession.h"
#include "core/session/ProjectSession.h"
#include "ui/cut/CutFonts.h"
#include "ui/cut/CutThumbnails.h"
#include "ui/cut/InsertCard.h"
#include "ui/cut/ShotCard.h"
#include "ui/widgets/PlainLabel.h"

CutFilmstrip::CutFilmstrip(CutSession &cut, const CutThumbnails &thumbnails, QWidget *parent)
    : QScrollArea(parent)
    , m_cut(cut)
    , m_thumbnails(thumbnails)
{
    setObjectName(u"cut-filmstrip"_qs);
    setAccessibleName(u"Filmstrip"_qs);
    // The height is fixed and vertical scrolling is off, so the strip only scrolls sideways.
    setFixedHeight(Height);
    setFrameShape(QFrame::NoFrame);
    // The strip widget is resized to the viewport, so its trailing stretch fills a short cut.
    setWidgetResizable(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::NoFocus);
    setBackgroundRole(QPalette::Window);
    connect(&cut, &CutSession::outlineChanged, this, &CutFilmstrip::rebuild);
    connect(&cut, &CutSession::shotChanged, this, &CutFilmstrip::refreshStatus);
    connect(&cut, &CutSession::pinsChanged, this, &CutFilmstrip::refreshStatuses);
    connect(&cut, &CutSession::manifestChanged, this, &CutFilmstrip::refreshInserts);
    connect(&thumbnails, &CutThumbnails::shotReady, this, &CutFilmstrip::showThumbnail);
    rebuild();
}

void CutFilmstrip::setCurrent(const std::optional<QString> &shotId)
{
    // A null id, or one with no card, leaves every card unmarked.
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        it.value()->setCurrent(shotId == it.key());
}

void CutFilmstrip::reveal(const QString &shotId)
{
    if (ShotCard *card = cardFor(shotId))
        ensureWidgetVisible(card, 12, 0);
}

void CutFilmstrip::rebuild()
{
    const QString text = m_cut.shotsText();
    // Comparing the whole outline text skips the rebuild when outlineChanged leaves the text as it
    // was.
    if (m_builtText == text)
        return;
    m_builtText = text;
    // The maps are cleared before the new strip is built. The old cards go with the old strip,
    // which setWidget deletes when it replaces it.
    m_cards.clear();
    m_inserts.clear();
    auto *strip = new QWidget;
    strip->setBackgroundRole(QPalette::Window);
    auto *row = new QHBoxLayout(strip);
    row->setContentsMargins(12, 12, 12, 12);
    row->setSpacing(20);
    const QList<SceneGroup> groups = m_cut.timeline().groupedByScene(m_cut.scenes());
    QWidget *previous = nullptr;
    // Tab order follows the cards left to right across scenes and inserts, each one linked to the
    // card before it.
    const auto chain = [&previous](QWidget *next) {
        if (previous)
            QWidget::setTabOrder(previous, next);
        previous = next;
    };
    for (const SceneGroup &group : groups) {
        // A group with an insert stands for an inserted deliverable rather than a scene, and gets
        // one card with no header.
        if (group.insert) {
            QWidget *card = makeInsertCard(*group.insert, strip);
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
        // The header is the scene's slugline, or the scene id when it has none, cut off with an
        // ellipsis at 480 pixels.
        header->setText(header->fontMetrics().elidedText(group.slugline.value_or(group.sceneId),
                                                         Qt::ElideRight, 480));
        columnLayout->addWidget(header);
        auto *cards = new QHBoxLayout;
        cards->setSpacing(8);
        for (const CutTimeline::Entry &entry : group.entries) {
            auto *card = new ShotCard(entry, column);
            card->setStatus(m_cut.cardStatus(entry.id()));
            card->setThumbnail(m_thumbnails.thumbnail(entry.id()));
            // The id is captured by value, so the signal still carries it after entry goes out of
            // scope.
            connect(card, &ShotCard::selected, this,
                    [this, id = entry.id()] { emit shotSelected(id); });
            m_cards.insert(entry.id(), card);
            cards->addWidget(card);
            chain(card);
        }
        cards->addStretch();
        columnLayout->addLayout(cards);
        row->addWidget(column, 0, Qt::AlignTop);
    }
    row->addStretch();
    setWidget(strip);
}

namespace {

// The manifest's title of the inserted deliverable, else the reference as written.
QString insertTitle(const ProjectSession &project, const QString &ref)
{
    const std::optional<QString> slug = ProjectTree::deliverableSlug(ref);
    const auto entry = slug ? project.manifestEntry(*slug) : std::nullopt;
    return entry ? entry->title : ref;
}

} // namespace

QWidget *CutFilmstrip::makeInsertCard(const QString &ref, QWidget *parent)
{
    ProjectSession &project = m_cut.project();
    auto *card = new InsertCard(ref, insertTitle(project, ref), project.isShipped(ref), parent);
    // Opening an insert asks the project to open the referenced deliverable.
    connect(card, &InsertCard::opened, this, [&project, ref] { project.open(ref); });
    m_inserts.append(card);
    return card;
}

// An insert's title and release live in the manifest, which the outline does not follow.
void CutFilmstrip::refreshInserts()
{
    const ProjectSession &project = m_cut.project();
    // Only insert cards change here; shot cards do not depend on the manifest.
    for (InsertCard *card : std::as_const(m_inserts))
        card->setState(insertTitle(project, card->ref()), project.isShipped(card->ref()));
}

void CutFilmstrip::refreshStatus(const QString &shotId)
{
    // An id with no card in the strip is ignored.
    if (ShotCard *card = cardFor(shotId)) {
        card->setStatus(m_cut.cardStatus(shotId));
        card->setThumbnail(m_thumbnails.thumbnail(shotId));
    }
}

// The pins decide which take stands for each shot: its status and its first frame.
void CutFilmstrip::refreshStatuses()
{
    for (auto it = m_cards.cbegin(); it != m_cards.cend(); ++it)
        refreshStatus(it.key());
}

void CutFilmstrip::showThumbnail(const QString &shotId)
{
    // A thumbnail can arrive for a shot the strip no longer shows; it is then dropped.
    if (ShotCard *card = cardFor(shotId))
        card->setThumbnail(m_thumbnails.thumbnail(shotId));
}
