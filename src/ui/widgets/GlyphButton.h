#pragma once

#include <QAbstractButton>

#include "ui/widgets/Glyph.h"

// A borderless button showing one glyph in a square frame: plain (in the secondary label
// colour), or on a filled circle (white on the accent colour while enabled, the secondary
// colour on the faintest fill when not). Takes keyboard focus and shows it with a ring.
class GlyphButton final : public QAbstractButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlyphButton)

public:
    enum class Look { Plain, Circle };

    // `accessibleName` is what a screen reader speaks; the tooltip says the same by default.
    GlyphButton(Glyph glyph, int frame, qreal glyphSize, const QString &accessibleName,
                QWidget *parent = nullptr);

    void setGlyph(Glyph glyph, qreal glyphSize);
    void setLook(Look look);
    void setStrokeWeight(qreal weight);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    Glyph m_glyph;
    int m_frame;
    qreal m_glyphSize;
    qreal m_weight = 1.6;
    Look m_look = Look::Plain;
    bool m_hovered = false;
};
