#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QScrollArea>

class CutSession;
class CutThumbnails;
class InsertCard;
class ShotCard;

// The strip under the cut's player: the shots grouped by scene, each card saying how far its
// shot is rendered and showing its first frame, and a card for each inserted deliverable. It
// rebuilds with the outline and follows every shot's takes and the pins.
class CutFilmstrip final : public QScrollArea {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutFilmstrip)

public:
    static constexpr int Height = 122;

    CutFilmstrip(CutSession &cut, const CutThumbnails &thumbnails, QWidget *parent = nullptr);

    ShotCard *cardFor(const QString &shotId) const { return m_cards.value(shotId); }
    // Marks the card of the shot under the playhead; none when there is none.
    void setCurrent(const std::optional<QString> &shotId);
    void reveal(const QString &shotId);

signals:
    void shotSelected(const QString &shotId);

private:
    void rebuild();
    QWidget *makeInsertCard(const QString &ref, QWidget *parent);
    void refreshInserts();
    void refreshStatus(const QString &shotId);
    void refreshStatuses();
    void showThumbnail(const QString &shotId);

    CutSession &m_cut;
    const CutThumbnails &m_thumbnails;
    std::optional<QString> m_builtText;
    QHash<QString, ShotCard *> m_cards;
    QList<InsertCard *> m_inserts;
};
