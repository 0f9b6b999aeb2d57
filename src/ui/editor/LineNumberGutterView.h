#pragma once

#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/editor/LineDiff.h"
#include "core/editor/TextFingerprint.h"
#include "ui/editor/GutterFragment.h"

class CodeTextView;

// The line numbers beside a CodeTextView, with bars for lines added or modified since the
// file's baseline and triangles where base lines were removed. A child of the text view, lying
// over the room it keeps on its left, and reading only that view.
//
// The diff is not computed on the keystroke path: an edit restarts a short timer, and when it
// fires the diff of (baseline, text) runs on the thread pool unless that pair is the one the
// current diff was made from. A new baseline is compared at once. The text the diff was made
// from is remembered by its fingerprint, not kept: a kept copy would make the next keystroke
// copy the whole text.
class LineNumberGutterView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LineNumberGutterView)

public:
    static constexpr int EditDelay = 150; // ms after the last edit
    static constexpr int NumberInset = 8;
    static constexpr double MarkOpacity = 0.85;

    explicit LineNumberGutterView(CodeTextView *textView);

    // The file's text at the last commit; absent for a file new since then. Until a baseline is
    // set, nothing is marked: a file whose baseline is still being read is not a new file.
    const std::optional<QString> &baseline() const { return m_baseline; }
    void setBaseline(const std::optional<QString> &baseline);
    bool isBaselineKnown() const { return m_baselineKnown; }

    // The last diff and the pair it was made from.
    const LineDiff::Result &diff() const { return m_diff; }
    const std::optional<QString> &diffBase() const { return m_diffBase; }
    bool isDiffOf(QStringView text) const { return m_diffText == TextFingerprint::of(text); }
    // Whether a diff is waiting for its timer or running.
    bool isDiffPending() const { return m_diffTimer.isActive() || m_computing; }

    // Fits the width to the line count and repaints.
    void invalidateLineNumbers();
    // What is drawn for the fragments in view, top to bottom; with `within`, only for those
    // that reach into it.
    QList<GutterFragment> visibleFragments(std::optional<QRect> within = std::nullopt) const;

signals:
    // A new diff is in place.
    void diffChanged();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void scheduleDiff(int delay);
    void computeDiff();
    void placeOverTextView();
    void followTextUpdate(const QRect &rect, int dy);
    qsizetype currentLineNumber() const;
    void paintFragment(QPainter &painter, const GutterFragment &fragment) const;

    QPointer<CodeTextView> m_textView;
    QTimer m_diffTimer;
    std::optional<QString> m_baseline;
    bool m_baselineKnown = false;
    std::optional<QString> m_diffBase;
    TextFingerprint m_diffText;
    // The text view's revision the diff was made from; none before the first diff.
    std::optional<quint64> m_diffRevision;
    LineDiff::Result m_diff;
    qsizetype m_currentLine = 0;
    bool m_computing = false;
    bool m_computeAgain = false;
};
