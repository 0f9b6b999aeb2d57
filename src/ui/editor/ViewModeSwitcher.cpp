/*
 * A two-segment picker: two checkable tool buttons in an exclusive group, laid out in a row over a
 * hand-painted rounded frame. The constructor sets which segment starts checked, and only the
 * preview button's toggle is forwarded, as previewToggled.
 */
#include "ui/editor/ViewModeSwitcher.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QToolButton>

#include "ui/widgets/LabelColours.h"

using namespace Qt::StringLiterals;

namespace {

QToolButton *segment(const QString &text, const QString &name, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setObjectName(name);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    QFont small = button->font();
    // Nine tenths of the button's font, so 13 points becomes 11.7.
    small.setPointSizeF(small.pointSizeF() * 0.9);
    button->setFont(small);
    return button;
}

} // namespace

ViewModeSwitcher::ViewModeSwitcher(bool preview, QWidget *parent)
    : QWidget(parent)
    , m_preview(segment(tr("Preview"), u"markdown-view-preview"_s, this))
    , m_markdown(segment(tr("Markdown"), u"markdown-view-source"_s, this))
{
    setObjectName(u"markdown-view-mode"_s);
    setAccessibleName(tr("View mode"));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_preview);
    group->addButton(m_markdown);
    // Set before the connect below, so the starting state emits nothing.
    m_preview->setChecked(preview);
    m_markdown->setChecked(!preview);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);
    row->addWidget(m_preview);
    row->addWidget(m_markdown);
    // In the exclusive pair a switch either way toggles the preview button, so this one connection
    // carries each change, with true for preview.
    connect(m_preview, &QToolButton::toggled, this, &ViewModeSwitcher::previewToggled);
}

bool ViewModeSwitcher::isPreview() const
{
    return m_preview->isChecked();
}

void ViewModeSwitcher::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(LabelColours::quaternary(palette()), 1));
    painter.setBrush(palette().color(QPalette::Window));
    // The half-pixel inset puts the 1-pixel pen on whole pixels rather than splitting it across
    // two; the corners have radius 6.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
}
