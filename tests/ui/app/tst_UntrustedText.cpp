// Text from a project, the agent or the service is shown as written, in every view that shows
// it: markup in a file name, a tab title, a slugline or a release note is displayed literally,
// and an image tag in it never makes Qt open the file it names.
#include <memory>

#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolTip>

#include "core/agent/AgentConversation.h"
#include "core/app/AppState.h"
#include "core/base/ProjectError.h"
#include "core/platform/KeychainStore.h"
#include "core/platform/MemorySecretStore.h"
#include "core/platform/Trash.h"
#include "core/service/AccountSession.h"
#include "core/service/AppUpdate.h"
#include "core/service/CreatedProject.h"
#include "core/service/ServiceClient.h"
#include "core/service/SlateboxAPI.h"
#include "core/session/ProjectLoader.h"
#include "core/session/ProjectSession.h"
#include "core/session/SessionRepo.h"
#include "support/SampleProject.h"
#include "ui/agent/AgentPaneView.h"
#include "ui/agent/ComposerTextEdit.h"
#include "ui/agent/ComposerView.h"
#include "ui/agent/ConversationTab.h"
#include "ui/agent/ConversationTabStrip.h"
#include "ui/agent/SlashSuggestionList.h"
#include "ui/app/FileSidebarModel.h"
#include "ui/app/FileSidebarView.h"
#include "ui/app/ProjectListModel.h"
#include "ui/app/ProjectLoadErrorView.h"
#include "ui/app/ProjectPickerView.h"
#include "ui/app/ProjectWindow.h"
#include "ui/app/UpdateAvailableDialog.h"
#include "ui/app/WelcomeProjects.h"
#include "ui/app/WelcomeWindow.h"
#include "ui/cut/CutView.h"
#include "ui/cut/ShipSheet.h"
#include "ui/cut/ShotCard.h"
#include "ui/cut/ShotInspector.h"
#include "ui/editor/AudioFileView.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/editor/EditorTab.h"
#include "ui/editor/EditorTabStrip.h"
#include "ui/support/NoWindows.h"

using namespace Qt::StringLiterals;

namespace {

// The deliverable whose shots.yaml carries the input and whose cut the cut views show.
const QString pilot = u"deliverables/s1e01"_s;
// Returned wherever a widget or label is not found; it contains neither input, so the check fails
// and prints it.
const QString missing = u"(not shown)"_s;

// Every file opened or read in one folder, as inotify reports it. Read without blocking after
// the views had their events processed.
class FolderReads {
public:
    // Non-blocking, so take() returns when no events are pending instead of waiting.
    explicit FolderReads(const QString &folder)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // If inotify cannot start, no watch is added and m_watch stays -1, so isValid is false.
        if (m_fd >= 0)
            m_watch =
                inotify_add_watch(m_fd, QFile::encodeName(folder).constData(), IN_OPEN | IN_ACCESS);
    }
    ~FolderReads()
    {
        // Closing the descriptor also drops its watch.
        if (m_fd >= 0)
            close(m_fd);
    }
    // Copies are deleted because two copies would close the same descriptor.
    FolderReads(const FolderReads &) = delete;
    FolderReads &operator=(const FolderReads &) = delete;

    bool isValid() const { return m_fd >= 0 && m_watch >= 0; }

    // The names of the files touched since the last call.
    QStringList take()
    {
        QStringList names;
        // Aligned for inotify_event because events are read in place through reinterpret_cast.
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t length = read(m_fd, buffer, sizeof buffer);
            // A non-blocking read with nothing pending fails rather than waits, which ends the
            // loop and returns the names so far.
            if (length <= 0)
                return names;
            // Events have variable length: a header followed by len bytes of padded name, so an
            // event with len 16 moves the cursor by sizeof(inotify_event) plus 16.
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                // An event without a name concerns the watched folder itself and is recorded as
                // ".".
                names.append(event->len ? QString::fromUtf8(event->name) : u"."_s);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};

// Every move throws a ProjectError carrying the given text, so the refused-delete path shows that
// text in the sidebar's failure box.
class RefusingTrash final : public Trash {
public:
    explicit RefusingTrash(QString message)
        : m_message(std::move(message))
    {
    }
    void moveToTrash(const QString &) override { throw ProjectError(m_message); }

private:
    QString m_message;
};

// What a text widget displays for `text` in `format`: rich text is what its markup renders to.
QString displayed(const QString &text, Qt::TextFormat format)
{
    // AutoText counts as rich only when Qt::mightBeRichText says so: "<b>x</b>" in an AutoText
    // label renders to "x", which no longer contains the input and fails the check.
    const bool rich =
        format == Qt::RichText || (format == Qt::AutoText && Qt::mightBeRichText(text));
    return rich ? QTextDocumentFragment::fromHtml(text).toPlainText() : text;
}

QString displayed(const QLabel *label)
{
    return label ? displayed(label->text(), label->textFormat()) : missing;
}

// Shows the widget, waits for it on screen and grabs it into a pixmap, which forces a paint; any
// image a view would load while painting is therefore loaded before the reads are taken.
void settle(QWidget *widget)
{
    widget->show();
    if (!QTest::qWaitForWindowExposed(widget))
        qWarning("window not exposed");
    QCoreApplication::processEvents();
    widget->grab();
    QCoreApplication::processEvents();
}

// The first label under `root` holding `text`, as a label of ours is given it.
QLabel *labelHolding(const QWidget *root, const QString &text)
{
    for (QLabel *label : root->findChildren<QLabel *>()) {
        // Matches the raw text, so a label holding the input is found however it renders;
        // displayed() then says what it shows.
        if (label->text().contains(text))
            return label;
    }
    return nullptr;
}

QString labelShowing(const QWidget *root, const QString &text)
{
    return root ? displayed(labelHolding(root, text)) : missing;
}

// Shows `widget`'s tooltip the way hovering it does, and returns what the tooltip displays.
QString toolTipOf(QWidget *widget)
{
    if (!widget)
        return missing;
    const QString tip = widget->toolTip();
    // Shown at a point inside the widget and laid out by processing events, where a rich tooltip
    // would load an image, then hidden again.
    QToolTip::showText(widget->mapToGlobal(QPoint(2, 2)), tip, widget);
    QCoreApplication::processEvents();
    QToolTip::hideText();
    // Tooltips decide between rich and plain text as AutoText does, so the tip is judged that way.
    return displayed(tip, Qt::AutoText);
}

// The box's text and informative text as displayed.
QStringList messageBoxShows(const QMessageBox *box)
{
    if (!box)
        return {missing};
    QStringList shown{displayed(box->text(), box->textFormat())};
    if (!box->informativeText().isEmpty())
        shown.append(displayed(box->findChild<QLabel *>(u"qt_msgbox_informativelabel"_s)));
    return shown;
}

// `text` as it can name a file: its slashes written as character references.
QString fileName(QString text)
{
    // "a/b" becomes "a&#47;b", so the input becomes a single path component.
    return text.replace(u'/', u"&#47;"_s);
}

// The sample series with `text` in every place a project holds words of its own: a bible page, a
// sound and a skill named after it, the pilot's title, and a scene slugline, a shot id and a shot
// intent.
QMap<QString, QByteArray> projectFiles(const QString &text)
{
    // The input is written raw into the YAML as the pilot's title, the scene slugline, the shot id
    // and the shot intent.
    const QByteArray bytes = text.toUtf8();
    const QString name = fileName(text);
    QByteArray manifest = SampleProject::harbourManifest();
    const QByteArray title = "title: " + bytes;
    // Each line "title: Pilot" in the sample manifest becomes a title holding the input.
    manifest.replace("title: Pilot", title);
    QByteArray shots = "scenes:\n  - id: sc01\n    slugline: ";
    shots += bytes + "\n    shots:\n      - id: ";
    shots += bytes + "\n        duration: 4\n        intent: ";
    shots += bytes + "\n";
    // The default project's files are the base; the entries below add to or replace them.
    QMap<QString, QByteArray> files = SessionRepo::defaultProject();
    files.insert(u"slatebox.yaml"_s, manifest);
    files.insert(u"bible/"_s + name + u".md"_s, "# Notes\n");
    files.insert(u"bible/"_s + name + u".wav"_s, "RIFF");
    files.insert(u".slatebox/skills/"_s + name + u".md"_s,
                 "---\ndescription: " + name.toUtf8() + "\n---\nBody\n");
    files.insert(pilot + u"/shots.yaml"_s, shots);
    return files;
}

// Each value names a view, or a group of views built together, in shownBy.
enum class Path {
    ConversationTab,
    EditorTab,
    SidebarRow,
    ProjectSubtitle,
    CutAndInspector,
    ShipSheet,
    SlashSuggestions,
    WelcomeList,
    DeletePrompt,
    UpdateDialog,
    LoadError,
    RefusedDelete,
    AudioView,
};

// What the views along `path` show of a project's name.
bool showsAFileName(Path path)
{
    // Only these views show the text as part of a file name, where its slashes are escaped, so the
    // test expects fileName(input) from them.
    return path == Path::EditorTab || path == Path::SidebarRow || path == Path::SlashSuggestions ||
           path == Path::AudioView;
}

} // namespace

// Needed so Path can be a QTest data column and fetched with QFETCH.
Q_DECLARE_METATYPE(Path)

class tst_UntrustedText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void showsTextLiterallyAndReadsNothing_data();
    void showsTextLiterallyAndReadsNothing();

private:
    std::unique_ptr<ProjectSession> openSession(int input, const QString &org = u"acme"_s) const;
    QStringList shownBy(Path path, int input);

    // Holds only the probe file, so any read the inotify watch sees in it comes from a view.
    QTemporaryDir m_probeFolder;
    QString m_probe;
    // Index 0 is markup, index 1 an image tag naming the probe; the row names "markup" and "image"
    // follow the same order.
    QStringList m_inputs;
    // One repository per input, at the same index as in m_inputs.
    std::vector<std::unique_ptr<SessionRepo>> m_repos;
    NoWindows m_windows;
    AppState m_appState;
    ServiceClient m_service;
};

void tst_UntrustedText::initTestCase()
{
    // Nothing listens here: whatever a view asks the service fails at once, on this machine.
    QSettings().setValue(u"apiBaseURL"_s, u"http://127.0.0.1:9/"_s);
    // The environment variable is set too, so both sources of the service address point where
    // nothing listens.
    qputenv("SLATEBOX_API_BASE_URL", "http://127.0.0.1:9/");
    KeychainStore::setSecretStore(std::make_shared<MemorySecretStore>());
    QVERIFY(QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)));

    QVERIFY(m_probeFolder.isValid());
    // The file the image input names; a view that honoured the img tag would open it.
    m_probe = m_probeFolder.filePath(u"probe.png"_s);
    QFile probe(m_probe);
    // Written with bytes that are not an image, so that a view that opened it would have something
    // to read.
    QVERIFY(probe.open(QIODevice::WriteOnly) && probe.write("not an image") > 0);
    probe.close();
    // Slashes written as character references, so the same text can also name a file.
    QString source = m_probe;
    source.replace(u'/', u"&#47;"_s);
    // The image tag names the probe with escaped slashes, so the same text stays one file name
    // component.
    m_inputs = {u"<b>x</b>"_s, u"<img src=\""_s + source + u"\">"_s};
    for (const QString &input : std::as_const(m_inputs)) {
        m_repos.push_back(std::make_unique<SessionRepo>(projectFiles(input)));
        QVERIFY(m_repos.back()->isValid());
    }
}

void tst_UntrustedText::cleanup()
{
    // Drops the refusing Trash the refused-delete path installs, so no later row inherits it.
    Trash::setCurrent(nullptr);
}

std::unique_ptr<ProjectSession> tst_UntrustedText::openSession(int input, const QString &org) const
{
    // Each call loads a new clone of the input's repository as org/harbour, acme by default; the
    // loader's returned pointer is owned by the unique_ptr.
    return std::unique_ptr<ProjectSession>(
        ProjectLoader::load(m_repos[std::size_t(input)]->clone(), org, u"harbour"_s));
}

void tst_UntrustedText::showsTextLiterallyAndReadsNothing_data()
{
    QTest::addColumn<Path>("path");
    QTest::addColumn<int>("input");
    // Thirteen paths by two inputs make twenty-six rows.
    const std::pair<const char *, Path> paths[] = {
        {"conversation tab title and tooltip", Path::ConversationTab},
        {"editor tab title and tooltip", Path::EditorTab},
        {"sidebar row", Path::SidebarRow},
        {"project window subtitle", Path::ProjectSubtitle},
        {"cut slugline, shot tooltip, inspector id", Path::CutAndInspector},
        {"ship sheet heading", Path::ShipSheet},
        {"skill name and description", Path::SlashSuggestions},
        {"welcome list title", Path::WelcomeList},
        {"delete prompt", Path::DeletePrompt},
        {"update version and notes", Path::UpdateDialog},
        {"load error description", Path::LoadError},
        {"refused delete message", Path::RefusedDelete},
        {"audio view file name", Path::AudioView},
    };
    const char *inputs[] = {"markup", "image"};
    for (const auto &[name, path] : paths) {
        for (int input = 0; input < 2; ++input)
            QTest::addRow("%s, %s", name, inputs[input]) << path << input;
    }
}

void tst_UntrustedText::showsTextLiterallyAndReadsNothing()
{
    QFETCH(Path, path);
    QFETCH(int, input);
    // Created before shownBy so any open or read made while the views are built and painted is
    // recorded.
    FolderReads reads(m_probeFolder.path());
    QVERIFY(reads.isValid());

    const QStringList shown = shownBy(path, input);
    // Runs the events still queued after the views are gone, so a late load is also seen.
    QCoreApplication::processEvents();

    // An empty list means no file in the probe folder was opened or read, nor the folder itself.
    QCOMPARE(reads.take(), QStringList());
    QVERIFY(!shown.isEmpty());
    const QString expected = showsAFileName(path) ? fileName(m_inputs[input]) : m_inputs[input];
    for (const QString &text : shown)
        QVERIFY2(text.contains(expected), qPrintable(text));
}

// Builds the views of `path` around the input, shows them, and returns what each place displays.
QStringList tst_UntrustedText::shownBy(Path path, int input)
{
    const QString text = m_inputs[input];
    switch (path) {
    case Path::ConversationTab: {
        const auto session = openSession(input);
        AgentConversation *chat = session->agentPane().activeConversation();
        // Titled before the pane is built, so its tab is made with the input.
        chat->setGeneratedTitle(text);
        AgentPaneView pane(*session);
        pane.resize(900, 600);
        settle(&pane);
        // The tab is found by the conversation's id; if there is none, both checks give the
        // missing marker.
        ConversationTab *tab = pane.tabStrip()->tabFor(chat->id());
        return {labelShowing(tab, text), toolTipOf(tab)};
    }
    case Path::EditorTab:
    case Path::SidebarRow:
    case Path::RefusedDelete: {
        const auto session = openSession(input);
        const QString name = fileName(text);
        const QString file = u"bible/"_s + name + u".md"_s;
        // Only the editor path opens the page, so only it has an editor tab.
        if (path == Path::EditorTab)
            session->open(file);
        ProjectWindow window(*session);
        window.resize(1400, 800);
        settle(&window);
        if (path == Path::EditorTab) {
            EditorTab *tab = window.editorPane()->tabStrip()->tabFor(file);
            return {labelShowing(tab, name), toolTipOf(tab)};
        }
        FileSidebarView *sidebar = window.sidebar();
        const QModelIndex row = sidebar->sidebarModel().indexOfPath(file);
        if (path == Path::SidebarRow) {
            // The delegate draws the row's name as plain text; a tooltip is shown as a hover does.
            QToolTip::showText(QPoint(), row.data(Qt::ToolTipRole).toString(), sidebar);
            QToolTip::hideText();
            return {row.data(Qt::DisplayRole).toString()};
        }
        // Installed before the delete so the move throws with the input as its message.
        Trash::setCurrent(std::make_shared<RefusingTrash>(text));
        sidebar->setFocus();
        sidebar->setCurrentIndex(row);
        // Delete on the current row asks for confirmation before any move.
        QTest::keyClick(sidebar, Qt::Key_Delete);
        // The key asks first; the refusal comes once the move is confirmed.
        if (auto *ask = window.findChild<QMessageBox *>(u"file-sidebar-delete-confirmation"_s)) {
            settle(ask);
            ask->findChild<QPushButton *>(u"file-sidebar-delete-confirm"_s)->click();
        }
        // The failure box is found by name; if it never appears, messageBoxShows gives the missing
        // marker.
        auto *box = window.findChild<QMessageBox *>(u"file-sidebar-failure"_s);
        if (box)
            settle(box);
        return messageBoxShows(box);
    }
    case Path::ProjectSubtitle: {
        // The input is the project's org here, which the window's subtitle shows.
        const auto session = openSession(input, text);
        ProjectWindow window(*session);
        window.resize(1400, 800);
        settle(&window);
        return {labelShowing(&window, text)};
    }
    case Path::CutAndInspector:
    case Path::ShipSheet: {
        const auto session = openSession(input);
        CutView cut(*session, pilot, ServiceClient());
        cut.resize(1200, 800);
        settle(&cut);
        if (path == Path::ShipSheet) {
            cut.showShipSheet();
            auto *sheet = cut.findChild<ShipSheet *>();
            if (sheet)
                settle(sheet);
            return {labelShowing(sheet, text)};
        }
        // The slugline shows in the cut, and the shot card, found by its id, carries the input in
        // its tooltip.
        QStringList shown{labelShowing(&cut, text), toolTipOf(cut.cardFor(text))};
        // Selecting the shot fills the inspector, which is settled again before it is read.
        cut.selectShot(text);
        settle(&cut);
        shown.append(labelShowing(cut.inspector(), text));
        return shown;
    }
    case Path::SlashSuggestions: {
        const auto session = openSession(input);
        AgentPaneView pane(*session);
        pane.resize(500, 700);
        settle(&pane);
        // Typing "/" opens the slash suggestions, which list the project's skills.
        QTest::keyClicks(pane.composer()->field(), u"/"_s);
        settle(&pane);
        auto *list = pane.findChild<SlashSuggestionList *>(u"agent-slash-suggestions"_s);
        if (!list)
            return {missing};
        const QString name = fileName(text);
        QStringList shown;
        for (QLabel *label : list->findChildren<QLabel *>()) {
            if (label->text().contains(name))
                shown.append(displayed(label));
        }
        // Two labels are expected, the skill's name and its description; any other count adds the
        // missing marker so the check fails.
        if (shown.size() != 2)
            shown.append(missing);
        return shown;
    }
    case Path::WelcomeList: {
        WelcomeProjects projects(m_windows, m_service);
        // One listed project whose title is the input; the list is filled directly, with no
        // service call.
        projects.model().setProjects(
            {CreatedProject{u"p1"_s, u"alice"_s, u"reel"_s, u"film"_s, text, QString()}});
        ProjectPickerView picker(projects, m_appState);
        picker.resize(700, 500);
        settle(&picker);
        // The row delegate draws the title as plain text.
        return {projects.model().index(0).data(ProjectListModel::TitleRole).toString()};
    }
    case Path::DeletePrompt: {
        AccountSession account([](const QUrl &) {});
        WelcomeWindow window(account, m_appState, m_windows, m_service);
        settle(&window);
        // The prompt names the project by its title and by its org.
        window.projects().setPendingDelete(
            CreatedProject{u"p1"_s, text, u"reel"_s, u"film"_s, text, QString()});
        auto *box = window.findChild<QMessageBox *>(u"delete-project-confirmation"_s);
        if (box)
            settle(box);
        return messageBoxShows(box);
    }
    case Path::UpdateDialog: {
        // The input is both the version and the release notes.
        UpdateAvailableDialog dialog(AppUpdate{text, QUrl(u"https://example.test/get"_s), text},
                                     [](const QUrl &) {});
        settle(&dialog);
        auto *notes = dialog.findChild<QPlainTextEdit *>(u"update-notes"_s);
        // The heading label as displayed and the notes' plain text; a missing widget gives the
        // marker.
        return {displayed(dialog.findChild<QLabel *>(u"update-heading"_s)),
                notes ? notes->toPlainText() : missing};
    }
    case Path::LoadError: {
        ProjectLoadErrorView view;
        // Only the description carries the input; the heading is fixed text.
        view.setError(u"Can’t open"_s, text);
        settle(&view);
        return {labelShowing(&view, text)};
    }
    case Path::AudioView: {
        const auto session = openSession(input);
        const QString name = fileName(text);
        // The view for the sound named after the input, whose escaped name is what it shows.
        AudioFileView view(*session, u"bible/"_s + name + u".wav"_s);
        view.resize(700, 500);
        settle(&view);
        return {labelShowing(&view, name)};
    }
    }
    // Reached only for a value the switch does not handle, and gives the missing marker.
    return {missing};
}

QTEST_MAIN(tst_UntrustedText)
#include "tst_UntrustedText.moc"
