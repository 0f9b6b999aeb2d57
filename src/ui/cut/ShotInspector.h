#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include "core/base/Take.h"
#include "core/cut/CutTimeline.h"

class CutSession;
class ErrorCallout;
class PlainLabel;
class QPushButton;
class QVBoxLayout;
class TakeVideoPlayer;

// The panel beside the cut for the selected shot: what shots.yaml says about it, its takes as
// the cut holds them (looked up again when the panel opens), and rolling a new proxy take or
// pinning a finished one into the lock file. A shipped deliverable is locked: nothing here
// renders or changes pins then, until a revision starts.
class ShotInspector final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShotInspector)
    Q_MOC_INCLUDE("core/session/CutSession.h")

public:
    static constexpr int Width = 260;

    ShotInspector(CutSession &cut, const CutTimeline::Entry &entry, QWidget *parent = nullptr);
    ~ShotInspector() override;

    const CutTimeline::Entry &entry() const { return m_entry; }
    QList<Take> takes() const;
    std::optional<Take> selectedTake() const;
    void selectTake(const QString &takeId);
    bool isRolling() const;
    bool isPolling() const;
    // Why the shot's last lookup or roll failed, else a failure of the cut itself.
    std::optional<QString> message() const;
    bool isPinned(const Take &take) const;
    // The player of the selected take's video; null when that take has none to show.
    TakeVideoPlayer *takePlayer() const;

    void roll();
    void pin(const Take &take);

signals:
    void closeRequested();
    void goToSourceRequested();

private:
    QWidget *makeMetadata();
    QWidget *makeTakesHeader();
    void followShot(const QString &shotId);
    void followManifest();
    void refreshTakes();
    QWidget *makeDetail(const Take &take);
    TakeVideoPlayer *takePlayerFor(const QUrl &url, QWidget *parent);
    QWidget *makePinControl(const Take &take);
    QWidget *makeTakeList();

    CutSession &m_cut;
    CutTimeline::Entry m_entry;
    // Whether the takes were last drawn locked.
    bool m_locked;
    std::optional<QString> m_selectedTakeId;

    QPushButton *m_roll = nullptr;
    ErrorCallout *m_error = nullptr;
    PlainLabel *m_noTakes = nullptr;
    QVBoxLayout *m_takesArea = nullptr;
    QWidget *m_takesContent = nullptr;
    // Kept across redraws of the takes while its URL stays, so a take being watched plays on.
    QPointer<TakeVideoPlayer> m_takePlayer;
};
