/*
 * Mirrors each dirty file's text into a per-project journal folder and reads that journal back
 * when a project opens. Changes collect in m_pending. The single-shot timer fires writePending,
 * which copies the texts on the UI thread and hands them to the one-thread pool m_disk, while
 * m_writing holds off a second batch until writeFinished. scan sorts entries off the UI thread
 * into applied and kept, and restore records prior state so discardRecovered can undo it.
 */
#include "core/session/RecoveryJournal.h"

#include <algorithm>
#include <utility>

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentRun>

#include "core/base/GitError.h"
#include "core/base/InputLimits.h"
#include "core/base/PrivateFolder.h"
#include "core/git/GitClient.h"
#include "core/platform/AppFolders.h"
#include "core/project/ProjectRef.h"
#include "core/session/ClonePath.h"
#include "core/session/ProjectFiles.h"
#include "core/session/ProjectSession.h"
#include "core/tasks/OffThread.h"

namespace {

// scan lists only files, so its cleanup never touches this subfolder.
const QString KeptFolder = u"Kept"_qs;

struct PendingText {
    QString path;
    QString text;
};

QString recoveryRoot()
{
    return AppFolders::current()->dataHome() + u"/Slatebox/Recovery";
}

// The journal holds what the user typed: only they may list or read it.
bool makePrivateFolder(const QString &folder)
{
    return PrivateFolder::make(folder, AppFolders::current()->dataHome());
}

// Atomically and synced: a kill in the middle leaves the previous entry whole.
void writePrivateFile(const QString &path, const QByteArray &bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // A short write, a failed flush or a failed fsync abandons the temporary file; fsync precedes
    // commit, so the renamed file's bytes are already on disk.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fsync(file.handle()) != 0) {
        file.cancelWriting();
        return;
    }
    file.commit();
}

QString headOrEmpty(const QString &root)
{
    // Any GitError, a clone without commits among them, gives an empty text.
    try {
        return GitClient::headCommit(root);
    } catch (const GitError &) {
        return QString();
    }
}

// The clone's file as bytes; absent when there is none. False when it cannot be compared (not
// a plain file, unreadable, or over the size a text file may have).
bool readCloneFile(const QString &root, const QString &path, std::optional<QByteArray> &bytes)
{
    bytes.reset();
    const std::optional<QString> onDisk = ClonePath::resolve(root, path);
    if (!onDisk)
        return false;
    const QFileInfo info(*onDisk);
    // A missing file is still comparable; the entry then records no disk hash.
    if (!info.exists())
        return true;
    if (!info.isFile() || info.size() > InputLimits::projectTextFileBytes)
        return false;
    QFile file(*onDisk);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bytes = file.readAll();
    return true;
}

// Runs on m_disk. One HEAD and one time serve the whole batch, and a path whose clone file cannot
// be compared gets no entry.
void writeEntries(const QString &folder, const QString &root, const QList<PendingText> &texts,
                  const QDateTime &now)
{
    if (!makePrivateFolder(folder))
        return;
    const QString head = headOrEmpty(root);
    for (const PendingText &pending : texts) {
        RecoveryEntry entry{pending.path, pending.text, head, now, std::nullopt};
        std::optional<QByteArray> disk;
        if (!readCloneFile(root, pending.path, disk))
            continue;
        if (disk)
            entry.diskSha1 = RecoveryEntry::sha1Of(*disk);
        writePrivateFile(folder + u'/' + RecoveryEntry::fileName(pending.path), entry.encode());
    }
}

std::optional<RecoveryEntry> readEntry(const QString &file)
{
    QFile entry(file);
    // The size is checked before opening, so an oversized file is never read; scan then keeps it
    // aside.
    if (entry.size() > InputLimits::recoveryEntryBytes || !entry.open(QIODevice::ReadOnly))
        return std::nullopt;
    return RecoveryEntry::decode(entry.readAll());
}

// Moves an entry that must not be applied out of the journal's way, under a name no later
// entry of the same path takes.
QString keepAside(const QString &folder, const QString &name)
{
    const QString kept = folder + u'/' + KeptFolder;
    makePrivateFolder(kept);
    // <hex>.txt becomes <hex>-<ms>.txt, which the entry pattern in scan no longer matches.
    const QString target = kept + u'/' + QFileInfo(name).completeBaseName() + u'-' +
                           QString::number(QDateTime::currentMSecsSinceEpoch()) + u".txt"_qs;
    QFile::rename(folder + u'/' + name, target);
    return target;
}

} // namespace

RecoveryJournal::RecoveryJournal(ProjectSession &session, ProjectFiles &files)
    : QObject(&session)
    , m_session(session)
    , m_files(files)
{
    m_disk.setMaxThreadCount(1);
    m_delay.setSingleShot(true);
    m_delay.setInterval(writeDelay);
    connect(&m_delay, &QTimer::timeout, this, &RecoveryJournal::writePending);
    connect(&files, &ProjectFiles::fileContentsChanged, this, &RecoveryJournal::schedule);
    // Turning clean drops the pending text and the entry file.
    connect(&files, &ProjectFiles::dirtyPathChanged, this,
            [this](const QString &path, bool dirty) { dirty ? schedule(path) : forget(path); });
    // A save moved HEAD: what stays dirty is written again against the new commit.
    connect(&files, &ProjectFiles::baselineEpochChanged, this, &RecoveryJournal::scheduleAllDirty);
}

RecoveryJournal::~RecoveryJournal()
{
    m_delay.stop();
    // Cleared so writePending queues the last changes even behind a running batch; waitForDone
    // lets them and every removal finish before rmdir.
    m_writing = false;
    writePending();
    m_disk.waitForDone();
    const QString journal = folder();
    if (!journal.isEmpty())
        QDir().rmdir(journal); // only when no entry is left
}

QString RecoveryJournal::folderFor(const QString &org, const QString &slug)
{
    if (!ProjectRef{org, slug}.isValid())
        return {};
    return recoveryRoot() + u'/' + org + u'/' + slug;
}

QString RecoveryJournal::folder() const
{
    // Empty without a clone, which makes schedule, forget and writePending do nothing.
    if (!m_session.localURL())
        return {};
    return folderFor(m_session.org(), m_session.slug());
}

RecoveryScan RecoveryJournal::scan(const QString &root, const QString &org, const QString &slug)
{
    RecoveryScan result;
    const QString journal = folderFor(org, slug);
    // Without a journal folder nothing is sorted and HEAD is not read.
    if (journal.isEmpty() || !QFileInfo(journal).isDir())
        return result;
    result.head = headOrEmpty(root);
    static const QRegularExpression entryName(u"^[0-9a-f]{40}\\.txt$"_qs);
    const QDir folder(journal);
    // Hidden and system files are listed too, so the cleanup below reaches them as well.
    const QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        const QString file = folder.filePath(name);
        if (!entryName.match(name).hasMatch()) {
            QFile::remove(file); // the temporary file of a write a kill interrupted
            continue;
        }
        const std::optional<RecoveryEntry> entry = readEntry(file);
        std::optional<QByteArray> disk;
        // Checked in order: a decodable entry, a clean path, a file name derived from that same
        // path, and a readable clone file.
        const bool comparable = entry && ClonePath::isClean(entry->path) &&
                                RecoveryEntry::fileName(entry->path) == name &&
                                readCloneFile(root, entry->path, disk);
        if (comparable && disk && QString::fromUtf8(*disk) == entry->text) {
            QFile::remove(file); // the clone already holds it: an autosave got there first
            continue;
        }
        // Both absent means the file still does not exist, which counts as a match.
        const std::optional<QByteArray> diskSha1 =
            disk ? std::optional(RecoveryEntry::sha1Of(*disk)) : std::nullopt;
        // An entry with head A read while HEAD is B is kept aside even with identical disk bytes,
        // as is anything not comparable.
        if (comparable && entry->head == result.head && entry->diskSha1 == diskSha1)
            result.toApply.append(*entry);
        else
            keepAside(journal, name);
    }
    // Kept accumulates across opens, so earlier opens' kept entries are listed too.
    const QDir kept(folder.filePath(KeptFolder));
    const QStringList keptNames = kept.entryList(QDir::Files, QDir::Name);
    for (const QString &name : keptNames)
        result.keptFiles.append(kept.filePath(name));
    return result;
}

QCoro::Task<RecoveryScan> RecoveryJournal::scanLater(QString root, QString org, QString slug)
{
    return OffThread::run([root, org, slug] { return scan(root, org, slug); });
}

void RecoveryJournal::restore(const RecoveryScan &scan)
{
    for (const RecoveryEntry &entry : scan.toApply) {
        if (!ClonePath::isClean(entry.path))
            continue;
        const auto node = m_files.index().constFind(entry.path);
        // The dirty flag and text before this entry, or no text when restore creates the file, so
        // discardRecovered undoes exactly this.
        Before before{m_files.dirtyPaths().contains(entry.path), std::nullopt};
        if (node != m_files.index().cend()) {
            // Binary files and groups are left alone; their entry is neither applied nor counted.
            if (node->isBinary || node->isGroup())
                continue;
            before.text = node->contents;
        } else {
            const ProjectFile file(entry.path, std::nullopt, QString());
            m_files.insertFile(file);
            m_session.insertIntoSidebar(file);
        }
        m_session.updateContents(entry.path, entry.text);
        m_restored.insert(entry.path, before);
        // An invalid QDateTime sorts below every valid one, so this ends at the newest write time.
        m_recoveredAt = std::max(m_recoveredAt, entry.written);
    }
    m_keptFiles = scan.keptFiles;
    if (hasNotice())
        emit recoveredChanged();
}

void RecoveryJournal::discardRecovered()
{
    // Emptied first, so recoveredCount is zero when recoveredChanged is emitted.
    const auto restored = std::exchange(m_restored, {});
    for (auto it = restored.cbegin(); it != restored.cend(); ++it) {
        const QString &path = it.key();
        // No earlier text: restore created the file, so it is deleted rather than reset.
        if (!it->text) {
            try {
                m_session.deleteItem(path);
            } catch (const std::exception &) {
                // Only in memory; a path the clone refuses stays as it is.
            }
            continue;
        }
        m_files.setFileContents(path, *it->text);
        // Only a file that was clean before the recovery becomes clean again.
        if (!it->dirty)
            m_files.markClean({path});
    }
    const QStringList kept = std::exchange(m_keptFiles, {});
    // Removed on m_disk, after any write queued before.
    m_disk.start([kept] {
        for (const QString &file : kept)
            QFile::remove(file);
    });
    m_recoveredAt = QDateTime();
    emit recoveredChanged();
}

void RecoveryJournal::dismissRecovered()
{
    // Only the bookkeeping goes: restored texts stay unsaved edits and kept files stay on disk.
    if (!hasNotice())
        return;
    m_restored.clear();
    m_keptFiles.clear();
    m_recoveredAt = QDateTime();
    emit recoveredChanged();
}

QString RecoveryJournal::noticeText(int recovered, const QDateTime &at, int kept)
{
    QStringList sentences;
    // Recovered 2 and kept 1 give "Recovered unsaved changes to 2 files from <time>. 1 earlier
    // unsaved version was not applied: its file changed since."; zero and zero give an empty text.
    if (recovered > 0) {
        const QString files =
            recovered == 1 ? u"1 file"_qs : QString::number(recovered) + u" files"_qs;
        sentences.append(u"Recovered unsaved changes to "_qs + files + u" from "_qs +
                         QLocale().toString(at.toLocalTime(), QLocale::ShortFormat) + u'.');
    }
    if (kept == 1)
        sentences.append(u"1 earlier unsaved version was not applied: its file changed since."_qs);
    else if (kept > 1)
        sentences.append(
            QString::number(kept) +
            u" earlier unsaved versions were not applied: their files changed since."_qs);
    return sentences.join(u' ');
}

QString RecoveryJournal::noticeText() const
{
    return noticeText(recoveredCount(), m_recoveredAt, int(m_keptFiles.size()));
}

void RecoveryJournal::fileWritten(const QString &path, const QString &text)
{
    if (m_files.index().value(path).contents != text)
        return; // typed on since: the entry is still needed
    forget(path);
}

void RecoveryJournal::waitForWrites()
{
    m_disk.waitForDone();
}

void RecoveryJournal::schedule(const QString &path)
{
    // A running timer is not restarted, so a burst counts from its first change: changes at 0, 100
    // and 200 ms are written once at 250 ms.
    if (!m_files.dirtyPaths().contains(path) || folder().isEmpty())
        return;
    m_pending.insert(path);
    if (!m_delay.isActive() && !m_writing)
        m_delay.start();
}

void RecoveryJournal::scheduleAllDirty()
{
    for (const QString &path : m_files.dirtyPaths())
        schedule(path);
}

void RecoveryJournal::forget(const QString &path)
{
    m_pending.remove(path);
    if (m_pending.isEmpty())
        m_delay.stop();
    const QString journal = folder();
    if (journal.isEmpty())
        return;
    // Goes through m_disk, so it lands after any queued write of the same path.
    const QString file = journal + u'/' + RecoveryEntry::fileName(path);
    m_disk.start([file] { QFile::remove(file); });
}

void RecoveryJournal::writePending()
{
    const QString journal = folder();
    if (m_writing || m_pending.isEmpty() || journal.isEmpty())
        return;
    QList<PendingText> texts;
    for (const QString &path : std::as_const(m_pending)) {
        const auto node = m_files.index().constFind(path);
        // These get no entry but still leave m_pending.
        if (node == m_files.index().cend() || node->isBinary || node->isGroup() ||
            node->contents.size() > InputLimits::projectTextFileBytes)
            continue;
        texts.append({path, node->contents});
    }
    // Changes made during the batch refill m_pending for the next one.
    m_pending.clear();
    if (texts.isEmpty())
        return;
    m_writing = true;
    // The continuation runs on this object's thread, so writeFinished touches members on the UI
    // thread.
    QtConcurrent::run(&m_disk, writeEntries, journal, *m_session.localURL(), texts,
                      QDateTime::currentDateTimeUtc())
        .then(this, [this] { writeFinished(); });
}

void RecoveryJournal::writeFinished()
{
    m_writing = false;
    // schedule left the timer off while m_writing was set.
    if (!m_pending.isEmpty() && !m_delay.isActive())
        m_delay.start();
}
