#pragma once

#include <QWidget>

class QLineEdit;

// The find field over the transcript: searches as the reader types, Return finds the next
// match, Shift+Return the previous one, Escape closes it.
class TranscriptFindBar final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TranscriptFindBar)

public:
    explicit TranscriptFindBar(QWidget *parent = nullptr);

    QString text() const;
    void setText(const QString &text);
    // Shows the bar and puts the focus in its field, its text selected.
    void open();

signals:
    void searchEdited(const QString &text);
    void nextRequested();
    void previousRequested();
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field;
};
