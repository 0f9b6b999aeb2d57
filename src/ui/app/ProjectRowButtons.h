#pragma once

#include <QList>
#include <QModelIndex>
#include <QObject>

class QListView;
class QPushButton;
class QWidget;

// The "Clone"/"Open" button of every project row as a real push button laid over the one the
// row delegate paints: the keyboard reaches it with Tab and an assistive tool sees and presses
// it. The buttons are children of `host`, beside the list and not inside its viewport, because
// Qt shows assistive tools an item view's cells only, never the widgets over them. A row scrolled
// partly out of sight shows its painted button alone.
class ProjectRowButtons final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectRowButtons)

public:
    ProjectRowButtons(QListView *list, QWidget *host, QObject *parent);

    // The button of `row`, or nullptr past the last row.
    QPushButton *buttonFor(int row) const;

signals:
    void openRequested(const QModelIndex &index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void rebuild();
    void refresh();
    void refreshLater();
    void place(QPushButton *button, const QModelIndex &index) const;

    QListView *m_list;
    QWidget *m_host;
    QList<QPushButton *> m_buttons;
    bool m_refreshQueued = false;
};
