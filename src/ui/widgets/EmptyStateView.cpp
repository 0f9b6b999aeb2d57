/*
 * Three constructors share one layout: the public ones make a film symbol or a line glyph and
 * delegate to the private one, which reparents the art, styles the labels and stacks everything
 * centred; afterwards each public one records what kind of art it made.
 */
#include "ui/widgets/EmptyStateView.h"

#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/StateText.h"
#include "ui/widgets/SymbolGlyph.h"

EmptyStateView::EmptyStateView(FilmSymbol::Kind symbol, const QString &title,
                               const QString &description, QWidget *parent)
    : EmptyStateView(new FilmSymbol(symbol), title, description, parent)
{
    // The delegated constructor got a FilmSymbol as m_art, so the cast holds; after the glyph
    // constructor m_symbol stays null.
    m_symbol = static_cast<FilmSymbol *>(m_art);
}

EmptyStateView::EmptyStateView(Symbol glyph, const QString &title, const QString &description,
                               QWidget *parent)
    : EmptyStateView(new SymbolGlyph(glyph, 40, 2.0), title, description, parent)
{
    m_glyph = glyph;
}

EmptyStateView::EmptyStateView(QWidget *art, const QString &title, const QString &description,
                               QWidget *parent)
    : QWidget(parent)
    , m_art(art)
    , m_title(new PlainLabel(title, this))
    , m_description(new PlainLabel(description, this))
{
    m_art->setParent(this);
    // The art is announced with the title's text.
    m_art->setAccessibleName(title);

    StateText::styleTitle(m_title);
    StateText::styleDescription(m_description);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    // Stretches above and below keep the block vertically centred.
    layout->addStretch();
    layout->addWidget(m_art, 0, Qt::AlignHCenter);
    layout->addSpacing(4);
    layout->addWidget(m_title);
    layout->addWidget(m_description);
    layout->addStretch();
}

QString EmptyStateView::title() const
{
    return m_title->text();
}
QString EmptyStateView::description() const
{
    return m_description->text();
}
FilmSymbol::Kind EmptyStateView::symbol() const
{
    return m_symbol ? m_symbol->kind() : FilmSymbol::Kind::Film;
}
