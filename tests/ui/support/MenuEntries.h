#pragma once

#include <QStringList>

class QAction;
class QMenu;

// Reading a menu as a user sees it: its entries by their text, and which ones are checked.
namespace MenuEntries {

// The first entry with this text, or null.
QAction *entry(const QMenu &menu, const QString &text);
QStringList checked(const QMenu &menu);

} // namespace MenuEntries
