#pragma once

#include <QWidget>

#include "ui/widgets/FilmSymbol.h"

class QLabel;

// A centred block for a place with nothing to show yet: a symbol, a title and a line saying what
// to do. Fills the space it is given.
class EmptyStateView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyStateView)

public:
    EmptyStateView(FilmSymbol::Kind symbol, const QString &title, const QString &description,
                   QWidget *parent = nullptr);

    QString title() const;
    QString description() const;
    FilmSymbol::Kind symbol() const;

private:
    FilmSymbol *m_symbol;
    QLabel *m_title;
    QLabel *m_description;
};
