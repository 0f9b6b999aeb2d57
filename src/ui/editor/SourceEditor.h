#pragma once

#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/editor/SyntaxLanguage.h"
#include "core/editor/TextSearch.h"

class CodeTextView;
class LineNumberGutterView;
class ProjectSession;
class SourceFindBar;

// The editor of one text file: a CodeTextView with its line-number gutter and a find bar above
// it. It edits one string: `textEdited` reports every change the user makes, `setText` takes
// a change from outside (an agent edit) and keeps the caret where it was, or at the end of a
// shorter text. `bind` ties both directions to one file of a project session, together with
// the file's baseline, language and editability; the session then reads the file's text from
// the view's own store, so typing hands it no copy.
class SourceEditor final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SourceEditor)
    Q_MOC_INCLUDE("core/session/ProjectSession.h")

public:
    explicit SourceEditor(QWidget *parent = nullptr);

    CodeTextView *textView() const { return m_textView; }
    LineNumberGutterView *gutter() const { return m_gutter; }
    SourceFindBar *findBar() const { return m_findBar; }

    // The file's text, with its own line breaks.
    const QString &text() const;
    void setText(const QString &text);
    bool isEditable() const;
    void setEditable(bool editable);
    const std::optional<QString> &baseline() const;
    void setBaseline(const std::optional<QString> &baseline);
    std::optional<SyntaxLanguage> language() const;
    void setLanguage(std::optional<SyntaxLanguage> language);

    // Shows `path` of `session` and writes edits back through `updateContentsFrom`; the baseline
    // is read off the UI thread and read again after every baseline reset.
    void bind(ProjectSession *session, const QString &path);

    // The Edit menu's find commands (FindCommands::Action).
    void performFindAction(int action);

signals:
    // `text()` changed by an edit in the view; read it when needed, not on every key.
    void textEdited();

private:
    void noteEdit();
    void refreshFromSession(const QString &changed);
    void refreshText();
    void refreshBaseline();
    void findMatch(bool backwards, bool fromSelectionStart = false);
    void replaceCurrent();
    void replaceAll();
    void replaceRange(int start, int end, const QString &text);
    void updateCount();
    // The text as the view holds it, whose positions are the view's: one "\n" per line break.
    QString searchText() const;

    CodeTextView *m_textView;
    LineNumberGutterView *m_gutter;
    SourceFindBar *m_findBar;
    QPointer<ProjectSession> m_session;
    QString m_path;
    // Set while the session takes an edit of this view, whose text is already the session's.
    bool m_handingOverEdit = false;
};
