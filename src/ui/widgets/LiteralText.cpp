#include "ui/widgets/LiteralText.h"

#include <QLabel>
#include <QTextDocument>

QString LiteralText::toolTip(const QString &text)
{
    // QToolTip decides with this same test whether a text is rich.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpacePre) : text;
}

QMessageBox *LiteralText::messageBox(QMessageBox::Icon icon, const QString &title,
                                     const QString &text, const QString &informativeText,
                                     QMessageBox::StandardButtons buttons, QWidget *parent)
{
    auto *box = new QMessageBox(icon, title, QString(), buttons, parent);
    box->setTextFormat(Qt::PlainText);
    box->setText(text);
    if (!informativeText.isEmpty())
        box->setInformativeText(informativeText);
    // The informative label is made by setInformativeText and guesses its format like any label;
    // nothing is laid out before the box is shown, so setting the format now is in time.
    for (QLabel *label : box->findChildren<QLabel *>())
        label->setTextFormat(Qt::PlainText);
    return box;
}
