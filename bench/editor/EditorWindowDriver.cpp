// The in-window keystroke benchmark's driver (run offscreen).
//   slatebox-bench-editor-window corpus base|current FILE
// writes the editor benchmark's 50,000-line markdown file (its baseline, or its text with 500
// lines changed) to FILE, so that a clone can commit the one and hold the other.
//   slatebox-bench-editor-window SLUG PATH
// opens the clone at $HOME/Slatebox/bench/SLUG in a project window as the app opens it, opens
// PATH there, and types one character at 21 places spread through it (after 3 untimed ones),
// as the editor benchmark does: the session holds the file and takes every key. Then the same
// presses in a bare QPlainTextEdit of the editor's size holding the same text. Prints
//   "ours_line=<ms> peer=<ms> ours_marks=<ms> ours_press=<ms>"
// medians from sending the key press to the end of the repaint of the text and the gutter
// (ours_line; peer: the bare view's repaint), to the gutter's change marks of the new text, and
// of the key press itself.
#include <cstdio>

#include <QFile>

#include "KeystrokeTiming.h"
#include "MarkdownCorpus.h"
#include "PaintTimesApplication.h"
#include "common/BenchProjectWindow.h"
#include "core/session/ProjectSession.h"
#include "ui/app/ProjectWindow.h"
#include "ui/editor/EditorPaneView.h"

namespace {

constexpr qsizetype LineCount = 50'000;
constexpr qsizetype ChangedLines = 500;
constexpr int Width = 1400;
constexpr int Height = 900;

int writeCorpus(const QString &which, const QString &path)
{
    const QStringList base = MarkdownCorpus::lines(LineCount);
    const QStringList lines =
        which == u"base"_qs ? base : MarkdownCorpus::withChangedLines(base, ChangedLines);
    QFile file(path);
    if ((which != u"base"_qs && which != u"current"_qs) || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "corpus: cannot write %s\n", qPrintable(path));
        return 1;
    }
    file.write((lines.join(u'\n') + u'\n').toUtf8());
    return 0;
}

[[noreturn]] void fail(const char *what)
{
    std::fprintf(stderr, "keystroke-50k-in-window: %s\n", what);
    std::_Exit(1);
}

} // namespace

int main(int argc, char **argv)
{
    PaintTimesApplication application(argc, argv);
    const QStringList args = application.arguments();
    if (args.size() == 4 && args.at(1) == u"corpus"_qs)
        return writeCorpus(args.at(2), args.at(3));
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: %s SLUG PATH | corpus base|current FILE\n", argv[0]);
        return 2;
    }
    using KeystrokeTiming::runUntil;
    BenchProjectWindow bench(args.at(1));
    ProjectWindowRoot &root = bench.root();
    root.resize(Width, Height);
    root.show();
    if (!runUntil([&] { return root.projectWindow() != nullptr; }))
        fail("the project did not open");
    ProjectWindow *window = root.projectWindow();
    const QString path = args.at(2);
    window->session().open(path);
    SourceEditor *editor = nullptr;
    const bool shown = runUntil([&] {
        // The content the pane shows now; the one it replaced is only deleted later.
        QWidget *content = window->editorPane()->content();
        editor = content ? content->findChild<SourceEditor *>() : nullptr;
        if (!editor && content)
            editor = qobject_cast<SourceEditor *>(content);
        return editor && editor->textView()->document()->blockCount() > LineCount &&
               editor->baseline().has_value() && !editor->gutter()->isDiffPending();
    });
    if (!shown)
        fail("the file did not open with its baseline");
    const QString text = editor->text();

    using KeystrokeTiming::median;
    const KeystrokeTiming::EditorTimes ours = KeystrokeTiming::timeEditor(*editor);
    if (!window->session().files().dirtyPaths().contains(path))
        fail("the session did not take the typing");
    const QSize size = editor->size();
    root.hide();
    const std::vector<double> peer = KeystrokeTiming::timeBareView(text, size);
    std::printf("ours_line=%.3f peer=%.3f ours_marks=%.3f ours_press=%.3f\n", median(ours.line),
                median(peer), median(ours.marks), median(ours.press));
    std::fflush(stdout);
    // The figures are out; tearing the window down is no part of them.
    std::_Exit(0);
}
