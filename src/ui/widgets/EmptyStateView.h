#pragma once

#include <QWidget>

#include <optional>

#include "ui/widgets/FilmSymbol.h"
#include "ui/widgets/Symbol.h"

class PlainLabel;

// A centred block for a place with nothing to show yet: a symbol, a title and a line saying what
// to do. Fills the space it is given.
class EmptyStateView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStateView)

public:
    EmptyStateView(FilmSymbol::Kind symbol, const QString &title, const QString &description,
                   QWidget *parent = nullptr);
    // The same block over a line glyph rather than the film.
    EmptyStateView(Symbol glyph, const QString &title, const QString &description,
                   QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    // The film's kind; Film for a state drawn with a line glyph.
    FilmSymbol::Kind symbol() const;
    std::optional<Symbol> glyph() const { return m_glyph; }

private:
    EmptyStateView(QWidget *art, const QString &title, const QString &description, QWidget *parent);

    QWidget *m_art;
    FilmSymbol *m_symbol = nullptr;
    std::optional<Symbol> m_glyph;
    PlainLabel *m_title;
    PlainLabel *m_description;
};
