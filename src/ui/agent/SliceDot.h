#pragma once

#include <QWidget>

#include "core/agent/SliceColour.h"

// The 7-point circle that keys a legend row of the context-usage panel to its bar segment.
class SliceDot final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SliceDot)

public:
    explicit SliceDot(SliceColour colour, QWidget *parent = nullptr);

    SliceColour colour() const { return m_colour; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SliceColour m_colour;
};
