#pragma once

#include <QStyledItemDelegate>

// Paints a project row of the welcome window — title over "org/slug" on the left, the type and
// the open button on the right — and makes that button clickable inside the list.
class ProjectRowDelegate final : public QStyledItemDelegate {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectRowDelegate)

public:
    explicit ProjectRowDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Where the open button of a row drawn in `rowRect` with `font` sits.
    static QRect buttonRect(const QRect &rowRect, const QString &label, const QFont &font);

signals:
    void buttonClicked(const QModelIndex &index);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintTexts(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index,
                    int right) const;
    void paintButton(QPainter *painter, const QStyleOptionViewItem &option,
                     const QModelIndex &index, const QRect &rect) const;
};
