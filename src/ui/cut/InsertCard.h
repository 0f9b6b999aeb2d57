#pragma once

#include <QString>
#include <QWidget>

// A deliverable spliced into the cut: the header "Insert", a card outlined in the accent colour
// with the merge glyph and the deliverable's title, and whether it has shipped. A click or
// Return opens its own cut.
class InsertCard final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(InsertCard)

public:
    InsertCard(const QString &ref, const QString &title, bool shipped, QWidget *parent = nullptr);

    const QString &ref() const { return m_ref; }
    const QString &title() const { return m_title; }
    bool isShipped() const { return m_shipped; }
    // The manifest changed: the deliverable's title or its release may have.
    void setState(const QString &title, bool shipped);
    QSize sizeHint() const override;

signals:
    void opened();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void describe();

    QString m_ref;
    QString m_title;
    bool m_shipped;
};
