#pragma once

#include <optional>

#include <QHash>
#include <QImage>
#include <QList>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/base/Take.h"
#include "core/cut/CutPlayback.h"
#include "core/cut/CutTimeline.h"
#include "core/cut/PlayheadClock.h"
#include "core/cut/ShotPlayerCache.h"
#include "core/session/CutSession.h"
#include "ui/cut/CutFilmstrip.h"

class CutDeliverableControls;
class CutExportSheet;
class CutSlate;
class CutThumbnails;
class PlainLabel;
class ProjectSession;
class QPushButton;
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

// The cut of one deliverable, as its CutSession holds it: the shots laid out as one programme,
// with the slate and its controls above a filmstrip of the shots grouped by scene. The view
// owns the session of its deliverable and plays the cut; everything else it asks the session.
// Space plays and pauses, Left and Right step between shots, Home goes back to the start.
class CutView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutView)
    Q_MOC_INCLUDE("core/session/ProjectSession.h")

public:
    static constexpr int FilmstripHeight = CutFilmstrip::Height;

    // The cut's session calls the service through `client`.
    CutView(ProjectSession &session, const QString &deliverable, ServiceClient client,
            QWidget *parent = nullptr);
    ~CutView() override;

    CutSession &cutSession() const { return *m_cut; }
    const QString &deliverable() const { return m_cut->deliverable(); }
    QString shotsPath() const { return m_cut->shotsPath(); }
    const CutTimeline &timeline() { return m_cut->timeline(); }
    PlayheadClock &clock() { return m_clock; }
    const std::optional<QString> &selectedShotId() const { return m_selectedShotId; }
    const QHash<QString, QList<Take>> &takesByShot() const { return m_cut->takesByShot(); }
    std::optional<Take> displayTake(const QString &shotId) const;
    bool isPinnedTake(const Take &take) const;
    ShotCard *cardFor(const QString &shotId) const;
    CutSlate *slate() const { return m_slate; }
    // The inspector of the selected shot; null when none is selected.
    ShotInspector *inspector() const;
    SlatePlayback *playback() const { return m_playback; }
    const ShotPlayerCache &players() const { return m_players; }
    // The media URL of the display take of the shot under the playhead.
    const std::optional<QUrl> &activeTakeUrl() const { return m_activeUrl; }
    bool isLoadingTakes() const { return m_cut->isLoadingTakes(); }
    // The thumbnail of the shot's display take, if it was made.
    QImage thumbnail(const QString &shotId) const;

    // Selecting a shot moves the playhead to its start.
    void selectShot(const QString &shotId);
    // Prices a render of the cut, then shows the render gate with the price or the error.
    void requestGate();
    bool isPricing() const { return m_cut->isPricing(); }
    // Opens the ship sheet.
    void showShipSheet();
    CutExportSheet *showExportSheet();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *makeContent();
    QWidget *makeControlRow();
    void refreshOutline();
    void refreshPlayhead();
    void followShot(const QString &shotId);
    void showShot(const std::optional<CutTimeline::Entry> &entry);
    CutPlayback::EntryMedia entryMedia() const;
    void stepShot(int direction);
    void cutAtEndOfShot();
    void showInspector(const std::optional<CutTimeline::Entry> &entry);
    void placeDeliverableControls();
    void showGate(const std::optional<CutDryRun> &gate, const std::optional<QString> &error);

    CutSession *m_cut;
    CutThumbnails *m_thumbnails;
    PlayheadClock m_clock;
    QTimer m_tick;
    std::optional<QString> m_selectedShotId;
    ShotPlayerCache m_players;
    std::optional<QUrl> m_activeUrl;

    QStackedWidget *m_pages = nullptr;
    CutSlate *m_slate = nullptr;
    SlatePlayback *m_playback = nullptr;
    SymbolButton *m_play = nullptr;
    QSlider *m_slider = nullptr;
    PlainLabel *m_timecode = nullptr;
    QPushButton *m_exportCut = nullptr;
    CutFilmstrip *m_filmstrip = nullptr;
    QVBoxLayout *m_inspectorHost = nullptr;
    QFrame *m_inspectorDivider = nullptr;
    QPointer<ShotInspector> m_inspector;
    CutDeliverableControls *m_deliverableControls = nullptr;
    // Play, playhead and timecode; the deliverable controls join them when there is room, and
    // go to the line below (m_controlLines) when there is not.
    QHBoxLayout *m_controlRow = nullptr;
    QVBoxLayout *m_controlLines = nullptr;
    // The player column, whose width decides where the deliverable controls go.
    QWidget *m_player = nullptr;
};
