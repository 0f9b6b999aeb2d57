#include <csignal>

#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/AtomicFile.h"
#include "support/FileMode.h"

namespace {

// Caps the size of every file this process writes, as a full disk would stop the write
// part-way; the write then fails with an error instead of a signal.
class FileSizeCap {
public:
    explicit FileSizeCap(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_before);
        m_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit capped = m_before;
        capped.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &capped);
    }
    ~FileSizeCap()
    {
        setrlimit(RLIMIT_FSIZE, &m_before);
        std::signal(SIGXFSZ, m_handler);
    }
    Q_DISABLE_COPY_MOVE(FileSizeCap)

private:
    rlimit m_before{};
    void (*m_handler)(int) = SIG_DFL;
};

// The names that appear in a folder (created, linked or moved in) from now on, in order.
class NamesAppearing {
public:
    explicit NamesAppearing(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK))
    {
        inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_CREATE | IN_MOVED_TO);
    }
    ~NamesAppearing() { ::close(m_fd); }
    Q_DISABLE_COPY_MOVE(NamesAppearing)

    QStringList names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while ((length = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0)
                    names.append(QFile::decodeName(event->name));
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return names;
    }

private:
    int m_fd;
};

QByteArray contentsOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class tst_AtomicFile : public QObject {
    Q_OBJECT

private slots:
    // The old contents are replaced whole or kept whole: a write the disk cuts short (here: a
    // size cap below the new contents; small and large writes take different paths in Qt's
    // buffering) reports the failure and leaves the old file and no temporary file.
    void replacesWholeOrKeepsTheOldFile_data()
    {
        QTest::addColumn<qsizetype>("size");
        QTest::addColumn<bool>("fits");
        QTest::newRow("fits") << qsizetype(3000) << true;
        QTest::newRow("cut short, buffered") << qsizetype(3000) << false;
        QTest::newRow("cut short, larger than the buffer") << qsizetype(100000) << false;
    }
    void replacesWholeOrKeepsTheOldFile()
    {
        QFETCH(qsizetype, size);
        QFETCH(bool, fits);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(u"notes.md"_qs);
        const QByteArray old = "The words already written.\n";
        QVERIFY(AtomicFile::write(path, old));

        const QByteArray replacement(size, 'x');
        QString error;
        bool written = false;
        {
            const FileSizeCap cap(fits ? rlim_t(size) * 2 : 1024);
            written = AtomicFile::write(path, replacement, &error);
        }

        QCOMPARE(written, fits);
        QCOMPARE(contentsOf(path), fits ? replacement : old);
        QCOMPARE(error.isEmpty(), fits);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{u"notes.md"_qs});
    }

    void aFolderThatIsMissingFails()
    {
        QTemporaryDir folder;
        QString error;
        QVERIFY(!AtomicFile::write(folder.filePath(u"missing/notes.md"_qs), "x", &error));
        QVERIFY(!error.isEmpty());
        error.clear();
        QVERIFY(!AtomicFile::writeStagedIn(folder.path(), folder.filePath(u"missing/notes.md"_qs),
                                           "x", &error));
        QVERIFY(!error.isEmpty());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // What a write killed before its rename leaves beside the file goes; other files stay.
    void leftoversOfAKilledWriteGo()
    {
        QTemporaryDir folder;
        const QDir dir(folder.path());
        const QStringList names{u"lighthouse.json"_qs,         u"lighthouse.json.Ab12Cd"_qs,
                                u"lighthouse.json.x9Y8z7"_qs,  u"lighthouse.json.bak"_qs,
                                u"lighthouse.json.Ab12Cd3"_qs, u"harbour.json.Ab12Cd"_qs};
        for (const QString &name : names) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        QCOMPARE(AtomicFile::removeLeftovers(dir.filePath(u"lighthouse.json"_qs)), 2);
        QCOMPARE(dir.entryList(QDir::Files, QDir::Name),
                 (QStringList{u"harbour.json.Ab12Cd"_qs, u"lighthouse.json"_qs,
                              u"lighthouse.json.Ab12Cd3"_qs, u"lighthouse.json.bak"_qs}));
    }

    // A git working tree: no other name than the file's own ever appears in its folder, not
    // even for the instant before the rename (a process killed then would leave a file there
    // that the next save commits); the bytes are staged under a name in the scratch folder,
    // which is empty again once the file is replaced. The file keeps its permissions.
    void stagedWriteNeverShowsATemporaryFileBesideTheFile()
    {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkdir(u".git"_qs));
        const QString scratch = tree.filePath(u".git"_qs);
        const QString path = tree.filePath(u"notes.md"_qs);
        QVERIFY(AtomicFile::write(path, "old\n"));
        const auto permissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                 QFileDevice::ReadUser | QFileDevice::WriteUser |
                                 QFileDevice::ReadGroup;
        QVERIFY(QFile::setPermissions(path, permissions));

        NamesAppearing inTree(tree.path());
        NamesAppearing inScratch(scratch);
        const QByteArray replacement(1024 * 1024, 'x');
        QVERIFY(AtomicFile::writeStagedIn(scratch, path, replacement));

        QCOMPARE(inTree.names(), QStringList{u"notes.md"_qs});
        QCOMPARE(inScratch.names().size(), 1);
        QCOMPARE(contentsOf(path), replacement);
        QCOMPARE(QFile::permissions(path), permissions);
        QCOMPARE(QDir(scratch).entryList(QDir::Files | QDir::Hidden), QStringList());
    }

    // A link in the tree stays a link: the file it names gets the new contents.
    void stagedWriteGoesThroughALink()
    {
        QTemporaryDir tree;
        QVERIFY(tree.isValid());
        QVERIFY(QDir(tree.path()).mkdir(u".git"_qs));
        const QString real = tree.filePath(u"real.md"_qs);
        const QString link = tree.filePath(u"link.md"_qs);
        QVERIFY(AtomicFile::write(real, "old\n"));
        QVERIFY(QFile::link(real, link));
        QVERIFY(AtomicFile::writeStagedIn(tree.filePath(u".git"_qs), link, "new\n"));
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(contentsOf(real), QByteArray("new\n"));
    }

    // The user's own data is theirs alone, whatever the umask and whatever an older file had.
    void privateWriteIsOwnerOnly()
    {
        const UmaskScope umask(022);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString fresh = folder.filePath(u"fresh.json"_qs);
        QVERIFY(AtomicFile::writePrivate(fresh, "{}"));
        QCOMPARE(fileMode(fresh), 0600);

        const QString older = folder.filePath(u"older.json"_qs);
        QVERIFY(AtomicFile::write(older, "{}"));
        QCOMPARE(fileMode(older), 0644);
        QVERIFY(AtomicFile::writePrivate(older, "{\"a\":1}"));
        QCOMPARE(fileMode(older), 0600);
        QCOMPARE(contentsOf(older), QByteArray("{\"a\":1}"));
    }
};

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_AtomicFile.moc"
