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
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    connect(&cut, &CutSession::outlineChanged, this, &CutDeliverableControls::refresh);
    connect(&cut, &CutSession::manifestChanged, this, &CutDeliverableControls::refresh);
    connect(&cut, &CutSession::pricingChanged, this, &CutDeliverableControls::showPricing);
    refresh();
}

// The open controls are made anew for every change (the video model may have changed); the
// shipped ones only when the deliverable ships.
void CutDeliverableControls::refresh()
{
    const bool shipped = m_cut.isShipped();
    if (m_content && m_shipped == shipped && shipped)
        return;
    QWidget *previous = m_content;
    m_render = nullptr;
    m_content = shipped ? makeShippedControls() : makeOpenControls();
    m_shipped = shipped;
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
    const std::optional<QString> slug = ProjectTree::deliverableSlug(m_cut.deliverable());
    const auto entry = slug ? m_cut.project().manifestEntry(*slug) : std::nullopt;
    auto *badge = new ShippedBadge(controls);
    badge->setText(GateTexts::shippedBadge(entry ? entry->airDate : std::nullopt));
    layout->addWidget(badge);
    auto *revise = new QPushButton(u"Start Revision…"_qs, controls);
    revise->setObjectName(u"cut-start-revision"_qs);
    revise->setToolTip(
        u"Unlock the deliverable for edits — the shipped release record stays immutable"_qs);
    connect(revise, &QPushButton::clicked, &m_cut, &CutSession::startRevision);
    layout->addWidget(revise);
    return controls;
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

// Rewrites the outline's default video model through the session, like an edit.
void CutDeliverableControls::chooseVideoModel(int index)
{
    if (index < 0 || index >= int(CutVideoModels::allCases.size()))
        return;
    const QString text = m_cut.shotsText();
    const QString rewritten = ShotsOutline::settingVideoModel(
        text, CutVideoModels::rawValue(CutVideoModels::allCases[std::size_t(index)]));
    if (rewritten != text)
        m_cut.project().updateContents(m_cut.shotsPath(), rewritten);
}

void CutDeliverableControls::showPricing(bool pricing)
{
    if (m_render)
        m_render->setEnabled(!pricing);
}
