#pragma once

#include <QTimer>
#include <QWidget>

// A small indeterminate progress spinner: an arc turning in the secondary label colour. It
// animates only while shown.
class MiniSpinner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MiniSpinner)

public:
    explicit MiniSpinner(QWidget *parent = nullptr, int diameter = 12);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int m_diameter;
    int m_angle = 0;
    QTimer m_timer;
};
