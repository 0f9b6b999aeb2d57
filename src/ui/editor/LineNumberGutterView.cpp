#include "ui/editor/LineNumberGutterView.h"

#include <utility>

#include <QAbstractTextDocumentLayout>
#include <QFontDatabase>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextBlock>
#include <QTextLayout>

#include <qcoro/qcorotask.h>

#include "core/editor/GutterMetrics.h"
#include "core/tasks/OffThread.h"
#include "ui/editor/CodeTextView.h"
#include "ui/widgets/AppPalette.h"

namespace {

struct MarkColours {
    QColor added;
    QColor modified;
    QColor deleted;
};

// The platform's green, yellow and red for either appearance.
MarkColours markColours(const QPalette &palette)
{
    const bool dark = AppPalette::isDark(palette);
    MarkColours colours{dark ? QColor(0x30, 0xD1, 0x58) : QColor(0x34, 0xC7, 0x59),
                        dark ? QColor(0xFF, 0xD6, 0x0A) : QColor(0xFF, 0xCC, 0x00),
                        dark ? QColor(0xFF, 0x45, 0x3A) : QColor(0xFF, 0x3B, 0x30)};
    colours.added.setAlphaF(LineNumberGutterView::MarkOpacity);
    colours.modified.setAlphaF(LineNumberGutterView::MarkOpacity);
    return colours;
}

struct DiffOutcome {
    TextFingerprint text;
    // Absent when the text turned out to be the one the previous diff was made from.
    std::optional<LineDiff::Result> diff;
};

// The text is released on the worker as soon as it is compared, so that the editor's copy is
// again the only one when the next key is pressed.
QCoro::Task<DiffOutcome> diffLater(std::optional<QString> base, QString current,
                                   std::optional<TextFingerprint> unchangedIf)
{
    return OffThread::run([base = std::move(base), current = std::move(current),
                           unchangedIf]() mutable {
        const QString text = std::move(current);
        DiffOutcome outcome{TextFingerprint::of(text), std::nullopt};
        if (outcome.text != unchangedIf)
            outcome.diff =
                LineDiff::compute(base ? std::optional<QStringView>(*base) : std::nullopt, text);
        return outcome;
    });
}

} // namespace

LineNumberGutterView::LineNumberGutterView(CodeTextView *textView)
    : QWidget(textView)
    , m_textView(textView)
{
    setObjectName(QStringLiteral("line-number-gutter"));
    setAccessibleName(tr("Line Numbers"));
    // It fills what it paints, so the text view's frame below it is never painted first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    QFont numbers = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    numbers.setPointSizeF(QFont().pointSizeF() * 11.0 / 13.0);
    setFont(numbers);

    m_diffTimer.setSingleShot(true);
    connect(&m_diffTimer, &QTimer::timeout, this, &LineNumberGutterView::computeDiff);
    connect(textView->document(), &QTextDocument::contentsChanged, this,
            [this] { scheduleDiff(EditDelay); });
    connect(textView, &QPlainTextEdit::blockCountChanged, this,
            &LineNumberGutterView::invalidateLineNumbers);
    connect(textView, &QPlainTextEdit::updateRequest, this,
            &LineNumberGutterView::followTextUpdate);
    connect(textView, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        // Only a move to another line changes which number is the current one.
        if (std::exchange(m_currentLine, currentLineNumber()) != m_currentLine)
            update();
    });
    textView->installEventFilter(this);

    invalidateLineNumbers();
}

void LineNumberGutterView::setBaseline(const std::optional<QString> &baseline)
{
    if (m_baselineKnown && m_baseline == baseline)
        return;
    m_baselineKnown = true;
    m_baseline = baseline;
    scheduleDiff(0);
}

void LineNumberGutterView::scheduleDiff(int delay)
{
    m_diffTimer.start(delay);
}

// One diff runs at a time; edits meanwhile ask for another run with the text as it is then.
void LineNumberGutterView::computeDiff()
{
    if (!m_textView || !m_baselineKnown)
        return;
    if (m_computing) {
        m_computeAgain = true;
        return;
    }
    const quint64 revision = m_textView->sourceRevision();
    const bool sameBase = m_diffRevision && m_baseline == m_diffBase;
    if (sameBase && revision == m_diffRevision)
        return;
    m_computing = true;
    std::optional<QString> base = m_baseline;
    // Edits that ended where they began leave the diff as it is.
    const std::optional<TextFingerprint> unchangedIf =
        sameBase ? std::optional(m_diffText) : std::nullopt;
    QCoro::connect(diffLater(base, m_textView->sourceText(), unchangedIf), this,
                   [this, base, revision](DiffOutcome outcome) {
                       m_computing = false;
                       m_diffBase = base;
                       m_diffRevision = revision;
                       m_diffText = outcome.text;
                       if (outcome.diff) {
                           m_diff = std::move(*outcome.diff);
                           update();
                           emit diffChanged();
                       }
                       if (std::exchange(m_computeAgain, false))
                           computeDiff();
                   });
}

void LineNumberGutterView::invalidateLineNumbers()
{
    if (!m_textView)
        return;
    const int needed = GutterMetrics::width(m_textView->blockCount());
    if (needed != m_textView->gutterWidth())
        m_textView->setGutterWidth(needed);
    placeOverTextView();
    update();
}

void LineNumberGutterView::placeOverTextView()
{
    const QRect area = m_textView->contentsRect();
    setGeometry(area.left(), area.top(), m_textView->gutterWidth(), area.height());
}

bool LineNumberGutterView::eventFilter(QObject *watched, QEvent *event)
{
    // The type first: the view sends events while it is being destroyed, when comparing with the
    // pointer would cast it to a type it no longer has.
    if (event->type() == QEvent::Resize && watched == m_textView)
        placeOverTextView();
    return QWidget::eventFilter(watched, event);
}

qsizetype LineNumberGutterView::currentLineNumber() const
{
    const int start = m_textView->textCursor().selectionStart();
    return m_textView->document()->findBlock(start).blockNumber() + 1;
}

QList<GutterFragment> LineNumberGutterView::visibleFragments(std::optional<QRect> within) const
{
    QList<GutterFragment> fragments;
    if (!m_textView)
        return fragments;
    const qsizetype current = currentLineNumber();
    const QTextDocument *document = m_textView->document();
    const bool empty = document->isEmpty();
    const qsizetype lineCount = document->blockCount();
    const QRect area = within.value_or(QRect(0, 0, width(), m_textView->viewport()->height()));
    // Blocks lie one below the other: the first one's place and then only heights, so a row at
    // the bottom of the view costs no more than one at the top.
    QTextBlock block = m_textView->firstVisibleTextBlock();
    double blockTop = block.isValid() ? m_textView->blockGeometry(block).top() : 0;
    for (; block.isValid(); block = block.next()) {
        const QRectF blockRect(0, blockTop, width(), m_textView->blockHeight(block));
        blockTop = blockRect.bottom();
        if (blockRect.top() > area.bottom())
            break;
        if (!block.isVisible() || blockRect.bottom() < area.top())
            continue;
        const qsizetype number = block.blockNumber() + 1;
        const QTextLayout *layout = block.layout();
        const double top = blockRect.top() + layout->position().y();
        const auto mark = empty ? std::optional<LineDiff::Mark>()
                          : m_diff.marks.contains(number)
                              ? std::optional(m_diff.marks.value(number))
                              : std::nullopt;
        const int lines = std::max(layout->lineCount(), 1);
        for (int i = 0; i < lines; ++i) {
            GutterFragment fragment;
            const QRectF lineRect = layout->lineCount() > 0
                                        ? layout->lineAt(i).rect()
                                        : QRectF(0, 0, 0, m_textView->fontMetrics().height());
            fragment.rect = QRectF(0, top + lineRect.top(), width(), lineRect.height());
            fragment.mark = mark;
            if (i == 0) {
                fragment.lineNumber = number;
                fragment.isCurrentLine = number == current;
                fragment.deletionAbove = !empty && m_diff.deletions.contains(number - 1);
            }
            // Below the last line means below its last fragment when it wraps.
            if (i == lines - 1)
                fragment.deletionBelow =
                    !empty && number == lineCount && m_diff.deletions.contains(number);
            fragments.append(fragment);
        }
    }
    return fragments;
}

// Typing repaints only the typed line's rows of the text; the gutter repaints the same rows.
void LineNumberGutterView::followTextUpdate(const QRect &rect, int dy)
{
    if (dy != 0 || rect.height() >= height())
        update();
    else
        update(0, rect.y(), width(), rect.height());
}

void LineNumberGutterView::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Base));
    painter.setRenderHint(QPainter::Antialiasing);
    for (const GutterFragment &fragment : visibleFragments(event->rect()))
        paintFragment(painter, fragment);
}

void LineNumberGutterView::paintFragment(QPainter &painter, const GutterFragment &fragment) const
{
    const MarkColours colours = markColours(palette());
    const double w = width();
    const QRectF &r = fragment.rect;
    if (fragment.mark) {
        QPainterPath bar;
        bar.addRoundedRect(QRectF(w - 4, r.top() + 0.5, 3, r.height() - 1), 1.5, 1.5);
        painter.fillPath(bar,
                         fragment.mark == LineDiff::Mark::Added ? colours.added : colours.modified);
    }
    auto triangle = [&](double y) {
        QPainterPath path;
        path.moveTo(w - 9, y - 4);
        path.lineTo(w - 9, y + 4);
        path.lineTo(w - 2, y);
        path.closeSubpath();
        painter.fillPath(path, colours.deleted);
    };
    if (fragment.deletionAbove)
        triangle(r.top());
    if (fragment.deletionBelow)
        triangle(r.bottom());
    if (!fragment.lineNumber)
        return;
    QColor ink = palette().color(QPalette::Text);
    if (!fragment.isCurrentLine)
        ink.setAlphaF(0.4);
    painter.setPen(ink);
    const QRectF numberRect(0, r.top(), w - NumberInset, r.height());
    painter.drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter,
                     QString::number(*fragment.lineNumber));
}
