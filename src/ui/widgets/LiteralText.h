#pragma once

#include <QMessageBox>
#include <QString>

// Tooltips and message boxes that show untrusted text as written. Both guess the format like a
// label does (a text that starts like markup is parsed as HTML), and neither can be told not to.
namespace LiteralText {

// `text` as a tooltip shows it: unchanged when Qt would show it as plain text anyway, otherwise
// escaped into a paragraph that keeps its spaces and line breaks.
QString toolTip(const QString &text);

// A message box whose text and informative text (when not empty) are shown as written.
QMessageBox *messageBox(QMessageBox::Icon icon, const QString &title, const QString &text,
                        const QString &informativeText, QMessageBox::StandardButtons buttons,
                        QWidget *parent);

} // namespace LiteralText
