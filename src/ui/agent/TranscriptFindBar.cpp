#include "ui/agent/TranscriptFindBar.h"
#include "ui/widgets/ClearButton.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

TranscriptFindBar::TranscriptFindBar(QWidget *parent)
    : QWidget(parent)
    , m_field(new QLineEdit(this))
{
    setObjectName(u"transcript-find"_s);
    setAutoFillBackground(true);
    m_field->setObjectName(u"transcript-find-field"_s);
    m_field->setAccessibleName(tr("Find in Transcript"));
    m_field->setPlaceholderText(tr("Find"));
    ClearButton::enable(m_field);
    m_field->installEventFilter(this);

    auto *previous = new QToolButton(this);
    previous->setObjectName(u"transcript-find-previous"_s);
    previous->setArrowType(Qt::UpArrow);
    previous->setAccessibleName(tr("Previous Match"));
    previous->setToolTip(tr("Previous Match"));
    auto *next = new QToolButton(this);
    next->setObjectName(u"transcript-find-next"_s);
    next->setArrowType(Qt::DownArrow);
    next->setAccessibleName(tr("Next Match"));
    next->setToolTip(tr("Next Match"));
    auto *done = new QToolButton(this);
    done->setObjectName(u"transcript-find-done"_s);
    done->setText(tr("Done"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_field, 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(done);

    connect(m_field, &QLineEdit::textEdited, this, &TranscriptFindBar::searchEdited);
    connect(previous, &QToolButton::clicked, this, &TranscriptFindBar::previousRequested);
    connect(next, &QToolButton::clicked, this, &TranscriptFindBar::nextRequested);
    connect(done, &QToolButton::clicked, this, [this] {
        hide();
        emit closed();
    });
}

QString TranscriptFindBar::text() const
{
    return m_field->text();
}

void TranscriptFindBar::setText(const QString &text)
{
    m_field->setText(text);
}

void TranscriptFindBar::open()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

bool TranscriptFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        hide();
        emit closed();
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (key->modifiers() & Qt::ShiftModifier)
            emit previousRequested();
        else
            emit nextRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
