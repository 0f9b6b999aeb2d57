#pragma once

#include <QList>
#include <QWidget>

#include "core/agent/SkillCommand.h"

class QVBoxLayout;

// The skills offered while the composer starts with "/": one row per command, "/" and its name
// in a small monospaced font over its description. Choosing a row reports its name.
class SlashSuggestionList final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SlashSuggestionList)

public:
    explicit SlashSuggestionList(QWidget *parent = nullptr);

    // Rebuilds the rows; hidden while there are none.
    void setCommands(const QList<SkillCommand> &commands);
    const QList<SkillCommand> &commands() const { return m_commands; }

protected:
    void changeEvent(QEvent *event) override;

signals:
    void commandChosen(const QString &name);

private:
    void rebuild();
    QWidget *makeRow(const SkillCommand &command);

    QList<SkillCommand> m_commands;
    QVBoxLayout *m_rows;
};
