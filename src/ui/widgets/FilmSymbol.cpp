#include "ui/widgets/FilmSymbol.h"

#include <QPainter>

#include "ui/widgets/SymbolIcon.h"

using namespace Qt::StringLiterals;

FilmSymbol::FilmSymbol(Kind kind, QWidget *parent)
    : QWidget(parent)
    , m_kind(kind)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize FilmSymbol::sizeHint() const
{
    return {56, 48};
}

void FilmSymbol::paintEvent(QPaintEvent *)
{
    // The stack's back frames stop short of the front one, so it reads on any background.
    const QString drawing =
        m_kind == Kind::Film ? u":/symbols/film.frame.svg"_s : u":/symbols/film.stack.svg"_s;
    QPainter painter(this);
    SymbolIcon::paintDrawing(painter, drawing, QRectF(rect()),
                             palette().color(QPalette::PlaceholderText));
}
