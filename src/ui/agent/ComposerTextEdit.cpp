#include "ui/agent/ComposerTextEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QScrollBar>
#include <QTextBlock>

#include "ui/agent/AttachmentSource.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int DocumentMargin = 2;
// The document margins above and below the text, and the room the layout keeps below the last
// line.
constexpr int VerticalPadding = 2 * DocumentMargin + 2;

} // namespace

ComposerTextEdit::ComposerTextEdit(QWidget *parent)
    : QPlainTextEdit(parent)
{
    setObjectName(u"agent-composer"_s);
    setAccessibleName(tr("Message"));
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    viewport()->setAutoFillBackground(false);
    document()->setDocumentMargin(DocumentMargin);
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        fitHeight();
        if (!m_showing)
            emit edited(toPlainText());
    });
    // Wrapping changes the line count when the width changes.
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &ComposerTextEdit::fitHeight);
    fitHeight();
}

void ComposerTextEdit::showText(const QString &text)
{
    if (text == toPlainText())
        return;
    m_showing = true;
    setPlainText(text);
    moveCursor(QTextCursor::End);
    m_showing = false;
}

int ComposerTextEdit::visibleLines() const
{
    const int lineHeight = fontMetrics().lineSpacing();
    return (height() - VerticalPadding) / lineHeight;
}

void ComposerTextEdit::fitHeight()
{
    // The plain-text layout measures its height in visual lines, wrapped ones included.
    const int needed = int(document()->size().height());
    const int lines = qBound(MinimumLines, needed, MaximumLines);
    setFixedHeight(lines * fontMetrics().lineSpacing() + VerticalPadding);
    // Past six lines the field scrolls; below, a scroll bar would only take room.
    setVerticalScrollBarPolicy(needed > MaximumLines ? Qt::ScrollBarAsNeeded
                                                     : Qt::ScrollBarAlwaysOff);
}

void ComposerTextEdit::keyPressEvent(QKeyEvent *event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!isReturn)
        return QPlainTextEdit::keyPressEvent(event);
    if (event->modifiers() & Qt::ShiftModifier) {
        // A real line feed: the default would insert a Unicode line separator.
        insertPlainText(u"\n"_s);
        return;
    }
    emit submitRequested();
}

bool ComposerTextEdit::canInsertFromMimeData(const QMimeData *source) const
{
    return AttachmentSource::canAccept(*source) || QPlainTextEdit::canInsertFromMimeData(source);
}

void ComposerTextEdit::insertFromMimeData(const QMimeData *source)
{
    if (AttachmentSource::canAccept(*source))
        emit imagesOffered(source);
    else
        QPlainTextEdit::insertFromMimeData(source);
}
