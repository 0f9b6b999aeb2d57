#pragma once

#include <optional>

#include <QString>
#include <QWidget>

class PlainLabel;
class ProjectSession;
class QMediaPlayer;
class QSlider;
class QStackedWidget;
class SymbolButton;

// An audio file of the project: a waveform glyph, the file's name and a small player (play and
// pause, position, time) for the file in the clone folder. The player is made when the view is
// first shown and paused whenever it is hidden. A file that is not in the clone, or that cannot
// be played, shows "Audio unavailable".
class AudioFileView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioFileView)

public:
    AudioFileView(ProjectSession &session, const QString &path, QWidget *parent = nullptr);
    ~AudioFileView() override;

    bool hasPlayer() const { return m_player != nullptr; }
    bool isUnavailable() const;
    QMediaPlayer *player() const { return m_player; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QWidget *makePlayerPage(const QString &name);
    void load();
    void showUnavailable();
    void showPosition();

    std::optional<QString> m_source;
    QStackedWidget *m_pages;
    QMediaPlayer *m_player = nullptr;
    SymbolButton *m_play = nullptr;
    QSlider *m_position = nullptr;
    PlainLabel *m_time = nullptr;
};
