#include <memory>

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QTest>

#include "core/platform/FileManager.h"
#include "core/platform/MemorySettingsStore.h"
#include "core/platform/QSettingsStore.h"
#include "core/platform/SettingsStore.h"
#include "core/platform/Trash.h"
#include "core/service/APIEnvironment.h"
#include "core/session/ChatStore.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "support/RevealRecorder.h"
#include "support/ScratchHome.h"
#include "support/TempTree.h"

namespace {

const ScratchHome scratchHome;
const QString org = u"alice"_qs;
const QString slug = u"harbour"_qs;

// Keeps what it was asked to trash, and leaves the item where it is.
class RecordingTrash final : public Trash {
public:
    void moveToTrash(const QString &absolutePath) override { trashed.append(absolutePath); }
    QStringList trashed;
};

} // namespace

// The desktop's interfaces can be swapped out: what the program would have done to the user's
// settings, Trash or file manager lands in the replacement instead.
class tst_PlatformSeams : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fileStoreIsTheUserSettings();
    void memoryStoreReplacesTheUserSettings();
    void replacedTrashAndFileManagerTakeTheCalls();

private:
    std::unique_ptr<ProjectSession> open();

    std::unique_ptr<TempTree> m_clone;
};

void tst_PlatformSeams::init()
{
    QSettings().clear();
    m_clone = std::make_unique<TempTree>();
    QVERIFY(m_clone->write(u"slatebox.yaml"_qs, "type: film\ntitle: \"Harbour\"\n"));
    QVERIFY(m_clone->write(u"bible/world.md"_qs, "# World\n"));
}

void tst_PlatformSeams::cleanup()
{
    SettingsStore::setCurrent(nullptr);
    Trash::setCurrent(nullptr);
    FileManager::setCurrent(nullptr);
    m_clone.reset();
}

std::unique_ptr<ProjectSession> tst_PlatformSeams::open()
{
    return std::unique_ptr<ProjectSession>(ProjectLoader::load(m_clone->root(), org, slug));
}

void tst_PlatformSeams::fileStoreIsTheUserSettings()
{
    QVERIFY(dynamic_cast<QSettingsStore *>(SettingsStore::current().get()));
    SettingsStore::current()->setValue(u"apiBaseURL"_qs, u"http://127.0.0.1:9/"_qs);
    QCOMPARE(QSettings().value(u"apiBaseURL"_qs), QVariant(u"http://127.0.0.1:9/"_qs));
    QSettings().setValue(u"apiBaseURL"_qs, u"http://127.0.0.1:8/"_qs);
    QCOMPARE(SettingsStore::current()->value(u"apiBaseURL"_qs),
             QVariant(u"http://127.0.0.1:8/"_qs));
    SettingsStore::current()->remove(u"apiBaseURL"_qs);
    QVERIFY(!QSettings().contains(u"apiBaseURL"_qs));
}

void tst_PlatformSeams::memoryStoreReplacesTheUserSettings()
{
    QSettings().setValue(u"apiBaseURL"_qs, u"http://127.0.0.1:8/"_qs);
    auto memory = std::make_shared<MemorySettingsStore>();
    memory->setValue(u"apiBaseURL"_qs, u"http://127.0.0.1:9/"_qs);
    SettingsStore::setCurrent(memory);

    QCOMPARE(APIEnvironment::configured().baseURL, QUrl(u"http://127.0.0.1:9/"_qs));
    open()->agentPane().setAgentMode(AgentMode::Agent);
    const QString prefsKey = ChatStore::prefsKey(org, slug);
    QCOMPARE(memory->value(prefsKey).toMap().value(u"mode"_qs), QVariant(u"agent"_qs));
    QVERIFY(!QSettings().contains(prefsKey));

    SettingsStore::setCurrent(nullptr);
    QCOMPARE(APIEnvironment::configured().baseURL, QUrl(u"http://127.0.0.1:8/"_qs));
}

void tst_PlatformSeams::replacedTrashAndFileManagerTakeTheCalls()
{
    auto trash = std::make_shared<RecordingTrash>();
    const RevealRecorder fileManager;
    Trash::setCurrent(trash);
    const QString item = m_clone->absolute(u"bible/world.md"_qs);

    auto session = open();
    session->revealInFinder(u"bible/world.md"_qs);
    session->deleteItem(u"bible/world.md"_qs);

    QCOMPARE(fileManager.revealed(), QStringList{item});
    QCOMPARE(trash->trashed, QStringList{item});
    QVERIFY(QFileInfo::exists(item));
    QVERIFY(!session->files().index().contains(u"bible/world.md"_qs));
}

QTEST_GUILESS_MAIN(tst_PlatformSeams)
#include "tst_PlatformSeams.moc"
