#pragma once

#include <QWidget>

// The strip in place of a text file too large to load: it says so, with the file's size, in the
// shipped banner's style. The file stays as it is on disk.
class TooLargeBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TooLargeBanner)

public:
    explicit TooLargeBanner(qint64 fileSize, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
