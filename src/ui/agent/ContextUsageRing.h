#pragma once

#include <QWidget>

// How full the agent's context window is, as an arc over a faint circle: the label of the
// composer's context button. It lets clicks through to that button.
class ContextUsageRing final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ContextUsageRing)

public:
    explicit ContextUsageRing(QWidget *parent = nullptr);

    // The share of the circle the arc covers (at least 3 %, so an empty context shows a dot).
    double arcFraction() const { return m_arcFraction; }
    void setUsage(double usage);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    double m_arcFraction;
};
