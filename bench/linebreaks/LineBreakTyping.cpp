// The linebreaks benchmark's driver. Carries typing over to a 50,000-line file's own text the way
// the source editor does for every key (LineBreakText::replace with document positions): ten
// characters typed one by one at each of 21 places spread through the file, in order, once in
// the file with "\r\n" line breaks and once in the same file with "\n" ones, where a document
// position is a file offset and nothing is counted. Prints
//   "crlf=<µs> lf=<µs>"
// the median time of one key over all places, after a warm-up round in each.
#include <algorithm>
#include <cstdio>
#include <vector>

#include <QElapsedTimer>
#include <QString>

#include "core/editor/LineBreakText.h"

namespace {

constexpr int LineCount = 50'000;
constexpr int Places = 21;
constexpr int KeysPerPlace = 10;

QString corpus(const QString &lineBreak)
{
    QString text;
    for (int i = 0; i < LineCount; ++i)
        text += u"Line " + QString::number(i).rightJustified(5, u'0') +
                u" of the harbour notes, with a few words." + lineBreak;
    return text;
}

// Every line is as long as the others; in document positions a "\r\n" is one character.
std::vector<double> typeInto(const QString &file, qsizetype documentLineLength)
{
    LineBreakText text(file);
    std::vector<double> keys;
    for (int round = 0; round < 2; ++round) {
        for (int place = 0; place < Places; ++place) {
            const qsizetype line = qsizetype(LineCount) / (Places + 1) * (place + 1);
            // Earlier places already hold the keys typed there.
            const qsizetype start =
                line * documentLineLength + qsizetype(place) * KeysPerPlace * (round + 1);
            for (int key = 0; key < KeysPerPlace; ++key) {
                QElapsedTimer timer;
                timer.start();
                text.replace(start + key, 0, u"x");
                if (round == 1)
                    keys.push_back(double(timer.nsecsElapsed()) / 1e3);
            }
        }
    }
    return keys;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main()
{
    const QString crlf = corpus(QStringLiteral("\r\n"));
    const QString lf = corpus(QStringLiteral("\n"));
    const qsizetype documentLineLength = lf.size() / LineCount;
    const double ours = median(typeInto(crlf, documentLineLength));
    const double peer = median(typeInto(lf, documentLineLength));
    std::printf("crlf=%.3f lf=%.3f\n", ours, peer);
    return 0;
}
