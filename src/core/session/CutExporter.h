#pragma once

#include <atomic>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include "core/base/Take.h"
#include "core/session/CutExportOptions.h"

class CutSession;

// Exports what the cut plays: per shot its display take (the pinned one first), its media
// downloaded into the cache first when missing, then the takes' clips read, copied beside the
// export when asked, and the file written all at once. Downloads report progress; a run
// cancelled before its last file is written writes nothing more and reports nothing.
class CutExporter final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutExporter)

public:
    explicit CutExporter(CutSession &cut, QObject *parent = nullptr);

    bool isRunning() const { return m_running; }
    void start(CutExportOptions options);
    void cancel();

    // The folder the takes' files are copied into for an export at `path`.
    static QString mediaFolder(const QString &path);
    // "These shots have no rendered take: a, b." — why an export that stops for them stopped.
    static QString missingTakesMessage(const QStringList &shotIds);

signals:
    void runningChanged(bool running);
    // `done` of `total` takes' media is in the cache.
    void progressChanged(int done, int total);
    // How the export ended; none means the file is written.
    void finished(const std::optional<QString> &error);

private:
    struct ShotTake {
        QString shotId;
        std::optional<Take> take;
    };

    void setRunning(bool running);
    void fail(std::exception_ptr error);
    QList<ShotTake> shotTakes() const;
    static QCoro::Task<void> run(QPointer<CutExporter> exporter, CutExportOptions options,
                                 int generation, std::shared_ptr<std::atomic_bool> cancelled);

    CutSession &m_cut;
    bool m_running = false;
    // Each start and cancel moves it on: a run that sees another generation has been cancelled.
    int m_generation = 0;
    // Seen by the run's work on the pool, which checks it before each file it writes.
    std::shared_ptr<std::atomic_bool> m_cancelled;
};
