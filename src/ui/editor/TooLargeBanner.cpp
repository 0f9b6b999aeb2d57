#include "ui/editor/TooLargeBanner.h"

#include <QHBoxLayout>
#include <QPainter>

#include "core/editor/EditorPaneRules.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolGlyph.h"

using namespace Qt::StringLiterals;

TooLargeBanner::TooLargeBanner(qint64 fileSize, QWidget *parent)
    : QWidget(parent)
{
    const QString message = EditorPaneRules::tooLargeBanner(fileSize);
    setObjectName(u"too-large-banner"_s);
    setAccessibleName(message);
    auto *lock = new SymbolGlyph(Symbol::LockFill, 11, 1.4, this);
    auto *text = new PlainLabel(message, this);
    QFont caption = text->font();
    caption.setPointSizeF(caption.pointSizeF() * 0.9);
    caption.setWeight(QFont::Medium);
    text->setFont(caption);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(6);
    row->addWidget(lock);
    row->addWidget(text);
    row->addStretch(1);
}

void TooLargeBanner::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 204, 0, 31));
}
