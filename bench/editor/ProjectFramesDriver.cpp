// The project-frames benchmark's driver (run offscreen): a project window on the clone at
// $HOME/Slatebox/bench/<SLUG>, as the app opens it, then frames timed from the input to the end
// of the last paint it brought about:
// - sidebar_expand: 30 groups spread through the sidebar unfolded one at a time;
// - sidebar_scroll: the sidebar, every group unfolded, scrolled top to bottom in 60 jumps;
// - editor_scroll: the largest deliverable script scrolled top to bottom in 40 jumps;
// - editor_key: one character typed at 21 places spread through that script (after 3 untimed).
// The peers are the same inputs to a bare QTreeView over a QStandardItemModel holding the
// sidebar's rows, and to a bare QPlainTextEdit holding the script. Prints one line
//   "open=<ms> open_file=<ms> <name>_median=… <name>_p95=… <name>_worst=… … stall_<phase>=<ms>"
// where open is from exec to the sidebar's first filled paint and stall_<phase> the longest
// single pass of the event loop during that phase, stall_<phase>_by the receiver class and event
// type of the longest delivery in it (peer_ names for the peers); context_estimate
// is how long the agent pane's estimate of the context used takes on this project.
#include <cstdio>
#include <functional>
#include <string>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTextBlock>
#include <QTreeView>

#include "common/BenchProjectWindow.h"
#include "common/FrameClockApplication.h"
#include "common/FrameReport.h"
#include "common/FrameTimes.h"
#include "core/session/ProjectSession.h"
#include "ui/app/FileSidebarView.h"
#include "ui/app/ProjectWindow.h"
#include "ui/editor/CodeTextView.h"
#include "ui/editor/EditorPaneView.h"
#include "ui/editor/SourceEditor.h"

namespace {

constexpr int Width = 1400;
constexpr int Height = 900;
constexpr int ExpandedGroups = 30;
constexpr int SidebarJumps = 60;
constexpr int EditorJumps = 40;
constexpr int WarmUpKeys = 3;
constexpr int TimedKeys = 21;

FrameClockApplication *app()
{
    return FrameClockApplication::instance();
}

FrameReport report("project-frames");

QList<QModelIndex> groupsOf(const QAbstractItemModel &model)
{
    QList<QModelIndex> groups;
    const std::function<void(const QModelIndex &)> walk = [&](const QModelIndex &parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            const QModelIndex index = model.index(row, 0, parent);
            if (model.rowCount(index) == 0)
                continue;
            if (parent.isValid())
                groups.append(index);
            walk(index);
        }
    };
    walk({});
    return groups;
}

// Unfolds groups spread evenly through the tree, one frame each, each scrolled into view first.
FrameTimes expandGroups(QTreeView &tree)
{
    const QList<QModelIndex> groups = groupsOf(*tree.model());
    FrameTimes times;
    for (int i = 0; i < ExpandedGroups && !groups.isEmpty(); ++i) {
        const QModelIndex group = groups.at(qsizetype(i) * groups.size() / ExpandedGroups);
        if (tree.isExpanded(group))
            continue;
        tree.scrollTo(group, QAbstractItemView::PositionAtCenter);
        times.add(report.frame(tree.viewport(), [&] { tree.setExpanded(group, true); }));
    }
    return times;
}

// Jumps from top to bottom, as a dragged scroll bar thumb does.
FrameTimes scrollThrough(QAbstractScrollArea &area, int jumps)
{
    QScrollBar *bar = area.verticalScrollBar();
    bar->setValue(0);
    FrameTimes times;
    for (int i = 1; i <= jumps; ++i) {
        const int value = int(qint64(bar->maximum()) * i / jumps);
        times.add(report.frame(area.viewport(), [&] { bar->setValue(value); }));
    }
    return times;
}

int lineOfKey(const QPlainTextEdit &view, int i)
{
    return view.document()->blockCount() * (i + 1) / (WarmUpKeys + TimedKeys + 1);
}

FrameTimes typeThrough(QPlainTextEdit &view)
{
    FrameTimes times;
    for (int i = 0; i < WarmUpKeys + TimedKeys; ++i) {
        QTextCursor cursor(view.document()->findBlockByNumber(lineOfKey(view, i)));
        cursor.movePosition(QTextCursor::EndOfBlock);
        view.setTextCursor(cursor);
        view.centerCursor();
        app()->settle(200); // past the gutter's debounce of the last key
        const double ms = report.frame(view.viewport(), [&] {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, u"x"_qs);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, u"x"_qs);
            QCoreApplication::sendEvent(&view, &press);
            QCoreApplication::sendEvent(&view, &release);
        });
        if (i >= WarmUpKeys)
            times.add(ms);
    }
    return times;
}

// The deliverable script with the most bytes.
QString largestScript(const QString &link)
{
    // The clone is a link to the generated folder; the iterator does not go through it.
    const QString clone = QFileInfo(link).canonicalFilePath();
    QString largest;
    qint64 size = -1;
    QDirIterator it(clone + u"/deliverables"_qs, {u"script.fountain"_qs}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (info.size() > size) {
            size = info.size();
            largest = info.filePath().mid(clone.size() + 1);
        }
    }
    return largest;
}

void copyRows(const QAbstractItemModel &from, const QModelIndex &parent, QStandardItem *to)
{
    for (int row = 0; row < from.rowCount(parent); ++row) {
        const QModelIndex index = from.index(row, 0, parent);
        auto *item = new QStandardItem(index.data().toString());
        copyRows(from, index, item);
        to->appendRow(item);
    }
}

void timePeerSidebar(const QAbstractItemModel &rows)
{
    QStandardItemModel model;
    copyRows(rows, {}, model.invisibleRootItem());
    QTreeView tree;
    tree.setHeaderHidden(true);
    tree.setUniformRowHeights(true);
    tree.setModel(&model);
    tree.resize(ProjectWindow::sidebarIdealWidth, Height);
    for (int row = 0; row < model.rowCount(); ++row)
        tree.expand(model.index(row, 0));
    tree.show();
    app()->runUntil([&] { return app()->lastPaint(tree.viewport()) > 0; });
    report.note("peer_sidebar_expand", expandGroups(tree));
    tree.expandAll();
    report.note("peer_sidebar_scroll", scrollThrough(tree, SidebarJumps));
}

void timePeerEditor(const QString &text)
{
    QPlainTextEdit view;
    view.resize(Width - 600, Height);
    view.setPlainText(text);
    view.show();
    app()->runUntil([&] { return app()->lastPaint(view.viewport()) > 0; });
    report.note("peer_editor_scroll", scrollThrough(view, EditorJumps));
    report.note("peer_editor_key", typeThrough(view));
}

} // namespace

int main(int argc, char **argv)
{
    FrameClockApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: %s SLUG (the clone at $HOME/Slatebox/bench/SLUG)\n", argv[0]);
        return 2;
    }
    BenchProjectWindow bench(args.at(1));
    ProjectWindowRoot &root = bench.root();
    root.resize(Width, Height);
    root.show();
    const bool opened = app()->runUntil(
        [&] {
            const ProjectWindow *window = root.projectWindow();
            return window && window->sidebar()->model()->rowCount() > 0 &&
                   app()->lastPaint(window->sidebar()->viewport()) > 0;
        },
        120'000);
    if (!opened)
        report.fail("the project did not open");
    char open[64];
    std::snprintf(open, sizeof open, "open=%.1f", double(app()->now()) / 1e6);
    report.append(open);
    report.noteStall("open");

    ProjectWindow *window = root.projectWindow();
    // The agent pane works this out again after every change of files, tab or composer text.
    const qint64 estimating = app()->now();
    const double usage = window->session().contextUsage();
    char estimate[96];
    std::snprintf(estimate, sizeof estimate, " context_estimate=%.1f usage=%.3f",
                  double(app()->now() - estimating) / 1e6, usage);
    report.append(estimate);
    FileSidebarView *sidebar = window->sidebar();
    report.note("sidebar_expand", expandGroups(*sidebar));
    report.noteStall("sidebar_expand");
    sidebar->expandAll();
    app()->settle(100);
    app()->resetLongestPass();
    report.note("sidebar_scroll", scrollThrough(*sidebar, SidebarJumps));
    report.noteStall("sidebar_scroll");

    const QString clone = QDir::homePath() + u"/Slatebox/bench/"_qs + args.at(1);
    const QString script = largestScript(clone);
    const qint64 opening = app()->now();
    window->session().open(script);
    SourceEditor *editor = nullptr;
    const bool shown = app()->runUntil([&] {
        // The content the pane shows now; the one it replaced is only deleted later.
        editor = window->editorPane()->content()->findChild<SourceEditor *>();
        return editor && app()->lastPaint(editor->textView()->viewport()) > opening;
    });
    if (!shown)
        report.fail(qPrintable(u"the script did not open: "_qs + script));
    char openFile[64];
    std::snprintf(openFile, sizeof openFile, " open_file=%.1f",
                  double(app()->lastPaint(editor->textView()->viewport()) - opening) / 1e6);
    report.append(openFile);
    report.noteStall("open_file");
    report.note("editor_scroll", scrollThrough(*editor->textView(), EditorJumps));
    report.noteStall("editor_scroll");
    report.note("editor_key", typeThrough(*editor->textView()));
    report.noteStall("editor_key");

    QFile file(clone + u'/' + script);
    if (!file.open(QIODevice::ReadOnly))
        report.fail("the script could not be read");
    const QString text = QString::fromUtf8(file.readAll());
    root.hide();
    timePeerSidebar(*sidebar->model());
    timePeerEditor(text);
    std::printf("%s\n", report.fields().c_str());
    std::fflush(stdout);
    // The figures are out; tearing the window down is no part of them.
    std::_Exit(0);
}
