#pragma once

#include <QWidget>

class PlainLabel;
class QPushButton;
class RecoveryJournal;

// The strip at the top of a project window after unsaved changes were recovered on open: it says
// how many files came back and from when, and offers "Discard" (the clone's text back); when
// entries were kept aside, "Show Kept Files" reveals them. Hidden while there is nothing to say.
class RecoveryBanner final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecoveryBanner)

public:
    explicit RecoveryBanner(RecoveryJournal &journal, QWidget *parent = nullptr);

    PlainLabel *message() const { return m_message; }
    QPushButton *discardButton() const { return m_discard; }
    QPushButton *showKeptButton() const { return m_showKept; }
    QPushButton *dismissButton() const { return m_dismiss; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void showNotice();

    RecoveryJournal &m_journal;
    PlainLabel *m_message;
    QPushButton *m_showKept;
    QPushButton *m_discard;
    QPushButton *m_dismiss;
};
