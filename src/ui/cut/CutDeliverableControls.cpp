/*
 * Builds the deliverable's row of controls from the cut session and replaces the whole row when
 * the outline, the manifest or the last ship's outcome changes. refresh chooses between the
 * shipped and the open builder. Each builder may set m_render or m_badge, so refresh clears both
 * first. A pricing change only toggles the render button. Choosing a video model writes the
 * outline, then relies on outlineChanged or a queued refresh to rebuild the row.
 */
#include "ui/cut/CutDeliverableControls.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/cut/CutVideoModel.h"
#include "core/cut/GateTexts.h"
#include "core/cut/ShotsOutline.h"
#include "core/project/ProjectTree.h"
#include "core/session/CutSession.h"
#include "core/session/ProjectSession.h"
#include "ui/cut/ShippedBadge.h"

CutDeliverableControls::CutDeliverableControls(CutSession &cut, QWidget *parent)
    : QWidget(parent)
    , m_cut(cut)
{
    // The size is fixed, so the width follows the content; contentChanged tells the holder when
    // that width may have changed.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&cut, &CutSession::outlineChanged, this, &CutDeliverableControls::refresh);
    connect(&cut, &CutSession::manifestChanged, this, &CutDeliverableControls::refresh);
    connect(&cut, &CutSession::pricingChanged, this, &CutDeliverableControls::showPricing);
    connect(&cut, &CutSession::shipFinished, this, &CutDeliverableControls::refresh);
    // m_content is still null here, so this always builds a row.
    refresh();
}

// The open controls are made anew for every change (the video model may have changed); the
// shipped ones only when the deliverable ships, and after that their badge follows the
// manifest's air date.
void CutDeliverableControls::refresh()
{
    const bool shipped = m_cut.isShipped();
    const bool unfinished = shipped && m_cut.hasUnfinishedShip();
    // A shipped row is kept only while its finished state is unchanged, and then only its badge
    // text is updated. contentChanged fires only if that text changed. An open row is always
    // rebuilt.
    if (m_content && m_shipped == shipped && shipped && m_unfinished == unfinished) {
        const QString before = m_badge->text();
        m_badge->setText(badgeText());
        if (m_badge->text() != before)
            emit contentChanged();
        return;
    }
    // The old row is removed only after the new one is built. deleteLater defers its deletion to
    // the event loop, and hide keeps it off screen in the meantime.
    QWidget *previous = m_content;
    // Both are cleared before building, and only the builder for the new state sets one of them
    // again.
    m_render = nullptr;
    m_badge = nullptr;
    m_content = shipped ? makeShippedControls() : makeOpenControls();
    m_shipped = shipped;
    m_unfinished = unfinished;
    if (previous) {
        layout()->removeWidget(previous);
        previous->hide();
        previous->deleteLater();
    }
    layout()->addWidget(m_content);
    emit contentChanged();
}

QWidget *CutDeliverableControls::makeShippedControls()
{
    auto *controls = new QWidget(this);
    auto *layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_badge = new ShippedBadge(controls);
    m_badge->setText(badgeText());
    layout->addWidget(m_badge);
    // Until then the release has no tag or record: the badge alone would say it shipped.
    if (m_cut.hasUnfinishedShip()) {
        auto *finish = new QPushButton(u"Finish Shipping…"_qs, controls);
        finish->setObjectName(u"cut-finish-ship"_qs);
        finish->setToolTip(u"The last ship failed part of the way: tag and record the release"_qs);
        connect(finish, &QPushButton::clicked, this, &CutDeliverableControls::shipRequested);
        layout->addWidget(finish);
    }
    auto *revise = new QPushButton(u"Start Revision…"_qs, controls);
    revise->setObjectName(u"cut-start-revision"_qs);
    revise->setToolTip(
        u"Unlock the deliverable for edits — the shipped release record stays immutable"_qs);
    // This goes to the session directly, not through a signal of this widget.
    connect(revise, &QPushButton::clicked, &m_cut, &CutSession::startRevision);
    layout->addWidget(revise);
    return controls;
}

QString CutDeliverableControls::badgeText() const
{
    // With no slug or no manifest entry, GateTexts::shippedBadge gets no air date.
    const std::optional<QString> slug = ProjectTree::deliverableSlug(m_cut.deliverable());
    const auto entry = slug ? m_cut.project().manifestEntry(*slug) : std::nullopt;
    return GateTexts::shippedBadge(entry ? entry->airDate : std::nullopt);
}

QWidget *CutDeliverableControls::makeOpenControls()
{
    auto *controls = new QWidget(this);
    auto *layout = new QHBoxLayout(controls);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *model = new QComboBox(controls);
    model->setObjectName(u"cut-video-model"_qs);
    model->setAccessibleName(u"Video model"_qs);
    model->setToolTip(u"Video model for this deliverable — switching re-renders every shot"_qs);
    model->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // The current item is the model the outline names, read through CutVideoModels::fromOutline.
    // Each item's data holds that model's raw value.
    const CutVideoModel current = CutVideoModels::fromOutline(m_cut.videoModel());
    for (const CutVideoModel choice : CutVideoModels::allCases) {
        model->addItem(CutVideoModels::displayName(choice), CutVideoModels::rawValue(choice));
        if (choice == current)
            model->setCurrentIndex(model->count() - 1);
    }
    connect(model, &QComboBox::activated, this, &CutDeliverableControls::chooseVideoModel);
    layout->addWidget(model);
    m_render = new QPushButton(u"Render…"_qs, controls);
    m_render->setObjectName(u"cut-render"_qs);
    m_render->setToolTip(u"Price what a render would rebuild"_qs);
    // If a pricing run is already in progress, the new button starts disabled; showPricing updates
    // it after that.
    m_render->setEnabled(!m_cut.isPricing());
    connect(m_render, &QPushButton::clicked, &m_cut, &CutSession::priceGate);
    layout->addWidget(m_render);
    auto *ship = new QPushButton(u"Ship…"_qs, controls);
    ship->setObjectName(u"cut-ship"_qs);
    ship->setToolTip(u"Freeze this deliverable as a release: tag the commit, record what aired"_qs);
    connect(ship, &QPushButton::clicked, this, &CutDeliverableControls::shipRequested);
    layout->addWidget(ship);
    return controls;
}

// Rewrites the outline's default video model through the session, like an edit; the controls
// are made anew from the outline then. When nothing was written (the outline held that model
// already, or the edit was refused) they are made anew all the same: the picker shows the model
// in force, never a choice the file does not hold.
void CutDeliverableControls::chooseVideoModel(int index)
{
    // The items match allCases one for one and in order, so an index outside allCases is ignored.
    if (index < 0 || index >= int(CutVideoModels::allCases.size()))
        return;
    const QString text = m_cut.shotsText();
    const QString rewritten = ShotsOutline::choosingVideoModel(
        text, CutVideoModels::rawValue(CutVideoModels::allCases[std::size_t(index)]));
    // The outline is written only when the text would change, through the project like any other
    // edit.
    if (rewritten != text)
        m_cut.project().updateContents(m_cut.shotsPath(), rewritten);
    // If the outline text is unchanged (same model, or the write was refused), no rebuild follows,
    // so a refresh is queued to put the picker back on the model in force.
    if (m_cut.shotsText() == text)
        QMetaObject::invokeMethod(this, &CutDeliverableControls::refresh, Qt::QueuedConnection);
}

void CutDeliverableControls::showPricing(bool pricing)
{
    // m_render is null while the shipped row is shown.
    if (m_render)
        m_render->setEnabled(!pricing);
}
