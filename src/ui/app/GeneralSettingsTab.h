#pragma once

#include <QWidget>

class QCheckBox;
class QComboBox;
class UpdaterModel;

// The settings window's one tab: the appearance picker, applied to every window as it changes,
// whether updates are checked automatically, and whether project windows in the background
// send desktop notifications.
class GeneralSettingsTab final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GeneralSettingsTab)

public:
    explicit GeneralSettingsTab(UpdaterModel &updater, QWidget *parent = nullptr);

private:
    QComboBox *makeAppearancePicker();
    QCheckBox *makeAutomaticChecksToggle(UpdaterModel &updater);
    QCheckBox *makeNotificationsToggle();
    void storeAppearance(int index);

    QComboBox *m_appearance = nullptr;
};
