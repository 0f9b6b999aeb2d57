#pragma once

#include <optional>

#include <QColor>
#include <QWidget>

#include "ui/widgets/Symbol.h"

// One drawn symbol at a fixed size in the palette's secondary text colour, for empty states
// and captions; it follows light and dark.
class SymbolGlyph final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolGlyph)

public:
    SymbolGlyph(Symbol symbol, int size, qreal weight, QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    // A fixed colour in place of the secondary text colour (none to go back to it).
    void setColour(const std::optional<QColor> &colour);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    int m_size;
    qreal m_weight;
    std::optional<QColor> m_colour;
};
