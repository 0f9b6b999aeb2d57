#pragma once

#include <optional>

#include <QDialog>

class CutSession;
class ErrorLabel;
class QCheckBox;
class QDateEdit;
class PlainLabel;
class QPushButton;

// Shipping a deliverable as a release: what shipping does, an optional air date, and "Ship",
// which saves, tags and records through the cut. A failure stays in the sheet in red, so the
// user can try again or cancel; while shipping, neither button can be pressed.
class ShipSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShipSheet)
    Q_MOC_INCLUDE("core/session/CutSession.h")

public:
    ShipSheet(CutSession &cut, const QString &title, QWidget *parent = nullptr);

    bool isShipping() const;
    void ship();
    // Refused while shipping, so Escape cannot close the sheet under a running ship.
    void reject() override;

private:
    void showShipping(bool shipping);
    void showOutcome(const std::optional<QString> &error);
    // Once a failed ship committed the release, its air date is fixed: the retry finishes it.
    void keepCommittedAirDate();

    CutSession &m_cut;
    QCheckBox *m_hasAirDate;
    QDateEdit *m_airDate;
    PlainLabel *m_committedNote;
    ErrorLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_ship;
};
