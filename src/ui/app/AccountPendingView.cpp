/*
 * A blank widget that emits onScreen once: after its first paint has been flushed, or, if no paint
 * ever arrives, when a single-shot timer started on first show runs out after LongestWait.
 */
#include "ui/app/AccountPendingView.h"

#include <utility>

#include <QShowEvent>

AccountPendingView::AccountPendingView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("account-pending"));
    m_longestWait.setSingleShot(true);
    m_longestWait.setInterval(LongestWait);
    connect(&m_longestWait, &QTimer::timeout, this, &AccountPendingView::announce);
}

void AccountPendingView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_announced && !m_longestWait.isActive())
        m_longestWait.start();
}

void AccountPendingView::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    // Queued: the frame this paint belongs to is flushed to the screen before the slot runs.
    if (!m_announced)
        QMetaObject::invokeMethod(this, &AccountPendingView::announce, Qt::QueuedConnection);
}

void AccountPendingView::announce()
{
    // std::exchange sets the flag and returns its old value, so a later timeout or queued call
    // returns here without emitting again.
    if (std::exchange(m_announced, true))
        return;
    m_longestWait.stop();
    emit onScreen();
}
