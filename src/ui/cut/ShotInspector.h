#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/base/Take.h"
#include "core/cut/CutTimeline.h"

class ErrorCallout;
class PlainLabel;
class ProjectSession;
class QPushButton;
class QVBoxLayout;

// The panel beside the cut for the selected shot: what shots.yaml says about it, its takes as
// the service reports them, and rolling a new proxy take or pinning a finished one into the lock
// file. While any take renders, the service is asked again every 3 seconds. A shipped
// deliverable is locked: nothing here renders or changes pins then.
class ShotInspector final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ShotInspector)
    Q_MOC_INCLUDE("core/session/ProjectSession.h")

public:
    static constexpr int Width = 260;
    static constexpr int PollSeconds = 3;

    ShotInspector(ProjectSession &session, const QString &deliverable,
                  const CutTimeline::Entry &entry, bool locked, QWidget *parent = nullptr);
    ~ShotInspector() override;

    const CutTimeline::Entry &entry() const { return m_entry; }
    const QList<Take> &takes() const { return m_takes; }
    std::optional<Take> selectedTake() const;
    void selectTake(const QString &takeId);
    bool isRolling() const { return m_rolling; }
    bool isPolling() const { return m_polling; }
    const std::optional<QString> &message() const { return m_message; }
    bool isPinned(const Take &take) const;

    void roll();
    void pin(const Take &take);
    // A shipped deliverable's shots can be neither rolled nor pinned until a revision starts.
    void setLocked(bool locked);

signals:
    void takesChanged(const QList<Take> &takes);
    void closeRequested();
    void goToSourceRequested();
    // The poll saw `take` leave "rendering": it succeeded or failed.
    void renderEnded(const Take &take);

private:
    QWidget *makeMetadata();
    QWidget *makeTakesHeader();
    void setTakes(const QList<Take> &takes);
    void setMessage(const std::optional<QString> &message);
    void refreshTakes();
    QWidget *makeDetail(const Take &take);
    QWidget *makePinControl(const Take &take);
    QWidget *makeTakeList();
    void pollIfRendering();
    QString shotsText() const;
    static QCoro::Task<void> loadTakes(QPointer<ShotInspector> inspector);
    static QCoro::Task<void> rollTake(QPointer<ShotInspector> inspector);
    static QCoro::Task<void> poll(QPointer<ShotInspector> inspector, int generation);

    ProjectSession &m_session;
    QString m_deliverable;
    CutTimeline::Entry m_entry;
    bool m_locked;
    QList<Take> m_takes;
    std::optional<QString> m_selectedTakeId;
    bool m_rolling = false;
    bool m_polling = false;
    int m_pollGeneration = 0;
    std::optional<QString> m_message;

    QPushButton *m_roll = nullptr;
    ErrorCallout *m_error = nullptr;
    PlainLabel *m_noTakes = nullptr;
    QVBoxLayout *m_takesArea = nullptr;
    QWidget *m_takesContent = nullptr;
};
