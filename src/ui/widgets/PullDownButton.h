#pragma once

#include <QToolButton>

class QMenu;

// A borderless button that drops down its menu at once, drawn by the subclass without Qt's
// menu arrow. Space, Return and Enter open the menu, so it works from the keyboard alone.
class PullDownButton : public QToolButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PullDownButton)

public:
    explicit PullDownButton(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    // A chevron of `size` pixels centred vertically at `left`; returns its right edge.
    qreal paintChevron(QPainter &painter, qreal left, qreal size, const QColor &colour) const;
    // The keyboard focus outline around `shape`, drawn only while the button has focus.
    void paintFocus(QPainter &painter, const QRectF &shape, qreal radius) const;
};
