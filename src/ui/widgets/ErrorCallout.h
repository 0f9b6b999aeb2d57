#pragma once

#include <QTimer>
#include <QWidget>

class PlainLabel;
class QScrollArea;
class QToolButton;
class SymbolGlyph;

// A compact error: a red warning glyph, the message in red (selectable, scrolling once it is
// taller than the callout's maximum height) and a button that copies the whole message, which
// shows a green checkmark for a moment after.
class ErrorCallout final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorCallout)

public:
    static constexpr int CopiedMilliseconds = 1500;

    ErrorCallout(int maximumHeight, QWidget *parent = nullptr);

    QString message() const;
    void setMessage(const QString &message);
    bool isShowingCopied() const { return m_copied; }
    QToolButton *copyButton() const { return m_copy; }
    QScrollArea *scrollArea() const { return m_scroll; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void fitHeight();
    void copy();
    void showCopied(bool copied);
    QColor red() const;

    int m_maximumHeight;
    bool m_copied = false;
    QTimer m_copiedTimer;
    SymbolGlyph *m_glyph;
    QScrollArea *m_scroll;
    PlainLabel *m_text;
    QToolButton *m_copy;
};
