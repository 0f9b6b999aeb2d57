#pragma once

#include <QPushButton>

// A push button drawn in the palette's highlight colour: the one action a view leads with. The
// colours are read from the current palette at each paint, so an appearance switch re-colours it.
class ProminentButton final : public QPushButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProminentButton)

public:
    explicit ProminentButton(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
