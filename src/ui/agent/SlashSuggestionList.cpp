/*
 * Shows the skill commands as a column of flat buttons and reports which one is clicked.
 * setCommands stores the list and rebuilds only when it differs; rebuild deletes every row, makes
 * one per command, and hides the widget whenever the list is empty. A palette change also
 * rebuilds, since each row copies the secondary label colour when it is made.
 */
#include "ui/agent/SlashSuggestionList.h"

#include <QEvent>
#include <QFontDatabase>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/LabelColours.h"
#include "ui/widgets/PlainLabel.h"

using namespace Qt::StringLiterals;

SlashSuggestionList::SlashSuggestionList(QWidget *parent)
    : QWidget(parent)
    , m_rows(new QVBoxLayout(this))
{
    setObjectName(u"agent-slash-suggestions"_s);
    setAccessibleName(tr("Skills"));
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(2);
    // Hidden until a non-empty list arrives.
    hide();
}

void SlashSuggestionList::setCommands(const QList<SkillCommand> &commands)
{
    if (commands == m_commands)
        return;
    m_commands = commands;
    rebuild();
}

// The description's colour is taken from the palette when a row is made.
void SlashSuggestionList::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        rebuild();
}

void SlashSuggestionList::rebuild()
{
    // takeAt(0) returns null once the layout is empty, ending the loop; both the row widget and
    // its layout item are deleted.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const SkillCommand &command : std::as_const(m_commands))
        m_rows->addWidget(makeRow(command));
    setVisible(!m_commands.isEmpty());
}

QWidget *SlashSuggestionList::makeRow(const SkillCommand &command)
{
    auto *row = new QPushButton(this);
    row->setObjectName(u"agent-slash-"_s + command.name);
    row->setFlat(true);
    row->setAccessibleName(u"/"_s + command.name);
    row->setAccessibleDescription(command.description);
    row->setCursor(Qt::PointingHandCursor);
    auto *lines = new QVBoxLayout(row);
    lines->setContentsMargins(6, 3, 6, 3);
    lines->setSpacing(0);

    auto *name = new PlainLabel(u"/"_s + command.name, row);
    // The name uses the system's fixed-width font, one point below this widget's font.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPointSizeF(font().pointSizeF() - 1);
    name->setFont(mono);
    lines->addWidget(name);
    if (!command.description.isEmpty()) {
        auto *description = new PlainLabel(command.description, row);
        QFont small = font();
        small.setPointSizeF(font().pointSizeF() - 1.5);
        description->setFont(small);
        QPalette palette = description->palette();
        // The colour is copied from this widget's palette now, which is why a palette change
        // rebuilds the rows.
        palette.setColor(QPalette::WindowText, LabelColours::secondary(this->palette()));
        description->setPalette(palette);
        description->setWordWrap(true);
        lines->addWidget(description);
    }
    // The button has no text of its own, so its minimum height comes from the layout holding its
    // labels.
    row->setMinimumHeight(lines->sizeHint().height());
    const QString chosen = command.name;
    // The name is captured by value, so the lambda does not refer into m_commands.
    connect(row, &QPushButton::clicked, this, [this, chosen] { emit commandChosen(chosen); });
    return row;
}
