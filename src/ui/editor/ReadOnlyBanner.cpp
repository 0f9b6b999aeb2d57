/*
 * Lays out the read-only strip: a lock glyph, then a caption at 90% of the label's size in medium
 * weight, then a stretch so widgets added to row() land at the right end, all over a translucent
 * yellow fill.
 */
#include "ui/editor/ReadOnlyBanner.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolGlyph.h"

ReadOnlyBanner::ReadOnlyBanner(const QString &message, QWidget *parent)
    : QWidget(parent)
    , m_row(new QHBoxLayout(this))
{
    setAccessibleName(message);
    auto *lock = new SymbolGlyph(Symbol::LockFill, 11, 1.4, this);
    auto *text = new PlainLabel(message, this);
    QFont caption = text->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    caption.setWeight(QFont::Medium);
    text->setFont(caption);

    m_row->setContentsMargins(12, 6, 12, 6);
    m_row->setSpacing(6);
    m_row->addWidget(lock);
    m_row->addWidget(text);
    m_row->addStretch(1);
}

void ReadOnlyBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 204, 0, 31));
}
