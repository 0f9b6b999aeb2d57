/*
 * Shows a centred column of a warning symbol, a title and a selectable description, with a stretch
 * above and below so the column sits mid-view. setError fills the texts and the matching
 * accessible names. The symbol is drawn in the palette's placeholder colour and redrawn when the
 * palette changes.
 */
#include "ui/app/ProjectLoadErrorView.h"

#include <QEvent>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/StateText.h"
#include "ui/widgets/SymbolIcon.h"

namespace {

constexpr int symbolSize = 44;

} // namespace

ProjectLoadErrorView::ProjectLoadErrorView(QWidget *parent)
    : QWidget(parent)
    , m_symbol(new PlainLabel(this))
    , m_title(new PlainLabel(this))
    , m_description(new PlainLabel(this))
{
    m_symbol->setObjectName(u"project-load-error-symbol"_qs);
    m_symbol->setAlignment(Qt::AlignHCenter);

    m_title->setObjectName(u"project-load-error-title"_qs);
    StateText::styleTitle(m_title);

    m_description->setObjectName(u"project-load-error-description"_qs);
    StateText::styleDescription(m_description);
    m_description->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                           Qt::TextSelectableByKeyboard);
    // Caps the description at 520 pixels wide so a long reason does not widen the column.
    m_description->setMaximumWidth(520);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(8);
    layout->addStretch();
    layout->addWidget(m_symbol, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description, 0, Qt::AlignHCenter);
    layout->addStretch();
    // Drawn once here; changeEvent redraws it after palette changes.
    drawSymbol();
}

void ProjectLoadErrorView::setError(const QString &title, const QString &description)
{
    m_title->setText(title);
    m_description->setText(description);
    // The symbol carries the title as its accessible name too.
    m_symbol->setAccessibleName(title);
    m_title->setAccessibleName(title);
    m_description->setAccessibleName(description);
}

QString ProjectLoadErrorView::title() const
{
    return m_title->text();
}

QString ProjectLoadErrorView::description() const
{
    return m_description->text();
}

void ProjectLoadErrorView::drawSymbol()
{
    const QColor colour = palette().color(QPalette::PlaceholderText);
    // Rasterised at 44 by 44 pixels in the current placeholder colour, so the pixmap goes stale
    // when that colour changes.
    m_symbol->setPixmap(SymbolIcon::icon(Symbol::ExclamationTriangle, colour, symbolSize, 2.5)
                            .pixmap(symbolSize, symbolSize));
}

void ProjectLoadErrorView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only the widget's own PaletteChange triggers a redraw.
    if (event->type() == QEvent::PaletteChange)
        drawSymbol();
}
