/*
 * Checks the panel that shows how full the model's context is: its percent and token summary, one
 * legend entry per slice, and its close button. setUsage takes the fraction, the slices, the
 * tokens used and, optionally, the model's window. The tests read the resulting labels by object
 * name.
 */
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include "ui/agent/ContextUsagePanel.h"
#include "ui/support/Screenshots.h"

using Slices = QList<ContextSlice>;

namespace {

// Text of the first label found under this object name.
QString text(const ContextUsagePanel &panel, const QString &name)
{
    return panel.findChild<QLabel *>(name)->text();
}

// Token text of every slice label, in the order findChildren returns them.
QStringList legendTokens(const ContextUsagePanel &panel)
{
    QStringList tokens;
    for (const QLabel *label : panel.findChildren<QLabel *>(u"agent-context-slice-tokens"_qs))
        tokens << label->text();
    return tokens;
}

// Five slices whose tokens add up to 20340, the used figure the tests pass with them.
const Slices serviceSlices{{u"System prompt"_qs, 2300},
                           {u"Tool definitions"_qs, 4100},
                           {u"Rules"_qs, 900},
                           {u"Project layout"_qs, 640},
                           {u"Conversation"_qs, 12400}};

} // namespace

class tst_ContextUsagePanel : public QObject {
    Q_OBJECT

private slots:
    void summary_data();
    void summary();
    void legendFollowsTheSlices();
    void closeButtonAsksToClose();
    void screenshot();
};

void tst_ContextUsagePanel::summary_data()
{
    QTest::addColumn<double>("fraction");
    QTest::addColumn<qint64>("used");
    QTest::addColumn<std::optional<qint64>>("window");
    QTest::addColumn<QString>("percent");
    QTest::addColumn<QString>("tokens");
    // 812/15000 is about 5.4%, shown as "5% Full"; with no window, only the used count is shown.
    QTest::newRow("auto model, estimate only")
        << 812.0 / 15000 << qint64(812) << std::optional<qint64>() << u"5% Full"_qs
        << u"~812 tokens"_qs;
    // 20340/200000 is about 10.2%, shown as "10% Full"; 20340 appears as "20.3K" and 200000 as
    // "200K".
    QTest::newRow("with the model's window")
        << 20340.0 / 200000 << qint64(20340) << std::optional<qint64>(200000) << u"10% Full"_qs
        << u"~20.3K / 200K tokens"_qs;
}

void tst_ContextUsagePanel::summary()
{
    QFETCH(double, fraction);
    QFETCH(qint64, used);
    QFETCH(std::optional<qint64>, window);
    QFETCH(QString, percent);
    QFETCH(QString, tokens);
    ContextUsagePanel panel;
    panel.setUsage(fraction, serviceSlices, used, window);
    QCOMPARE(text(panel, u"agent-context-percent"_qs), percent);
    QCOMPARE(text(panel, u"agent-context-tokens"_qs), tokens);
}

void tst_ContextUsagePanel::legendFollowsTheSlices()
{
    ContextUsagePanel panel;
    panel.setUsage(0.1, serviceSlices, 20340, 200000);
    // A thousand tokens or more are shown in K with one decimal (2300 as "2.3K"); smaller counts
    // are shown as they are.
    QCOMPARE(legendTokens(panel),
             (QStringList{u"2.3K"_qs, u"4.1K"_qs, u"900"_qs, u"640"_qs, u"12.4K"_qs}));
    // A second setUsage replaces the five legend entries with two; none of the old ones remain.
    panel.setUsage(0.05, {{u"Project context"_qs, 700}, {u"Conversation"_qs, 112}}, 812,
                   std::nullopt);
    QCOMPARE(legendTokens(panel), (QStringList{u"700"_qs, u"112"_qs}));
}

void tst_ContextUsagePanel::closeButtonAsksToClose()
{
    ContextUsagePanel panel;
    QSignalSpy closed(&panel, &ContextUsagePanel::closeRequested);
    auto *close = panel.findChild<QToolButton *>(u"agent-context-close"_qs);
    QCOMPARE(close->toolTip(), u"Close"_qs);
    QTest::mouseClick(close, Qt::LeftButton);
    QCOMPARE(closed.size(), 1);
}

void tst_ContextUsagePanel::screenshot()
{
    ContextUsagePanel panel;
    panel.setUsage(20340.0 / 200000, serviceSlices, 20340, 200000);
    panel.resize(300, panel.sizeHint().height());
    Screenshots::save(&panel, u"agent-context-panel"_qs);
}

QTEST_MAIN(tst_ContextUsagePanel)
#include "tst_ContextUsagePanel.moc"
