#pragma once

#include <QWidget>

class QToolButton;

// The small "Preview" / "Markdown" control over a Markdown file: whether the pane shows the
// rendered preview or the source.
class ViewModeSwitcher final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ViewModeSwitcher)

public:
    explicit ViewModeSwitcher(bool preview, QWidget *parent = nullptr);

    bool isPreview() const;
    QToolButton *previewButton() const { return m_preview; }
    QToolButton *markdownButton() const { return m_markdown; }

signals:
    // The user picked the other mode.
    void previewToggled(bool preview);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QToolButton *m_preview;
    QToolButton *m_markdown;
};
