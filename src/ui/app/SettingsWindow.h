#pragma once

#include <QWidget>

class QTabWidget;
class UpdaterModel;

// The application's settings: one "General" tab with the appearance and automatic update
// checks.
class SettingsWindow final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SettingsWindow)

public:
    explicit SettingsWindow(UpdaterModel &updater, QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;

private:
    QIcon generalIcon() const;

    QTabWidget *m_tabs = nullptr;
};
