#pragma once

#include <QString>
#include <QWidget>

#include "core/editor/LineMergeResult.h"
#include "core/editor/LineMergeSide.h"

class QPlainTextEdit;
class QPushButton;

// A three-way merge that ended in conflicts, shown for the user to settle: a banner with what
// happened and a button for each side ("Keep <ours>", "Take <theirs>") and one to edit both
// ("Edit Both"), over both versions side by side, read-only, each with its conflicting lines
// marked. It knows nothing of where the
// versions came from: the caller names the sides and says what happened.
class MergeConflictView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MergeConflictView)

public:
    MergeConflictView(const LineMergeResult &result, const QString &message,
                      const QString &oursLabel, const QString &theirsLabel,
                      QWidget *parent = nullptr);

    QPushButton *keepOursButton() const { return m_keepOurs; }
    QPushButton *takeTheirsButton() const { return m_takeTheirs; }
    QPushButton *editBothButton() const { return m_editBoth; }
    QPlainTextEdit *oursText() const { return m_ours; }
    QPlainTextEdit *theirsText() const { return m_theirs; }

signals:
    void sideChosen(LineMergeSide side);
    // The user will settle the conflict by hand, from both versions in the file.
    void editBothChosen();

protected:
    void changeEvent(QEvent *event) override;

private:
    QWidget *makeBanner(const QString &message);
    QWidget *makeSide(const QString &label, QPlainTextEdit *text);
    // Marks each side's conflicting lines in a tint the palette in force reads well on.
    void markConflicts();

    LineMergeResult m_result;
    QPushButton *m_keepOurs;
    QPushButton *m_takeTheirs;
    QPushButton *m_editBoth;
    QPlainTextEdit *m_ours;
    QPlainTextEdit *m_theirs;
};
