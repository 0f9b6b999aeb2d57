#pragma once

#include <QDialog>
#include <QPointer>

#include <qcoro/qcorotask.h>

class ErrorLabel;
class ProjectSession;
class QCheckBox;
class QDateEdit;
class QPushButton;

// Shipping a deliverable as a release: what shipping does, an optional air date, and "Ship",
// which saves, tags and records through the session. A failure stays in the sheet in red, so
// the user can try again or cancel; while shipping, neither button can be pressed.
class ShipSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShipSheet)
    Q_MOC_INCLUDE("core/session/ProjectSession.h")

public:
    ShipSheet(ProjectSession &session, const QString &deliverable, const QString &title,
              QWidget *parent = nullptr);

    bool isShipping() const { return m_shipping; }
    void ship();
    // Refused while shipping, so Escape cannot close the sheet under a running ship.
    void reject() override;

private:
    void showShipping(bool shipping);
    static QCoro::Task<void> shipLater(QPointer<ShipSheet> sheet);

    ProjectSession &m_session;
    QString m_deliverable;
    bool m_shipping = false;
    QCheckBox *m_hasAirDate;
    QDateEdit *m_airDate;
    ErrorLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_ship;
};
