#pragma once

#include "ui/editor/ReadOnlyBanner.h"

// The strip in place of a text file too large to load: it says so, with the file's size. The
// file stays as it is on disk.
class TooLargeBanner final : public ReadOnlyBanner {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TooLargeBanner)

public:
    explicit TooLargeBanner(qint64 fileSize, QWidget *parent = nullptr);
};
