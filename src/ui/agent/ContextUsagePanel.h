#pragma once

#include <optional>

#include <QList>
#include <QWidget>

#include "core/agent/ContextSlice.h"

class ContextUsageBar;
class PlainLabel;
class QVBoxLayout;

// How the active conversation's prompt fills the model's context window: the share used, the
// token counts, a bar split by slice and a legend of the slices.
class ContextUsagePanel final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContextUsagePanel)

public:
    explicit ContextUsagePanel(QWidget *parent = nullptr);

    // `window` is absent when the model's window is unknown (the "Auto" model before a reply).
    void setUsage(double fraction, const QList<ContextSlice> &slices, qint64 used,
                  std::optional<qint64> window);

signals:
    void closeRequested();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QWidget *header();
    QWidget *summary();
    void showLegend(const QList<ContextSlice> &slices);

    PlainLabel *m_percent;
    PlainLabel *m_tokens;
    ContextUsageBar *m_bar;
    QVBoxLayout *m_legend;
    QList<ContextSlice> m_slices;
};
