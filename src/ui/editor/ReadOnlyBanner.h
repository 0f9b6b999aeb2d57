#pragma once

#include <QString>
#include <QWidget>

class QHBoxLayout;

// The tinted strip above a file the editor will not change: a lock and a caption, with room on
// the right for what the banner offers.
class ReadOnlyBanner : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ReadOnlyBanner)

public:
    explicit ReadOnlyBanner(const QString &message, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    // The banner's row, after its stretch: a widget added here sits at the right end.
    QHBoxLayout *row() const { return m_row; }

private:
    QHBoxLayout *m_row;
};
