#pragma once

#include <QWidget>

// The yellow capsule of a shipped deliverable: a padlock and "Shipped", with the air date when
// the manifest has one.
class ShippedBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShippedBadge)

public:
    explicit ShippedBadge(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    void setText(const QString &text);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
};
