#pragma once

#include "core/agent/AgentMode.h"
#include "ui/widgets/PullDownButton.h"

class QActionGroup;

// The composer's mode picker: the current mode's symbol on a capsule, dropping down the modes.
class ModeSelect final : public PullDownButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModeSelect)

public:
    explicit ModeSelect(QWidget *parent = nullptr);

    AgentMode mode() const { return m_mode; }
    // Shows `mode` as chosen without emitting modeChosen.
    void setMode(AgentMode mode);

    QSize sizeHint() const override;

signals:
    // The user picked a different mode from the menu.
    void modeChosen(AgentMode mode);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void buildMenu();
    void showMode();
    void drawMenuIcons();

    AgentMode m_mode = AgentMode::Ask;
    QActionGroup *m_modes;
};
