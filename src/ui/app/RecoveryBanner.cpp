/*
 * Shows the journal's recovery notice with its buttons. Discard and Keep go straight to the
 * journal's slots, and Show Kept Files reveals the first kept file. Every recoveredChanged reruns
 * showNotice, which takes the text and the visibility of each button and of the banner from the
 * journal. paintEvent only tints the background.
 */
#include "ui/app/RecoveryBanner.h"

#include "ui/widgets/PlainLabel.h"
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "core/platform/FileManager.h"
#include "core/session/RecoveryJournal.h"

using namespace Qt::StringLiterals;

RecoveryBanner::RecoveryBanner(RecoveryJournal &journal, QWidget *parent)
    : QWidget(parent)
    , m_journal(journal)
    , m_message(new PlainLabel(this))
    , m_showKept(new QPushButton(tr("Show Kept Files"), this))
    , m_discard(new QPushButton(tr("Discard"), this))
    , m_dismiss(new QPushButton(tr("Keep"), this))
{
    setObjectName(u"recovery-banner"_s);
    m_message->setObjectName(u"recovery-message"_s);
    // Plain text, so the journal's notice is never read as markup.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_showKept->setObjectName(u"recovery-show-kept"_s);
    m_discard->setObjectName(u"recovery-discard"_s);
    m_dismiss->setObjectName(u"recovery-keep"_s);
    m_dismiss->setToolTip(tr("Keep the recovered changes as unsaved edits"));

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 6, 12, 6);
    row->setSpacing(8);
    // Stretch 1 gives the message all spare width to wrap in, while the buttons keep their size.
    row->addWidget(m_message, 1);
    row->addWidget(m_showKept);
    row->addWidget(m_discard);
    row->addWidget(m_dismiss);

    connect(m_discard, &QPushButton::clicked, &m_journal, &RecoveryJournal::discardRecovered);
    connect(m_dismiss, &QPushButton::clicked, &m_journal, &RecoveryJournal::dismissRecovered);
    connect(m_showKept, &QPushButton::clicked, this, [this] {
        // With no kept files the click does nothing; with several, only the first is revealed.
        if (!m_journal.keptFiles().isEmpty())
            FileManager::current()->reveal(m_journal.keptFiles().constFirst());
    });
    connect(&m_journal, &RecoveryJournal::recoveredChanged, this, &RecoveryBanner::showNotice);
    // Called once here so the banner matches the journal from the start instead of waiting for a
    // signal.
    showNotice();
}

void RecoveryBanner::showNotice()
{
    const QString text = m_journal.noticeText();
    m_message->setText(text);
    setAccessibleName(text);
    // Keep needs a recovered count above zero, so a notice about kept files alone offers only
    // Discard and Show Kept Files.
    m_discard->setVisible(m_journal.hasNotice());
    m_dismiss->setVisible(m_journal.recoveredCount() > 0);
    m_showKept->setVisible(!m_journal.keptFiles().isEmpty());
    setVisible(m_journal.hasNotice());
}

void RecoveryBanner::paintEvent(QPaintEvent *)
{
    // A wash of the palette's highlight: readable under the window text in light and dark.
    QColor wash = palette().color(QPalette::Highlight);
    // An alpha of 40 out of 255 is a faint tint.
    wash.setAlpha(40);
    QPainter painter(this);
    painter.fillRect(rect(), wash);
}
