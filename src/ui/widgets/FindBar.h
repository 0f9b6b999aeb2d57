#pragma once

#include <QWidget>

class QLineEdit;
class QToolButton;

// A find bar over a text: a find field and the buttons for the previous and next match. It only
// collects the search; the view it belongs to searches. Return in the field finds the next match,
// Shift+Return the previous one, Escape closes the bar. A subclass adds its own controls and lays
// them out, and says what the field finds in.
class FindBar : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FindBar)

public:
    QString query() const;
    void setQuery(const QString &query);

signals:
    void nextRequested();
    void previousRequested();
    void closed();

protected:
    // The bar is named `name` and its parts `<name>-field`, `<name>-previous`, `<name>-next`;
    // `fieldLabel` is what a screen reader calls the find field.
    FindBar(const QString &name, const QString &fieldLabel, QWidget *parent);

    QLineEdit *findField() const { return m_field; }
    // The arrow button that asks for the previous match, or for the next one.
    QToolButton *makePreviousButton();
    QToolButton *makeNextButton();
    // Shows the bar and puts the focus in the find field, its text selected.
    void showAndFocus();
    // Hides the bar and reports it closed.
    void dismiss();

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *makeMatchButton(const QString &suffix, Qt::ArrowType arrow, const QString &label);

    QString m_name;
    QLineEdit *m_field;
};
