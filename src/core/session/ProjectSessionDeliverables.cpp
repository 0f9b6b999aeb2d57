/*
 * Forwards for the deliverable lifecycle. Ship, startRevision, pin and unpin go to the object in
 * m_lifecycle, which must exist. The pinned CAS and per-ref lookups call DeliverableLifecycle's
 * static functions with the session itself.
 */
#include "core/session/DeliverableLifecycle.h"
#include "core/session/ProjectSession.h"

// The lifecycle's task is returned as it is, so the caller decides when to await it.
QCoro::Task<void> ProjectSession::ship(QString deliverable, std::optional<QDate> airDate)
{
    return m_lifecycle->ship(std::move(deliverable), airDate);
}

QCoro::Task<void> ProjectSession::startRevision(QString deliverable)
{
    return m_lifecycle->startRevision(std::move(deliverable));
}

void ProjectSession::pin(const QString &inputHash, const QString &cas)
{
    m_lifecycle->pin(inputHash, cas);
}

void ProjectSession::unpin(const QString &inputHash)
{
    m_lifecycle->unpin(inputHash);
}

std::optional<QString> ProjectSession::pinnedCas(const QString &inputHash) const
{
    return DeliverableLifecycle::pinnedCas(*this, inputHash);
}

QHash<QString, QString> ProjectSession::appearanceByRef() const
{
    return DeliverableLifecycle::appearanceByRef(*this);
}

QHash<QString, QString> ProjectSession::voiceByRef() const
{
    return DeliverableLifecycle::voiceByRef(*this);
}

QHash<QString, QString> ProjectSession::locationByRef() const
{
    return DeliverableLifecycle::locationByRef(*this);
}
