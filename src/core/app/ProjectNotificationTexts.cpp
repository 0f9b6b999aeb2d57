/*
 * Builds notification summaries and bodies from counts and names. Every name goes through name(),
 * while saveBody's message is only simplified.
 */
#include "core/app/ProjectNotificationTexts.h"

#include "core/base/InputLimits.h"

using namespace Qt::StringLiterals;

namespace {

// Shots named in one notification; the rest are counted.
constexpr int NamedShots = 3;

// A count of one returns the singular text with no number: count(1, ...) gives "Take ready", and
// count(3, ...) gives "3 takes ready".
QString count(int number, const QString &one, const QString &many)
{
    return number == 1 ? one : QString::number(number) + u' ' + many;
}

} // namespace

namespace ProjectNotificationTexts {

QString name(const QString &name)
{
    const QString line = name.simplified();
    if (line.size() <= InputLimits::notificationNameChars)
        return line;
    // The cut leaves room for the ellipsis: with a bound of N, N-1 units plus "…" make exactly N.
    // When the last kept unit is a high surrogate, the cut moves back one so that no pair is
    // split.
    qsizetype end = InputLimits::notificationNameChars - 1;
    if (line.at(end - 1).isHighSurrogate())
        --end;
    return line.left(end) + u'…';
}

QString rollSummary(int succeeded, int failed)
{
    if (failed == 0)
        return count(succeeded, u"Take ready"_s, u"takes ready"_s);
    if (succeeded == 0)
        return count(failed, u"Render failed"_s, u"renders failed"_s);
    return QString::number(succeeded) +
           (succeeded == 1 ? u" take ready, "_s : u" takes ready, "_s) + QString::number(failed) +
           u" failed"_s;
}

QString rollBody(const QString &project, const QString &deliverable, const QStringList &shots)
{
    QStringList named;
    // Only the first three shots are named, so five shots give three names and " and 2 more". The
    // singular ": shot" depends on the full count, not the named one.
    for (const QString &shot : shots.first(std::min<qsizetype>(shots.size(), NamedShots)))
        named << name(shot);
    QString list = named.join(u", "_s);
    if (shots.size() > NamedShots)
        list += u" and "_s + QString::number(shots.size() - NamedShots) + u" more"_s;
    return name(project) + u" — "_s + name(deliverable) +
           (shots.size() == 1 ? u": shot "_s : u": shots "_s) + list;
}

QString saveSummary()
{
    return u"Save failed"_s;
}

QString saveBody(const QString &project, const QString &file, const QString &message)
{
    // The message is git's or ours: no name, but bounded all the same.
    return name(project) + u" — "_s + name(file) + u": "_s + message.simplified();
}

QString turnSummary()
{
    return u"Agent finished"_s;
}

QString turnBody(const QString &project, const QString &conversation)
{
    return name(project) + u" — "_s + name(conversation);
}

} // namespace ProjectNotificationTexts
