#pragma once

#include "core/editor/TextSearch.h"
#include "ui/widgets/FindBar.h"

class PlainLabel;
class QLineEdit;
class QToolButton;

// The find bar above the source editor's text: the find field with its match count, toggles for
// regular expressions and case, and a replace row shown on demand. Return in the replace field
// replaces the current match; the find keys work in both fields as they do in the text.
class SourceFindBar final : public FindBar {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceFindBar)

public:
    explicit SourceFindBar(QWidget *parent = nullptr);

    QString replacement() const;
    void setReplacement(const QString &replacement);
    TextSearch::Options options() const;
    void setOptions(TextSearch::Options options);
    bool isReplaceShown() const;

    // Shows the bar, with or without the replace row, and puts the focus in the find field.
    void open(bool withReplace);
    // "3 matches", "2 of 3", "No matches"; nothing for an empty query; "Invalid Pattern" for a
    // regular expression that does not compile.
    void showCount(qsizetype count, qsizetype current = -1);

signals:
    void searchChanged();
    void replaceRequested();
    void replaceAllRequested();
    void findActionRequested(int action);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *toggle(const QString &name, const QString &text, const QString &label);

    QLineEdit *m_replaceField;
    QToolButton *m_regex;
    QToolButton *m_case;
    PlainLabel *m_count;
    QWidget *m_replaceRow;
};
