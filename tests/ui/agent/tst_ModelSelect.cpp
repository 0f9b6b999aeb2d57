/*
 * Checks the model selector, whose menu shows an Auto entry and then the catalogue's models
 * grouped under provider sections, and how Auto and a chosen model interact. initTestCase fills
 * the shared AgentModel catalogue once. Each test sets a stored model id and the Auto flag,
 * triggers menu entries and records modelIdChosen and autoChosen in the order they are emitted. It
 * then checks the check marks and the title.
 */
#include <QHBoxLayout>
#include <QMenu>
#include <QTest>

#include "core/service/AgentModel.h"
#include "ui/agent/ContextUsageRing.h"
#include "ui/agent/ModeSelect.h"
#include "ui/agent/ModelSelect.h"
#include "ui/support/MenuEntries.h"
#include "ui/support/Screenshots.h"

namespace {

// Builds a catalogue entry whose detail is also the group heading; the second field is the detail
// in lower case and the last is 200000.
AgentModel model(const QString &id, const QString &label, const QString &detail)
{
    return AgentModel{id, detail.toLower(), label, detail, 200000};
}

} // namespace

class tst_ModelSelect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void menuGroupsTheModels();
    void toggles_data();
    void toggles();
    void screenshot();
};

void tst_ModelSelect::initTestCase()
{
    // Registered in the order Sonnet, GPT, Opus; the menu regroups them by provider.
    AgentModel::refresh({model(u"m-sonnet"_qs, u"Sonnet"_qs, u"Anthropic"_qs),
                         model(u"m-gpt"_qs, u"GPT"_qs, u"OpenAI"_qs),
                         model(u"m-opus"_qs, u"Opus"_qs, u"Anthropic"_qs)});
}

void tst_ModelSelect::menuGroupsTheModels()
{
    ModelSelect select;
    QStringList entries;
    for (const QAction *action : select.menu()->actions())
        entries << (action->isSeparator() ? u"— "_qs + action->text() : action->text());
    // An unnamed separator splits Auto from the groups; Opus follows Sonnet under one heading,
    // though GPT came between them in the catalogue.
    QCOMPARE(entries, (QStringList{u"Auto"_qs, u"— "_qs, u"— Anthropic"_qs, u"Sonnet"_qs,
                                   u"Opus"_qs, u"— OpenAI"_qs, u"GPT"_qs}));
    QCOMPARE(select.toolTip(), u"Model"_qs);
    QCOMPARE(select.objectName(), u"agent-model"_qs);
}

void tst_ModelSelect::toggles_data()
{
    QTest::addColumn<bool>("autoOn");
    QTest::addColumn<QString>("modelId");
    QTest::addColumn<QStringList>("checkedBefore");
    QTest::addColumn<QString>("trigger");
    QTest::addColumn<QStringList>("emitted");
    QTest::addColumn<QStringList>("checkedAfter");
    QTest::addColumn<QString>("title");
    // With Auto on, the stored model shows unchecked; choosing a model emits the model first and
    // then turns Auto off.
    QTest::newRow("a model under auto is not checked; choosing it turns auto off")
        << true << u"m-sonnet"_qs << QStringList{u"Auto"_qs} << u"Sonnet"_qs
        << QStringList{u"model m-sonnet"_qs, u"auto false"_qs} << QStringList{u"Sonnet"_qs}
        << u"Sonnet"_qs;
    QTest::newRow("choose another model")
        << false << u"m-sonnet"_qs << QStringList{u"Sonnet"_qs} << u"GPT"_qs
        << QStringList{u"model m-gpt"_qs, u"auto false"_qs} << QStringList{u"GPT"_qs} << u"GPT"_qs;
    // Triggering the checked model would uncheck it; the selector keeps it checked and emits
    // nothing.
    QTest::newRow("unchecking the model in use does nothing")
        << false << u"m-sonnet"_qs << QStringList{u"Sonnet"_qs} << u"Sonnet"_qs << QStringList{}
        << QStringList{u"Sonnet"_qs} << u"Sonnet"_qs;
    QTest::newRow("auto on") << false << u"m-gpt"_qs << QStringList{u"GPT"_qs} << u"Auto"_qs
                             << QStringList{u"auto true"_qs} << QStringList{u"Auto"_qs}
                             << u"Auto"_qs;
    // Turning Auto off brings back the stored model as the checked entry and as the title.
    QTest::newRow("auto off falls back to the stored model")
        << true << u"m-gpt"_qs << QStringList{u"Auto"_qs} << u"Auto"_qs
        << QStringList{u"auto false"_qs} << QStringList{u"GPT"_qs} << u"GPT"_qs;
    // An id missing from the catalogue leaves nothing checked, and the title falls back to
    // "Model"; no entry is triggered.
    QTest::newRow("a model no longer in the catalogue")
        << false << u"m-retired"_qs << QStringList{} << QString() << QStringList{} << QStringList{}
        << u"Model"_qs;
}

void tst_ModelSelect::toggles()
{
    QFETCH(bool, autoOn);
    QFETCH(QString, modelId);
    QFETCH(QStringList, checkedBefore);
    QFETCH(QString, trigger);
    QFETCH(QStringList, emitted);
    QFETCH(QStringList, checkedAfter);
    QFETCH(QString, title);
    ModelSelect select;
    select.setModelId(modelId);
    select.setAuto(autoOn);
    QCOMPARE(MenuEntries::checked(*select.menu()), checkedBefore);
    QStringList seen;
    // Connected after the setup calls, so only emissions caused by the trigger are recorded.
    connect(&select, &ModelSelect::modelIdChosen, &select,
            [&seen](const QString &id) { seen << u"model "_qs + id; });
    connect(&select, &ModelSelect::autoChosen, &select,
            [&seen](bool on) { seen << (on ? u"auto true"_qs : u"auto false"_qs); });
    // An empty trigger means the row checks only the state before and after setup.
    if (!trigger.isEmpty())
        MenuEntries::entry(*select.menu(), trigger)->trigger();
    QCOMPARE(seen, emitted);
    QCOMPARE(MenuEntries::checked(*select.menu()), checkedAfter);
    QCOMPARE(select.title(), title);
}

void tst_ModelSelect::screenshot()
{
    QWidget host;
    auto *row = new QHBoxLayout(&host);
    row->setSpacing(8);
    auto *mode = new ModeSelect(&host);
    mode->setMode(AgentMode::Agent);
    // Left at its starting mode, so the screenshot shows both modes side by side.
    auto *ask = new ModeSelect(&host);
    auto *chosen = new ModelSelect(&host);
    chosen->setModelId(u"m-sonnet"_qs);
    chosen->setAuto(false);
    auto *ring = new ContextUsageRing(&host);
    ring->setUsage(0.42);
    row->addWidget(ask);
    row->addWidget(mode);
    // A selector with no model set, next to one with a chosen model.
    row->addWidget(new ModelSelect(&host));
    row->addWidget(chosen);
    row->addStretch();
    row->addWidget(ring);
    host.resize(360, host.sizeHint().height());
    Screenshots::save(&host, u"agent-selectors"_qs);
    // adjustSize lays the menu out without showing it, giving it a size to capture.
    chosen->menu()->adjustSize();
    Screenshots::save(chosen->menu(), u"agent-model-menu"_qs);
    mode->menu()->adjustSize();
    Screenshots::save(mode->menu(), u"agent-mode-menu"_qs);
}

QTEST_MAIN(tst_ModelSelect)
#include "tst_ModelSelect.moc"
