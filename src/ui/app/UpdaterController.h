#pragma once

#include <QObject>

class UpdaterModel;
class QWidget;

// The updater's windows: "no update" for a check the user asked for, and for any check that
// finds one, the new version with its notes and a button that opens the download page.
class UpdaterController final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(UpdaterController)

public:
    explicit UpdaterController(UpdaterModel &model, QObject *parent = nullptr);
};
