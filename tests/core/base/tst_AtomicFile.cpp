#include <csignal>

#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/AtomicFile.h"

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
    }
};

QTEST_GUILESS_MAIN(tst_AtomicFile)
#include "tst_AtomicFile.moc"
