#pragma once

#include <optional>

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include "core/base/Take.h"
#include "core/cut/CutPlayback.h"
#include "core/cut/CutTakes.h"
#include "core/cut/CutTimeline.h"
#include "core/cut/PlayheadClock.h"
#include "core/cut/ShotPlayerCache.h"
#include "core/cut/ShotsOutlineCache.h"

class CutSlate;
class PlainLabel;
class ProjectSession;
class QScrollArea;
class QSlider;
class QStackedWidget;
class QFrame;
class QHBoxLayout;
class QVBoxLayout;
class ShotCard;
class ShotInspector;
struct CutDryRun;
class SlatePlayback;
class SymbolButton;

// The cut of one deliverable: its shots.yaml laid out as one programme, with the slate and its
// controls above a filmstrip of the shots grouped by scene, each card saying how far its shot
// is rendered. The takes of every shot are looked up from the service one shot at a time, again
// whenever the outline changes. Space plays and pauses, Left and Right step between shots,
// Home goes back to the start.
class CutView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutView)
    Q_MOC_INCLUDE("core/session/ProjectSession.h")

public:
    static constexpr int FilmstripHeight = 122;

    CutView(ProjectSession &session, const QString &deliverable, QWidget *parent = nullptr);
    ~CutView() override;

    const QString &deliverable() const { return m_deliverable; }
    QString shotsPath() const;
    const CutTimeline &timeline();
    PlayheadClock &clock() { return m_clock; }
    const std::optional<QString> &selectedShotId() const { return m_selectedShotId; }
    const QHash<QString, QList<Take>> &takesByShot() const { return m_takesByShot; }
    // Replaces the takes of one shot, as a lookup or the inspector does.
    void setTakes(const QString &shotId, const QList<Take> &takes);
    std::optional<Take> displayTake(const QString &shotId) const;
    bool isPinnedTake(const Take &take) const;
    ShotCard *cardFor(const QString &shotId) const;
    CutSlate *slate() const { return m_slate; }
    // The inspector of the selected shot; null when none is selected.
    ShotInspector *inspector() const;
    SlatePlayback *playback() const { return m_playback; }
    // The media URL of the display take of the shot under the playhead.
    const std::optional<QUrl> &activeTakeUrl() const { return m_activeUrl; }
    bool isLoadingTakes() const { return m_loading; }
    // The thumbnail of the shot's display take, if it was made.
    QImage thumbnail(const QString &shotId) const;

    // Selecting a shot moves the playhead to its start.
    void selectShot(const QString &shotId);
    // Prices a render of the cut, then shows the render gate with the price or the error.
    void requestGate();
    bool isPricing() const { return m_pricing; }
    // Opens the ship sheet.
    void showShipSheet();

signals:
    // Every lookup of the current outline is done.
    void takesLoaded();
    void thumbnailsChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeContent();
    QWidget *makeControlRow();
    void refreshOutline();
    void rebuildFilmstrip();
    void refreshStatuses();
    void refreshPlayhead();
    void showShot(const std::optional<CutTimeline::Entry> &entry);
    CutPlayback::EntryMedia entryMedia() const;
    void stepShot(int direction);
    void cutAtEndOfShot();
    void showInspector(const std::optional<CutTimeline::Entry> &entry);
    void refreshDeliverableControls();
    void placeDeliverableControls();
    QWidget *makeShippedControls(QWidget *parent);
    QWidget *makeOpenControls(QWidget *parent);
    void chooseVideoModel(int index);
    void showGate(const std::optional<CutDryRun> &gate, const std::optional<QString> &error);
    static QCoro::Task<void> priceLater(QPointer<CutView> view);
    static QCoro::Task<void> startRevisionLater(QPointer<CutView> view);
    void startLoadingTakes();
    static QCoro::Task<void> loadAllTakes(QPointer<CutView> view, QString shots, int generation);
    void startLoadingThumbnails();
    static QCoro::Task<void> loadThumbnails(QPointer<CutView> view, int generation);
    void showThumbnails();
    QString shotsText() const;
    CutTakes::PinnedCas pinnedCas() const;

    ProjectSession &m_session;
    QString m_deliverable;
    ShotsOutlineCache m_outline;
    PlayheadClock m_clock;
    QTimer m_tick;
    std::optional<QString> m_selectedShotId;
    QHash<QString, QList<Take>> m_takesByShot;
    std::optional<QString> m_filmstripText;
    int m_loadGeneration = 0;
    int m_thumbnailGeneration = 0;
    // First frames of takes, by media key, at most 384 pixels wide; never evicted.
    QHash<QString, QImage> m_thumbnails;
    bool m_loading = false;
    ShotPlayerCache m_players;
    std::optional<QUrl> m_activeUrl;

    QStackedWidget *m_pages = nullptr;
    CutSlate *m_slate = nullptr;
    SlatePlayback *m_playback = nullptr;
    SymbolButton *m_play = nullptr;
    QSlider *m_slider = nullptr;
    PlainLabel *m_timecode = nullptr;
    QScrollArea *m_filmstrip = nullptr;
    QHash<QString, ShotCard *> m_cards;
    QVBoxLayout *m_inspectorHost = nullptr;
    QFrame *m_inspectorDivider = nullptr;
    QPointer<ShotInspector> m_inspector;
    bool m_pricing = false;
    QWidget *m_deliverableControls = nullptr;
    // Play, playhead and timecode; the deliverable controls join them when there is room, and
    // go to the line below (m_controlLines) when there is not.
    QHBoxLayout *m_controlRow = nullptr;
    QVBoxLayout *m_controlLines = nullptr;
    // The player column, whose width decides where the deliverable controls go.
    QWidget *m_player = nullptr;
    std::optional<bool> m_controlsShipped;
};
