#pragma once

#include <QString>
#include <QWidget>

class ProjectSession;

// An audio file of the project. This build has no media player, so it shows the
// "Audio unavailable" panel for every file.
class AudioFileView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AudioFileView)

public:
    AudioFileView(ProjectSession &session, const QString &path, QWidget *parent = nullptr);
};
