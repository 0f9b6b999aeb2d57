#pragma once

#include <QByteArray>
#include <QString>

// The body of a take lookup, `{"shotId":…,"shots":…}` as compact JSON. A long cut asks about
// each of its shots with the same shot list: its text is escaped once, here, rather than once
// for every shot.
class TakeLookupBody {
public:
    // The body for an empty shot list.
    TakeLookupBody();
    explicit TakeLookupBody(const QString &shots);

    const QString &shots() const { return m_shots; }
    QByteArray forShot(const QString &shotId) const;

private:
    QString m_shots;
    QByteArray m_shotsJson;
};
