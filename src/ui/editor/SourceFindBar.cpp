/*
 * Builds the find bar's two rows and turns the user's input into signals for the source editor.
 * The find row holds the field, the match count, the regular-expression and case toggles, previous
 * and next, and Done. The replace row holds the replace field and two buttons, and stays hidden
 * until open(true). A change to the query or to either toggle emits searchChanged. eventFilter
 * handles keys in both fields: find keys become findActionRequested, Escape and Return in the
 * replace field dismiss the bar or request a replace, and other keys go to FindBar.
 */
#include "ui/editor/SourceFindBar.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "ui/editor/FindKeys.h"
#include "ui/widgets/PlainLabel.h"

using namespace Qt::StringLiterals;

SourceFindBar::SourceFindBar(QWidget *parent)
    : FindBar(u"editor-find"_s, tr("Find"), parent)
    , m_replaceField(new QLineEdit(this))
    , m_regex(toggle(u"editor-find-regex"_s, u".*"_s, tr("Regular Expression")))
    , m_case(toggle(u"editor-find-case"_s, u"Aa"_s, tr("Match Case")))
    , m_count(new PlainLabel(this))
    , m_replaceRow(new QWidget(this))
{
    setBackgroundRole(QPalette::Window);

    m_replaceField->setObjectName(u"editor-replace-field"_s);
    m_replaceField->setAccessibleName(tr("Replace"));
    m_replaceField->setPlaceholderText(tr("Replace"));
    // eventFilter handles this field's keys together with the find field's keys.
    m_replaceField->installEventFilter(this);
    m_count->setObjectName(u"editor-find-count"_s);
    // The placeholder role draws the count in a dimmer colour than the query.
    m_count->setForegroundRole(QPalette::PlaceholderText);

    QToolButton *previous = makePreviousButton();
    QToolButton *next = makeNextButton();
    auto *done = new QPushButton(tr("Done"), this);
    done->setObjectName(u"editor-find-done"_s);
    // The replace buttons are children of the replace row, so hiding the row hides them as well.
    auto *replace = new QPushButton(tr("Replace"), m_replaceRow);
    replace->setObjectName(u"editor-replace"_s);
    auto *replaceAll = new QPushButton(tr("All"), m_replaceRow);
    replaceAll->setObjectName(u"editor-replace-all"_s);
    replaceAll->setAccessibleName(tr("Replace All"));

    auto *findRow = new QHBoxLayout;
    findRow->addWidget(findField(), 1);
    findRow->addWidget(m_count);
    findRow->addWidget(m_regex);
    findRow->addWidget(m_case);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(done);
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    replaceRow->addWidget(m_replaceField, 1);
    replaceRow->addWidget(replace);
    replaceRow->addWidget(replaceAll);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(4);
    layout->addLayout(findRow);
    layout->addWidget(m_replaceRow);
    m_replaceRow->hide();

    connect(findField(), &QLineEdit::textChanged, this, &SourceFindBar::searchChanged);
    // Toggling an option searches again, as editing the query does.
    connect(m_regex, &QToolButton::toggled, this, &SourceFindBar::searchChanged);
    connect(m_case, &QToolButton::toggled, this, &SourceFindBar::searchChanged);
    connect(replace, &QPushButton::clicked, this, &SourceFindBar::replaceRequested);
    connect(replaceAll, &QPushButton::clicked, this, &SourceFindBar::replaceAllRequested);
    // Done closes the bar the same way Escape does.
    connect(done, &QPushButton::clicked, this, &SourceFindBar::dismiss);
}

// Makes a checkable tool button that shows short text and uses the longer label as its accessible
// name and tooltip.
QToolButton *SourceFindBar::toggle(const QString &name, const QString &text, const QString &label)
{
    auto *button = new QToolButton(this);
    button->setObjectName(name);
    button->setText(text);
    button->setCheckable(true);
    button->setAccessibleName(label);
    button->setToolTip(label);
    return button;
}

QString SourceFindBar::replacement() const
{
    return m_replaceField->text();
}

void SourceFindBar::setReplacement(const QString &replacement)
{
    m_replaceField->setText(replacement);
}

TextSearch::Options SourceFindBar::options() const
{
    return {.regularExpression = m_regex->isChecked(), .caseSensitive = m_case->isChecked()};
}

void SourceFindBar::setOptions(TextSearch::Options options)
{
    m_regex->setChecked(options.regularExpression);
    m_case->setChecked(options.caseSensitive);
}

bool SourceFindBar::isReplaceShown() const
{
    // isHidden reflects only the row's own flag, so this stays true while the bar itself is
    // hidden; isVisible would also require the bar to be visible.
    return !m_replaceRow->isHidden();
}

void SourceFindBar::open(bool withReplace)
{
    // Set on every open, so opening plain Find after Find and Replace hides the replace row again.
    m_replaceRow->setVisible(withReplace);
    showAndFocus();
}

void SourceFindBar::showCount(qsizetype count, qsizetype current)
{
    // The checks run in order: an empty query clears the label, and a pattern that does not
    // compile shows as invalid before any count. For example, a count of 3 with current 1 reads "2
    // of 3".
    if (query().isEmpty())
        m_count->clear();
    else if (!TextSearch::expression(query(), options()))
        m_count->setText(tr("Invalid Pattern"));
    else if (count == 0)
        m_count->setText(tr("No matches"));
    else if (current >= 0)
        m_count->setText(tr("%1 of %2").arg(current + 1).arg(count));
    else
        m_count->setText(count == 1 ? tr("1 match") : tr("%1 matches").arg(count));
}

bool SourceFindBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != findField() && watched != m_replaceField)
        return FindBar::eventFilter(watched, event);
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return FindBar::eventFilter(watched, event);
    const auto *key = static_cast<QKeyEvent *>(event);
    const std::optional<int> action = FindKeys::action(*key);
    // Accepting a ShortcutOverride makes Qt deliver the key to the field as a KeyPress instead of
    // firing the shortcut; that KeyPress is handled below.
    if (event->type() == QEvent::ShortcutOverride) {
        // Taken here, before the Edit menu's shortcuts, which cannot reach a plain field.
        if (action || key->key() == Qt::Key_Escape)
            event->accept();
        return FindBar::eventFilter(watched, event);
    }
    // A find key in either field gives the same action it gives in the text view.
    if (action) {
        emit findActionRequested(*action);
        return true;
    }
    if (watched == m_replaceField && key->key() == Qt::Key_Escape) {
        dismiss();
        return true;
    }
    // Both the main Return key and the keypad Enter key replace.
    if (watched == m_replaceField &&
        (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        emit replaceRequested();
        return true;
    }
    // The find field: Escape closes, Return and Shift+Return step through the matches.
    return FindBar::eventFilter(watched, event);
}
