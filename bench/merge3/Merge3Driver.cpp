// slatebox-bench-merge3 generate DIR COUNT LINES: writes COUNT triples DIR/<n>.{base,ours,theirs}
//     of LINES lines each, every side changing about 1 % of the base's lines.
// slatebox-bench-merge3 merge DIR COUNT: reads and merges every triple, writing each result to
//     DIR/<n>.merged, as diff3 -m does to its output; prints the number of conflicted triples.
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QRandomGenerator>
#include <QStringList>

#include "core/editor/LineMerge.h"

using namespace Qt::Literals::StringLiterals;

namespace {

QString readText(const QString &path)
{
    QFile file(path);
    // qFatal ends the program, so a triple that cannot be read stops the whole run instead of
    // being skipped.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return QString::fromUtf8(file.readAll());
}

void writeText(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        qFatal("cannot write %s", qPrintable(path));
}

QStringList changed(QStringList lines, QRandomGenerator &random, QStringView side)
{
    // About 1 % of the lines, at least one: 2,000 lines give 20 edits, 50 give 1. Each edit picks
    // a position in the list as it stands after the earlier edits, since removals and insertions
    // change its size.
    const int edits = std::max(1, int(lines.size() / 100));
    for (int e = 0; e < edits; ++e) {
        const int at = int(random.bounded(lines.size()));
        // The side's name goes into each new line, so ours and theirs never add the same text and
        // edits that overlap conflict.
        const QString fresh = u"%1 rewrote this line, edit %2 of the scene.\n"_s.arg(side).arg(e);
        switch (random.bounded(3)) {
        case 0:
            lines[at] = fresh;
            break;
        case 1:
            lines.removeAt(at);
            break;
        default:
            lines.insert(at, fresh);
        }
    }
    return lines;
}

void generate(const QString &dir, int count, int lineCount)
{
    // Fixed seed: every run writes the same triples, drawing ours before theirs for each n.
    QRandomGenerator random(3);
    for (int n = 0; n < count; ++n) {
        QStringList base;
        for (int i = 0; i < lineCount; ++i)
            base << u"Line %1 of scene %2: the camera holds while the rain keeps on.\n"_s.arg(i)
                        .arg(n);
        const QString stem = u"%1/%2"_s.arg(dir).arg(n);
        // Every line already ends in a newline, so joining with an empty separator rebuilds the
        // text.
        writeText(stem + u".base"_s, base.join(QString()));
        writeText(stem + u".ours"_s, changed(base, random, u"Ours").join(QString()));
        writeText(stem + u".theirs"_s, changed(base, random, u"Theirs").join(QString()));
    }
}

int merge(const QString &dir, int count)
{
    int conflicted = 0;
    for (int n = 0; n < count; ++n) {
        const QString stem = u"%1/%2"_s.arg(dir).arg(n);
        const LineMergeResult result =
            LineMerge::merge3(readText(stem + u".base"_s), readText(stem + u".ours"_s),
                              readText(stem + u".theirs"_s));
        writeText(stem + u".merged"_s, result.textWithMarkers(u"ours", {}, u"theirs"));
        // hasConflicts converts to 0 or 1, so the sum counts conflicted triples.
        conflicted += result.hasConflicts();
    }
    return conflicted;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // args includes the program name, so generate takes five entries and merge takes four.
    if (args.size() == 5 && args[1] == u"generate") {
        generate(args[2], args[3].toInt(), args[4].toInt());
        return 0;
    }
    if (args.size() == 4 && args[1] == u"merge") {
        std::printf("%d\n", merge(args[2], args[3].toInt()));
        return 0;
    }
    std::fprintf(stderr, "usage: %s generate DIR COUNT LINES | merge DIR COUNT\n", argv[0]);
    return 2;
}
