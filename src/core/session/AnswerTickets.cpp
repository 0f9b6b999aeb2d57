#include "core/session/AnswerTickets.h"

AnswerTickets::Ticket AnswerTickets::take(const QString &key)
{
    const Ticket ticket{key, ++m_serial};
    m_latest.insert(key, ticket.serial);
    return ticket;
}

// Serials start at 1, so a key without a ticket (value 0) matches none.
bool AnswerTickets::isCurrent(const Ticket &ticket) const
{
    return m_latest.value(ticket.key) == ticket.serial;
}

void AnswerTickets::invalidateAll()
{
    m_latest.clear();
}
