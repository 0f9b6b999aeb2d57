#pragma once

#include <QToolButton>

#include "ui/widgets/Symbol.h"

// A plain, borderless button showing one drawn symbol in the secondary label colour, redrawn
// when the palette changes. Its help text is also its accessible name.
class SymbolButton final : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SymbolButton)

public:
    SymbolButton(Symbol symbol, int glyphSize, qreal weight, int frame, const QString &help,
                 QWidget *parent = nullptr);

    Symbol symbol() const { return m_symbol; }
    // Another glyph and help text, as a play button that becomes a pause button.
    void setSymbol(Symbol symbol, const QString &help);

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawIcon();

    Symbol m_symbol;
    int m_glyphSize;
    qreal m_weight;
};
