#pragma once

#include <QWidget>

// The capsule over the slate's top trailing corner naming the playing take a proxy render, with
// its resolution, and an orange pin when that take is the pinned one.
class ProxyBadge final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProxyBadge)

public:
    explicit ProxyBadge(QWidget *parent = nullptr);

    const QString &text() const { return m_text; }
    bool isPinned() const { return m_pinned; }
    void show(const QString &text, bool pinned);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_text;
    bool m_pinned = false;
};
