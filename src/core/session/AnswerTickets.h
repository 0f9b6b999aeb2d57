#pragma once

#include <QHash>
#include <QString>

// Tells a current answer from a stale one. Every request takes a ticket under a key naming what
// it asks about; a newer ticket under the same key, or a change of the state every request was
// made against (`invalidateAll`), makes the earlier ones stale, and their answers are dropped.
// UI thread only.
class AnswerTickets {
public:
    struct Ticket {
        QString key;
        quint64 serial = 0;
    };

    Ticket take(const QString &key);
    bool isCurrent(const Ticket &ticket) const;
    // Stales every ticket handed out so far.
    void invalidateAll();

private:
    QHash<QString, quint64> m_latest;
    quint64 m_serial = 0;
};
