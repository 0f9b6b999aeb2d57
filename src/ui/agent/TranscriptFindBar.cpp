/*
 * Lays out the find field, the previous and next buttons from FindBar and a Done button in one
 * row, turning each edit of the field into searchEdited and Done into a dismiss.
 */
#include "ui/agent/TranscriptFindBar.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

using namespace Qt::StringLiterals;

TranscriptFindBar::TranscriptFindBar(QWidget *parent)
    : FindBar(u"transcript-find"_s, tr("Find in Transcript"), parent)
{
    QToolButton *previous = makePreviousButton();
    QToolButton *next = makeNextButton();
    auto *done = new QToolButton(this);
    done->setObjectName(u"transcript-find-done"_s);
    done->setText(tr("Done"));

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    // Only the field stretches.
    layout->addWidget(findField(), 1);
    layout->addWidget(previous);
    layout->addWidget(next);
    layout->addWidget(done);

    connect(findField(), &QLineEdit::textEdited, this, &TranscriptFindBar::searchEdited);
    connect(done, &QToolButton::clicked, this, &TranscriptFindBar::dismiss);
}

void TranscriptFindBar::open()
{
    showAndFocus();
}
