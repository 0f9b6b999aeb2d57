/*
 * Keeps the model picker's two states, the Auto flag and a model id, in step with its menu and its
 * painted title. The menu is rebuilt from AgentModel::grouped() whenever it is about to open; each
 * model action carries its id as data, and showChoice walks the actions to set the check marks
 * from the state. The public setters only update state and display, while menu picks go through
 * chooseAuto and chooseModel, which also emit. The title text drives both sizeHint and paintEvent,
 * so every state change asks for new geometry.
 */
#include "ui/agent/ModelSelect.h"

#include <QMenu>
#include <QPainter>

#include "core/service/AgentModel.h"
#include "core/service/AgentModelGroup.h"
#include "ui/widgets/LabelColours.h"

namespace {

constexpr qreal insetX = 4;
constexpr qreal spacing = 4;
constexpr qreal chevronSize = 8;

// Half a point smaller than the widget's font; sizeHint and paintEvent both measure with it, so
// the hint matches what is drawn.
QFont callout(QFont font)
{
    font.setPointSizeF(font.pointSizeF() - 0.5);
    return font;
}

} // namespace

ModelSelect::ModelSelect(QWidget *parent)
    : PullDownButton(parent)
{
    setObjectName(u"agent-model"_qs);
    setToolTip(tr("Model"));
    setAccessibleName(tr("Model"));
    connect(menu(), &QMenu::aboutToShow, this, &ModelSelect::buildMenu);
    // Built once now, so the actions and their check marks exist before the menu first opens.
    buildMenu();
}

void ModelSelect::buildMenu()
{
    menu()->clear();
    m_autoAction = menu()->addAction(tr("Auto"));
    m_autoAction->setCheckable(true);
    connect(m_autoAction, &QAction::triggered, this, &ModelSelect::chooseAuto);
    menu()->addSeparator();
    for (const AgentModelGroup &group : AgentModel::grouped()) {
        menu()->addSection(group.provider);
        for (const AgentModel &model : group.models) {
            QAction *action = menu()->addAction(model.label);
            action->setCheckable(true);
            // The id stored here is what showChoice compares against m_modelId.
            action->setData(model.id);
            connect(action, &QAction::triggered, this, [this, id = model.id] { chooseModel(id); });
        }
    }
    showChoice();
}

void ModelSelect::setAuto(bool on)
{
    if (on == m_auto)
        return;
    m_auto = on;
    showChoice();
}

void ModelSelect::setModelId(const QString &id)
{
    if (id == m_modelId)
        return;
    m_modelId = id;
    showChoice();
}

void ModelSelect::chooseAuto(bool on)
{
    setAuto(on);
    emit autoChosen(on);
}

void ModelSelect::chooseModel(const QString &id)
{
    // Picking the model already in use would uncheck it; that changes nothing.
    if (!m_auto && id == m_modelId) {
        showChoice();
        return;
    }
    // A model pick always turns Auto off; the id is emitted before autoChosen(false).
    setModelId(id);
    emit modelIdChosen(id);
    setAuto(false);
    emit autoChosen(false);
}

void ModelSelect::showChoice()
{
    // Section headers and the separator are not checkable and are left alone; a model is checked
    // only while Auto is off.
    for (QAction *action : menu()->actions()) {
        if (action == m_autoAction)
            action->setChecked(m_auto);
        else if (action->isCheckable())
            action->setChecked(!m_auto && action->data().toString() == m_modelId);
    }
    setAccessibleDescription(title());
    // The title's width sets the size hint, so a new choice needs new geometry.
    updateGeometry();
    update();
}

QString ModelSelect::title() const
{
    if (m_auto)
        return tr("Auto");
    if (const std::optional<AgentModel> model = AgentModel::named(m_modelId))
        return model->label;
    return tr("Model");
}

QSize ModelSelect::sizeHint() const
{
    const QFontMetricsF metrics(callout(font()));
    const qreal width = 2 * insetX + metrics.horizontalAdvance(title()) + spacing + chevronSize;
    // Width is 2 × 4 inset + text + 4 spacing + 8 chevron, e.g. 50 for a 30-pixel title; the added
    // pixel covers what toSize can round away.
    return QSizeF(width, metrics.height() + 8).toSize() + QSize(1, 0);
}

void ModelSelect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(callout(font()));
    painter.setPen(LabelColours::secondary(palette()));
    const QFontMetricsF metrics(painter.font());
    const QRectF text(insetX, 0, metrics.horizontalAdvance(title()), height());
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, title());
    paintChevron(painter, text.right() + spacing, chevronSize, LabelColours::tertiary(palette()));
    paintFocus(painter, rect(), 5);
}
