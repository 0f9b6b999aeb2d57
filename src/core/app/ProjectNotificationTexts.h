#pragma once

#include <QString>
#include <QStringList>

// The texts of a project's desktop notifications: short and plain, naming the project and what
// ended. Names come from the project, the service or the agent, so each is put on one line and
// bounded by InputLimits::notificationNameChars; escaping for the server is the notifier's job.
namespace ProjectNotificationTexts {

// `name` on one line (runs of white space as one space), cut with "…" past the bound.
QString name(const QString &name);

// "Take ready", "3 takes ready", "Render failed", "2 renders failed", "2 takes ready, 1 failed".
QString rollSummary(int succeeded, int failed);
// "<project> — <deliverable>: shot <a>" or "…: shots <a>, <b>, <c> and 2 more".
QString rollBody(const QString &project, const QString &deliverable, const QStringList &shots);

QString saveSummary();
// "<project> — <file>: <message>"; `file` is a file name or "3 files".
QString saveBody(const QString &project, const QString &file, const QString &message);

QString turnSummary();
// "<project> — <conversation>".
QString turnBody(const QString &project, const QString &conversation);

} // namespace ProjectNotificationTexts
