#pragma once

#include "ui/widgets/FindBar.h"

// The find field over the transcript: searches as the reader types.
class TranscriptFindBar final : public FindBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranscriptFindBar)

public:
    explicit TranscriptFindBar(QWidget *parent = nullptr);

    // Shows the bar and puts the focus in its field, its text selected.
    void open();

signals:
    void searchEdited(const QString &text);
};
