/*
 * Holds a find field and makes arrow buttons for subclasses, turning keys and clicks into signals
 * instead of searching. The constructor names the field and makes the bar its event filter, where
 * Escape becomes dismiss() and Return or Enter becomes nextRequested, or previousRequested with
 * Shift. makePreviousButton and makeNextButton share makeMatchButton and wire each click to the
 * same signals, so keys and buttons reach listeners alike.
 */
#include "ui/widgets/FindBar.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include "ui/widgets/ClearButton.h"

using namespace Qt::StringLiterals;

FindBar::FindBar(const QString &name, const QString &fieldLabel, QWidget *parent)
    : QWidget(parent)
    , m_name(name)
    , m_field(new QLineEdit(this))
{
    setObjectName(name);
    setAutoFillBackground(true);
    m_field->setObjectName(name + u"-field"_s);
    m_field->setAccessibleName(fieldLabel);
    m_field->setPlaceholderText(tr("Find"));
    ClearButton::enable(m_field);
    // Without the filter, eventFilter would never see the field's keys.
    m_field->installEventFilter(this);
}

QString FindBar::query() const
{
    return m_field->text();
}

void FindBar::setQuery(const QString &query)
{
    m_field->setText(query);
}

QToolButton *FindBar::makePreviousButton()
{
    QToolButton *button = makeMatchButton(u"-previous"_s, Qt::UpArrow, tr("Previous Match"));
    connect(button, &QToolButton::clicked, this, &FindBar::previousRequested);
    return button;
}

QToolButton *FindBar::makeNextButton()
{
    QToolButton *button = makeMatchButton(u"-next"_s, Qt::DownArrow, tr("Next Match"));
    connect(button, &QToolButton::clicked, this, &FindBar::nextRequested);
    return button;
}

QToolButton *FindBar::makeMatchButton(const QString &suffix, Qt::ArrowType arrow,
                                      const QString &label)
{
    auto *button = new QToolButton(this);
    button->setObjectName(m_name + suffix);
    button->setArrowType(arrow);
    button->setAccessibleName(label);
    button->setToolTip(label);
    return button;
}

void FindBar::showAndFocus()
{
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    // Selecting the old query lets typing replace it at once.
    m_field->selectAll();
}

void FindBar::dismiss()
{
    hide();
    emit closed();
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_field || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Escape) {
        dismiss();
        // Returning true consumes the key, so the line edit does not handle it as well.
        return true;
    }
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (key->modifiers() & Qt::ShiftModifier)
            emit previousRequested();
        else
            emit nextRequested();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
