// Folders of the user's own data are made user-only whatever the umask.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include "core/base/PrivateFolder.h"
#include "support/FileMode.h"

// Checks that PrivateFolder::make gives mode 700 to each folder it creates or finds below the
// base, leaves the base's own mode alone unless the base is the folder itself, and returns false
// when a regular file stands where a folder must go.
class tst_PrivateFolder : public QObject {
    Q_OBJECT

private slots:
    // `existing` folders are made first with 0755 (what umask 022 gives); `base` is where the
    // application's own folders start; the expected modes are checked after make().
    void modes_data()
    {
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QStringList>("expected"); // "path=mode"

        // Nothing exists yet, so every folder from the base down to the target is created, and
        // each one ends at 700.
        QTest::newRow("all missing")
            << QStringList{} << u"share"_qs << u"share/Slatebox/Chats/alice"_qs
            << QStringList{u"share=700"_qs, u"share/Slatebox=700"_qs,
                           u"share/Slatebox/Chats=700"_qs, u"share/Slatebox/Chats/alice=700"_qs};
        QTest::newRow("base exists and keeps its mode")
            << QStringList{u"share"_qs} << u"share"_qs << u"share/Slatebox/cas"_qs
            << QStringList{u"share=755"_qs, u"share/Slatebox=700"_qs, u"share/Slatebox/cas=700"_qs};
        // These folders are left at 0755 by an earlier run; every one below the base is narrowed
        // to 700, while the base keeps 755.
        QTest::newRow("folders of an earlier run are closed")
            << QStringList{u"share"_qs, u"share/Slatebox"_qs, u"share/Slatebox/Chats"_qs}
            << u"share"_qs << u"share/Slatebox/Chats/alice"_qs
            << QStringList{u"share=755"_qs, u"share/Slatebox=700"_qs,
                           u"share/Slatebox/Chats=700"_qs, u"share/Slatebox/Chats/alice=700"_qs};
        QTest::newRow("the folder itself is ours even at the base")
            << QStringList{u"profile"_qs} << u"profile"_qs << u"profile"_qs
            << QStringList{u"profile=700"_qs};
    }
    void modes()
    {
        QFETCH(QStringList, existing);
        QFETCH(QString, base);
        QFETCH(QString, folder);
        QFETCH(QStringList, expected);
        // The umask of 022 is held for the whole test, so mkpath leaves the pre-made folders at
        // 0755 and make() has to set 700 itself.
        const UmaskScope umask(022);
        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &path : existing)
            QVERIFY(QDir(root.path()).mkpath(path));

        // Both paths are absolute paths under the temporary root, so make() never touches folders
        // outside it.
        QVERIFY(PrivateFolder::make(root.filePath(folder), root.filePath(base)));
        for (const QString &entry : expected) {
            const QString path = entry.section(u'=', 0, 0);
            // The mode after '=' is parsed as octal, so "700" becomes 0700 (448) and compares with
            // fileMode's result.
            const int mode = entry.section(u'=', 1).toInt(nullptr, 8);
            // Both sides are printed in octal with the path appended, so a failing compare shows
            // which folder got which mode.
            QCOMPARE(QString::number(fileMode(root.filePath(path)), 8) + u' ' + path,
                     QString::number(mode, 8) + u' ' + path);
        }
    }

    void aFileInTheWayFails()
    {
        QTemporaryDir root;
        QVERIFY(root.isValid());
        QFile file(root.filePath(u"Slatebox"_qs));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // With the base at the root, the file is the first folder make() would have to create; it
        // fails both when the file lies on the way to the target and when it is the target.
        QVERIFY(!PrivateFolder::make(root.filePath(u"Slatebox/Chats"_qs), root.path()));
        QVERIFY(!PrivateFolder::make(root.filePath(u"Slatebox"_qs), root.path()));
    }
};

QTEST_GUILESS_MAIN(tst_PrivateFolder)
#include "tst_PrivateFolder.moc"
