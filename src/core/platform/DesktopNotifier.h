#pragma once

#include <memory>

#include <QObject>
#include <QString>

#include "core/platform/DesktopNotification.h"

// The desktop's notifications: shows one, replaces it, and says when the user clicked it.
// UI thread only.
class DesktopNotifier : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)

public:
    using QObject::QObject;
    ~DesktopNotifier() override = default;

    // Shows `notification`; while one with the same tag is still shown, this one takes its place.
    virtual void notify(const DesktopNotification &notification) = 0;

    // The notifier every project window uses: the freedesktop one on the session bus unless
    // replaced. `setCurrent(nullptr)` brings the freedesktop one back.
    static std::shared_ptr<DesktopNotifier> current();
    static void setCurrent(std::shared_ptr<DesktopNotifier> notifier);

signals:
    // The user clicked the notification shown with `tag`.
    void activated(const QString &tag);
};
