/*
 * Walks a QTextDocument depth first from its root frame and writes one indented line per frame,
 * table, cell, block and fragment, with two spaces per nesting level. Frames show padding, border
 * and rounded fill; tables show size and borders; cells show padding, border and fill. Blocks show
 * their non-zero margins and the break's character format, and runs show their text and character
 * format. Colour roles stored in custom properties are printed as names, while plain brushes are
 * printed as hex ARGB. Each call builds a fresh DocumentDumper, so accumulated text never carries
 * over between calls.
 */
#include "support/transcript/DocumentDump.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include "core/transcript/TranscriptColour.h"
#include "core/transcript/TranscriptProperty.h"

using namespace Qt::StringLiterals;

namespace {

// The dumper accumulates into m_text, so each instance is meant for a single document.
class DocumentDumper {
public:
    QString operator()(const QTextDocument &document)
    {
        frame(document.rootFrame(), 0);
        return m_text;
    }

private:
    QString m_text;

    // Depth 2 gives four leading spaces.
    void line(int depth, const QString &text) { m_text += QString(depth * 2, u' ') + text + u'\n'; }

    static QString colourName(const QVariant &role)
    {
        // An int that matches no listed role falls through to "?" followed by the raw value, so an
        // unknown role is visible in the output.
        switch (TranscriptColour(role.toInt())) {
        case TranscriptColour::Label:
            return u"label"_s;
        case TranscriptColour::SecondaryLabel:
            return u"secondaryLabel"_s;
        case TranscriptColour::Link:
            return u"link"_s;
        case TranscriptColour::Separator:
            return u"separator"_s;
        case TranscriptColour::Clear:
            return u"clear"_s;
        case TranscriptColour::UserBubbleFill:
            return u"userBubbleFill"_s;
        case TranscriptColour::CodeBlockFill:
            return u"codeBlockFill"_s;
        case TranscriptColour::InlineCodeFill:
            return u"inlineCodeFill"_s;
        }
        return u"?"_s + role.toString();
    }

    // Six significant digits: 12.5 prints as "12.5" and 1/3 as "0.333333", which keeps
    // floating-point noise out of the comparisons.
    static QString number(qreal value) { return QString::number(value, 'g', 6); }

    static QString characters(const QTextCharFormat &format)
    {
        QString text =
            u"size=%1 weight=%2"_s.arg(number(format.fontPointSize())).arg(format.fontWeight());
        if (format.fontItalic())
            text += u" italic"_s;
        if (format.fontFixedPitch())
            text += u" mono"_s;
        // Role colours and fixed brushes are checked separately, so a format carrying both prints
        // both.
        if (format.hasProperty(TranscriptProperty::Foreground))
            text += u" fg="_s + colourName(format.property(TranscriptProperty::Foreground));
        if (format.hasProperty(QTextFormat::ForegroundBrush))
            text += u" fixedFg="_s + format.foreground().color().name(QColor::HexArgb);
        if (format.hasProperty(TranscriptProperty::Background))
            text += u" bg="_s + colourName(format.property(TranscriptProperty::Background));
        if (format.hasProperty(QTextFormat::BackgroundBrush))
            text += u" fixedBg="_s + format.background().color().name(QColor::HexArgb);
        if (format.isAnchor())
            text += u" href="_s + format.anchorHref();
        // boolProperty() is false when the property is absent, so these flags appear only when
        // they are set.
        if (format.boolProperty(TranscriptProperty::ThoughtHeader))
            text += u" thoughtHeader"_s;
        if (format.boolProperty(TranscriptProperty::ThoughtCaret))
            text += u" thoughtCaret"_s;
        if (format.boolProperty(TranscriptProperty::OwnLink))
            text += u" ownLink"_s;
        return text;
    }

    void block(const QTextBlock &textBlock, int depth)
    {
        const QTextBlockFormat format = textBlock.blockFormat();
        QString paragraph = u"block"_s;
        // Zero margins are left out, which keeps typical lines short. The "break" part is the
        // block's own character format, which is distinct from that of its runs.
        if (format.topMargin() != 0)
            paragraph += u" before="_s + number(format.topMargin());
        if (format.bottomMargin() != 0)
            paragraph += u" after="_s + number(format.bottomMargin());
        if (format.leftMargin() != 0)
            paragraph += u" left="_s + number(format.leftMargin());
        if (format.textIndent() != 0)
            paragraph += u" firstLine="_s + number(format.textIndent());
        line(depth, paragraph + u" | break "_s + characters(textBlock.charFormat()));
        // Each fragment is a maximal run of text sharing one character format.
        for (auto it = textBlock.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat chars = fragment.charFormat();
            // An image fragment is printed by name and size instead of its placeholder character.
            if (chars.isImageFormat()) {
                const QTextImageFormat image = chars.toImageFormat();
                line(depth + 1, u"image %1 %2x%3"_s.arg(image.name(), number(image.width()),
                                                        number(image.height())));
                continue;
            }
            QString text = fragment.text();
            // Soft line breaks (U+2028) become a literal \n, so each run stays on one line of the
            // dump.
            text.replace(QChar::LineSeparator, u"\\n"_s);
            line(depth + 1, u"run \""_s + text + u"\" "_s + characters(chars));
        }
    }

    void table(QTextTable *textTable, int depth)
    {
        const QTextTableFormat format = textTable->format();
        line(depth, u"table %1x%2 collapse=%3 border=%4 borderColour=%5"_s.arg(textTable->rows())
                        .arg(textTable->columns())
                        .arg(format.borderCollapse())
                        .arg(number(format.border()))
                        .arg(colourName(format.property(TranscriptProperty::CellBorder))));
        // Every grid position is visited through cellAt().
        for (int r = 0; r < textTable->rows(); ++r) {
            for (int c = 0; c < textTable->columns(); ++c) {
                const QTextTableCell cell = textTable->cellAt(r, c);
                const QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
                // Only the top padding and the top border are printed, not the other sides.
                QString text =
                    u"cell %1,%2 padding=%3 border=%4 borderColour=%5"_s.arg(r)
                        .arg(c)
                        .arg(number(cellFormat.topPadding()))
                        .arg(number(cellFormat.topBorder()))
                        .arg(colourName(cellFormat.property(TranscriptProperty::CellBorder)));
                if (cellFormat.hasProperty(TranscriptProperty::CellFill))
                    text +=
                        u" fill="_s + colourName(cellFormat.property(TranscriptProperty::CellFill));
                line(depth + 1, text);
                // The cell's blocks sit one level below their cell line.
                for (auto it = cell.begin(); !it.atEnd(); ++it)
                    block(it.currentBlock(), depth + 2);
            }
        }
    }

    void frame(QTextFrame *textFrame, int depth)
    {
        const QTextFrameFormat format = textFrame->frameFormat();
        QString text = u"frame padding=%1 border=%2"_s.arg(number(format.padding()))
                           .arg(number(format.border()));
        if (format.hasProperty(TranscriptProperty::RoundedFill))
            text += u" roundedFill="_s +
                    colourName(format.property(TranscriptProperty::RoundedFill)) + u" radius="_s +
                    number(format.doubleProperty(TranscriptProperty::CornerRadius));
        line(depth, text);
        // Children come in document order. The table check comes first because a QTextTable is
        // also a QTextFrame.
        for (auto it = textFrame->begin(); !it.atEnd(); ++it) {
            if (auto *inner = qobject_cast<QTextTable *>(it.currentFrame()))
                table(inner, depth + 1);
            else if (it.currentFrame())
                frame(it.currentFrame(), depth + 1);
            else
                block(it.currentBlock(), depth + 1);
        }
    }
};

} // namespace

// A temporary dumper keeps this operator const and free of state.
QString DocumentDump::operator()(const QTextDocument &document) const
{
    return DocumentDumper()(document);
}
