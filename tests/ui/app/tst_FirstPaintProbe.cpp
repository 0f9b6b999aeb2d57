/*
 * Checks that the first-paint probe reports only when SLATEBOX_FIRST_PAINT_PROBE is "1". The test
 * re-runs its own binary as a child with a marker variable set. The child runs showWindowAsChild,
 * which installs the probe, shows a window and runs the event loop. A 1.5 s timer ends that loop
 * with "stopped by timer" if nothing ends it sooner. The parent counts the exact "first-paint"
 * lines on the child's stdout.
 */
#include <QApplication>
#include <QMainWindow>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "ui/app/FirstPaintProbe.h"

namespace {

constexpr const char *childFunction = "showWindowAsChild";
constexpr const char *childMarker = "SLATEBOX_PROBE_CHILD";

} // namespace

class tst_FirstPaintProbe : public QObject {
    Q_OBJECT

private slots:
    void reportsTheFirstPaintOnlyWhenAsked_data()
    {
        QTest::addColumn<QString>("probe");
        QTest::addColumn<bool>("reported");
        QTest::newRow("probe on") << u"1"_qs << true;
        QTest::newRow("probe off") << QString() << false;
        QTest::newRow("probe 0") << u"0"_qs << false;
    }
    void reportsTheFirstPaintOnlyWhenAsked()
    {
        QFETCH(QString, probe);
        QFETCH(bool, reported);
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(childMarker), u"1"_qs);
        // A null probe removes the variable, so the child cannot inherit one from the parent's
        // environment. "0" is kept as its own row to show that a set but non-"1" value reports
        // nothing.
        if (probe.isNull())
            environment.remove(u"SLATEBOX_FIRST_PAINT_PROBE"_qs);
        else
            environment.insert(u"SLATEBOX_FIRST_PAINT_PROBE"_qs, probe);
        child.setProcessEnvironment(environment);
        // Passing the function name as the argument makes QTest in the child run only
        // showWindowAsChild.
        child.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(childFunction)});
        QVERIFY(child.waitForFinished(30000));

        QCOMPARE(child.exitStatus(), QProcess::NormalExit);
        QCOMPARE(child.exitCode(), 0);
        const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
        // Splitting on '\n' gives whole lines, so only a line that is exactly "first-paint"
        // counts, and it must appear once.
        QCOMPARE(lines.count("first-paint"), reported ? 1 : 0);
        // With the probe the window's event loop ends at the first paint, long before the
        // child's own fallback timer would.
        QCOMPARE(lines.contains("stopped by timer"), !reported);
    }

    // Run by the test above in a child process: shows a window and runs the event loop.
    void showWindowAsChild()
    {
        // When the suite runs normally the marker is absent, so this slot skips instead of
        // blocking on an event loop.
        if (qEnvironmentVariable(childMarker) != u"1")
            QSKIP("runs only as the child of reportsTheFirstPaintOnlyWhenAsked");
        FirstPaintProbe::installIfRequested();
        QMainWindow window;
        window.resize(200, 100);
        window.show();
        QTimer::singleShot(1500, qApp, [] {
            std::puts("stopped by timer");
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
        QCOMPARE(QApplication::exec(), 0);
    }
};

QTEST_MAIN(tst_FirstPaintProbe)
#include "tst_FirstPaintProbe.moc"
