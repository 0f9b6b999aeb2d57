// The editor benchmark's driver (run offscreen). Builds a 50,000-line markdown file whose
// text differs from its baseline in 500 lines, shows it in a SourceEditor (markdown colours,
// gutter with change marks) and in a bare QPlainTextEdit, types one character at 21 places
// spread through the file (after 3 untimed ones) in each, and prints
//   "ours_line=<ms> ours_marks=<ms> peer=<ms>"
// medians from sending the key press to: the end of the repaint of the text and the gutter
// (ours_line), the end of the gutter's repaint after the diff of the new text is in place
// (ours_marks, which includes the gutter's debounce), and the end of the bare view's repaint;
// also the time the key press itself takes in ours (ours_press), before anything is painted,
// and how long the last repaints of ours' text and gutter took (text_paint, gutter_paint).
#include <cstdio>

#include "KeystrokeTiming.h"
#include "MarkdownCorpus.h"
#include "PaintTimesApplication.h"
#include "core/editor/SyntaxLanguage.h"
#include "ui/editor/LineNumberGutterView.h"
#include "ui/editor/SourceEditor.h"

namespace {

constexpr qsizetype LineCount = 50'000;
constexpr qsizetype ChangedLines = 500;
constexpr int Width = 900;
constexpr int Height = 700;

KeystrokeTiming::EditorTimes timeOurs(const QString &base, const QString &current)
{
    SourceEditor editor;
    editor.resize(Width, Height);
    editor.setLanguage(SyntaxLanguage::Markdown);
    editor.setBaseline(base);
    editor.setText(current);
    editor.show();
    return KeystrokeTiming::timeEditor(editor);
}

} // namespace

int main(int argc, char **argv)
{
    PaintTimesApplication application(argc, argv);
    const QStringList baseLines = MarkdownCorpus::lines(LineCount);
    const QString base = baseLines.join(u'\n') + u'\n';
    const QString current =
        MarkdownCorpus::withChangedLines(baseLines, ChangedLines).join(u'\n') + u'\n';

    using KeystrokeTiming::median;
    const std::vector<double> peer = KeystrokeTiming::timeBareView(current, QSize(Width, Height));
    const KeystrokeTiming::EditorTimes ours = timeOurs(base, current);
    std::printf("ours_line=%.3f ours_marks=%.3f peer=%.3f marks_delay=%d ours_press=%.3f "
                "text_paint=%.3f gutter_paint=%.3f\n",
                median(ours.line), median(ours.marks), median(peer),
                LineNumberGutterView::EditDelay, median(ours.press), median(ours.textPaint),
                median(ours.gutterPaint));
    return 0;
}
