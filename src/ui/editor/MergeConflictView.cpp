/*
 * Builds the conflict view: a translucent banner holding the message and the three choice buttons,
 * over a splitter with each side's resolved text in a read-only monospace editor. conflictLines
 * walks the merge chunks in order, counting the lines each side shows, to find the block ranges
 * that conflicts take up. mark then tints those blocks with full-width extra selections. The tint
 * depends on whether the palette's base is dark, so the marks are redone on each palette change.
 * The buttons only emit signals; acting on the choice is left to whatever is connected to them.
 */
#include "ui/editor/MergeConflictView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/SymbolGlyph.h"

using namespace Qt::StringLiterals;

namespace {

// The banner's fill: the same warm tint the editor's other banners use, so it reads as a notice
// over the file in either palette.
class BannerStrip final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(255, 149, 0, 46));
    }
};

QPlainTextEdit *sideText(const QString &text, QWidget *parent)
{
    auto *edit = new QPlainTextEdit(parent);
    edit->setReadOnly(true);
    // Read-only, but still reachable and navigable with the keyboard.
    edit->setTextInteractionFlags(Qt::TextSelectableByKeyboard | Qt::TextSelectableByMouse);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setFrameShape(QFrame::NoFrame);
    // The Monospace style hint lets Qt fall back to a fixed-pitch font when no family of that name
    // exists.
    QFont mono(u"monospace"_s);
    mono.setStyleHint(QFont::Monospace);
    edit->setFont(mono);
    edit->setPlainText(text);
    edit->document()->setDocumentMargin(8);
    return edit;
}

// The lines each side's conflicts span, as [first, end) block ranges.
QList<std::pair<int, int>> conflictLines(const LineMergeResult &result, LineMergeSide side)
{
    QList<std::pair<int, int>> ranges;
    // The block number where the next chunk begins in this side's text; chunks that are not
    // conflicts use the same text on both sides.
    int line = 0;
    for (const LineMergeChunk &chunk : result.chunks) {
        const QString &text =
            chunk.conflict ? (side == LineMergeSide::Ours ? chunk.ours : chunk.theirs) : chunk.text;
        // Newlines plus one for an unterminated last line: "a\nb" counts 2, "a\nb\n" counts 2 and
        // "" counts 0.
        const int lines = int(text.count(u'\n')) + (text.isEmpty() || text.endsWith(u'\n') ? 0 : 1);
        if (chunk.conflict)
            ranges.append({line, line + std::max(lines, 1)});
        line += lines;
    }
    return ranges;
}

void mark(QPlainTextEdit *edit, const QList<std::pair<int, int>> &ranges, const QColor &tint)
{
    QList<QTextEdit::ExtraSelection> selections;
    for (const auto &[first, end] : ranges) {
        for (int line = first; line < end; ++line) {
            const QTextBlock block = edit->document()->findBlockByNumber(line);
            // Stops at the document's end, which a one-line mark for an empty conflict at the end
            // of the text can reach.
            if (!block.isValid())
                break;
            QTextEdit::ExtraSelection selection;
            // A cursor with no selection, combined with FullWidthSelection, tints the block across
            // the whole width of the view.
            selection.cursor = QTextCursor(block);
            selection.format.setBackground(tint);
            selection.format.setProperty(QTextFormat::FullWidthSelection, true);
            selections.append(selection);
        }
    }
    // Replaces any earlier marks, so marking again after a palette change does not stack the
    // tints.
    edit->setExtraSelections(selections);
}

} // namespace

MergeConflictView::MergeConflictView(const LineMergeResult &result, const QString &message,
                                     const QString &oursLabel, const QString &theirsLabel,
                                     QWidget *parent)
    : QWidget(parent)
    , m_result(result)
    , m_keepOurs(new QPushButton(tr("Keep %1").arg(oursLabel), this))
    , m_takeTheirs(new QPushButton(tr("Take %1").arg(theirsLabel), this))
    , m_editBoth(new QPushButton(tr("Edit Both"), this))
    , m_ours(sideText(result.resolved(LineMergeSide::Ours), this))
    , m_theirs(sideText(result.resolved(LineMergeSide::Theirs), this))
{
    setObjectName(u"merge-conflict"_s);
    setAccessibleName(tr("Conflict"));
    m_keepOurs->setObjectName(u"merge-keep-ours"_s);
    m_takeTheirs->setObjectName(u"merge-take-theirs"_s);
    m_editBoth->setObjectName(u"merge-edit-both"_s);
    m_ours->setObjectName(u"merge-ours"_s);
    m_theirs->setObjectName(u"merge-theirs"_s);
    m_ours->setAccessibleName(oursLabel);
    m_theirs->setAccessibleName(theirsLabel);

    auto *sides = new QSplitter(Qt::Horizontal, this);
    sides->setChildrenCollapsible(false);
    sides->addWidget(makeSide(oursLabel, m_ours));
    sides->addWidget(makeSide(theirsLabel, m_theirs));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeBanner(message));
    column->addWidget(sides, 1);
    // Keyboard focus moves through the three buttons, then to our side's text, then to theirs.
    setTabOrder(m_keepOurs, m_takeTheirs);
    setTabOrder(m_takeTheirs, m_editBoth);
    setTabOrder(m_editBoth, m_ours);
    setTabOrder(m_ours, m_theirs);

    connect(m_keepOurs, &QPushButton::clicked, this,
            [this] { emit sideChosen(LineMergeSide::Ours); });
    connect(m_takeTheirs, &QPushButton::clicked, this,
            [this] { emit sideChosen(LineMergeSide::Theirs); });
    connect(m_editBoth, &QPushButton::clicked, this, &MergeConflictView::editBothChosen);
    markConflicts();
}

QWidget *MergeConflictView::makeBanner(const QString &message)
{
    auto *banner = new BannerStrip(this);
    banner->setObjectName(u"merge-conflict-banner"_s);
    banner->setAccessibleName(message);
    auto *glyph = new SymbolGlyph(Symbol::ExclamationTriangle, 12, 1.4, banner);
    auto *text = new PlainLabel(message, banner);
    text->setWordWrap(true);
    auto *row = new QHBoxLayout(banner);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    // Top alignment keeps the glyph beside the first line when the message wraps.
    row->addWidget(glyph, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    // The layout reparents the buttons into the banner.
    row->addWidget(m_keepOurs);
    row->addWidget(m_takeTheirs);
    row->addWidget(m_editBoth);
    return banner;
}

QWidget *MergeConflictView::makeSide(const QString &label, QPlainTextEdit *text)
{
    auto *side = new QWidget(this);
    auto *title = new PlainLabel(label, side);
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    // Makes the text editor the title's buddy, so a mnemonic in the label moves focus to that
    // editor.
    title->setBuddy(text);
    auto *column = new QVBoxLayout(side);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *heading = new QHBoxLayout;
    heading->setContentsMargins(12, 6, 12, 6);
    heading->addWidget(title);
    column->addLayout(heading);
    column->addWidget(text, 1);
    return side;
}

void MergeConflictView::markConflicts()
{
    // A base colour with a lightness below 128 counts as dark, and a dark palette gets a stronger
    // tint: alpha 70 against 40.
    const bool dark = palette().color(QPalette::Base).lightness() < 128;
    const QColor tint = dark ? QColor(255, 120, 80, 70) : QColor(255, 90, 60, 40);
    mark(m_ours, conflictLines(m_result, LineMergeSide::Ours), tint);
    mark(m_theirs, conflictLines(m_result, LineMergeSide::Theirs), tint);
}

void MergeConflictView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::PaletteChange)
        markConflicts();
    QWidget::changeEvent(event);
}
