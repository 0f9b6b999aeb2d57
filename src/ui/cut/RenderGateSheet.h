#pragma once

#include <optional>

#include <QDialog>

#include "core/service/CutDryRun.h"

// What a render of the cut would rebuild, as the service prices it: the headline, the dirty
// shots and a render button that stays disabled (shots are rolled one by one from the
// inspector). When the price request failed, its error and "Close" instead.
class RenderGateSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RenderGateSheet)

public:
    RenderGateSheet(const QString &title, const std::optional<CutDryRun> &gate,
                    const std::optional<QString> &error, QWidget *parent = nullptr);
};
