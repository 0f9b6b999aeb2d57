#pragma once

#include <QPlainTextEdit>

class QMimeData;

// The message field of the agent composer: plain text that grows from one to six lines, then
// scrolls. Return (or Ctrl+Return) submits and Shift+Return starts a new line. Images pasted or
// dropped into it are offered as attachments instead of being inserted as text.
class ComposerTextEdit final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComposerTextEdit)

public:
    static constexpr int MinimumLines = 1;
    static constexpr int MaximumLines = 6;

    explicit ComposerTextEdit(QWidget *parent = nullptr);

    // Replaces the text without moving the caret when it is the same, else puts the caret at
    // the end; emits no `edited`.
    void showText(const QString &text);
    // The number of lines the field is tall now.
    int visibleLines() const;

signals:
    // The user changed the text.
    void edited(const QString &text);
    void submitRequested();
    // Images were pasted or dropped; the receiver turns them into attachments.
    void imagesOffered(const QMimeData *data);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;

private:
    void fitHeight();

    bool m_showing = false;
};
