#pragma once

#include <optional>

#include <QWidget>

class CutSession;
class QPushButton;
class ShippedBadge;

// What can be done with the deliverable as a whole, beside the cut's playhead: its video model,
// "Render…" and "Ship…", or once shipped the badge and "Start Revision…" ("Finish Shipping…"
// too while a failed ship has not tagged or recorded the release). It follows the outline (the
// video model), the manifest (shipped or not) and how the last ship ended.
class CutDeliverableControls final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutDeliverableControls)

public:
    explicit CutDeliverableControls(CutSession &cut, QWidget *parent = nullptr);

signals:
    void shipRequested();
    // The controls were made anew, so their width may have changed.
    void contentChanged();

private:
    void refresh();
    QWidget *makeShippedControls();
    QString badgeText() const;
    QWidget *makeOpenControls();
    void chooseVideoModel(int index);
    void showPricing(bool pricing);

    CutSession &m_cut;
    QWidget *m_content = nullptr;
    QPushButton *m_render = nullptr;
    ShippedBadge *m_badge = nullptr;
    std::optional<bool> m_shipped;
    bool m_unfinished = false;
};
