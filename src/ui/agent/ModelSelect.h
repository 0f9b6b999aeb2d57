#pragma once

#include <QString>

#include "ui/widgets/PullDownButton.h"

class QAction;

// The composer's model picker: "Auto" or one model of the catalogue, grouped by vendor. A model
// counts as chosen only while "Auto" is off.
class ModelSelect final : public PullDownButton {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ModelSelect)

public:
    explicit ModelSelect(QWidget *parent = nullptr);

    bool isAuto() const { return m_auto; }
    QString modelId() const { return m_modelId; }
    // These show the session's values without emitting the chosen signals.
    void setAuto(bool on);
    void setModelId(const QString &id);

    // "Auto", the chosen model's label, or "Model" for an id the catalogue does not hold.
    QString title() const;
    QSize sizeHint() const override;

signals:
    void autoChosen(bool on);
    void modelIdChosen(const QString &id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Rebuilt each time the menu opens: the service may have replaced the catalogue meanwhile.
    void buildMenu();
    void chooseAuto(bool on);
    void chooseModel(const QString &id);
    void showChoice();

    bool m_auto = true;
    QString m_modelId;
    QAction *m_autoAction = nullptr;
};
