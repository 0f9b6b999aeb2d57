#pragma once

#include <QList>
#include <QWidget>

#include "core/agent/ContextSlice.h"

// The context-usage panel's capsule: its coloured part is as long as the used share of the
// window, divided among the prompt's slices in proportion to their tokens.
class ContextUsageBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContextUsageBar)

public:
    explicit ContextUsageBar(QWidget *parent = nullptr);

    void setUsage(double usage, const QList<ContextSlice> &slices);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_usage = 0;
    QList<ContextSlice> m_slices;
};
