#pragma once

#include <QAbstractButton>

#include "ui/widgets/Symbol.h"

// A symbol on a filled circle: white on the accent colour while enabled, the secondary label
// colour on the faintest fill when not. Takes keyboard focus and shows it with a ring.
class RoundSymbolButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoundSymbolButton)

public:
    // `help` is the tooltip and what a screen reader speaks.
    RoundSymbolButton(Symbol symbol, int glyphSize, qreal weight, int diameter, const QString &help,
                      QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Symbol m_symbol;
    int m_glyphSize;
    qreal m_weight;
    int m_diameter;
};
