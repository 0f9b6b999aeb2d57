#pragma once

#include <QLabel>

// The label every view uses: its text is shown as written. QLabel guesses the format, and a text
// that starts like markup is parsed as HTML (an <img> in it makes Qt read the file it names); the
// words views show come from projects, the agent and the service, so no label of ours guesses.
class PlainLabel : public QLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainLabel)

public:
    explicit PlainLabel(QWidget *parent = nullptr);
    explicit PlainLabel(const QString &text, QWidget *parent = nullptr);
};
