#pragma once

#include <QWidget>

#include "core/editor/FileTypeStyle.h"

class QPainter;

// The small glyph that marks a file's type, tinted by type (white on a strongly highlighted
// background) and faded while the window is inactive.
class FileTypeIcon final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileTypeIcon)

public:
    explicit FileTypeIcon(const FileTypeStyle &style, QWidget *parent = nullptr);

    const FileTypeStyle &style() const { return m_style; }
    void setStyle(const FileTypeStyle &style);
    // Drawn on a selected row's highlight.
    void setProminent(bool prominent);
    QColor colour() const;
    QSize sizeHint() const override;

    // The glyph as the icon draws it, centred in `box`, for views that paint rows themselves.
    static void paint(QPainter &painter, const FileTypeStyle &style, const QRectF &box,
                      const QPalette &palette, bool prominent = false);
    static QColor colour(const FileTypeStyle &style, const QPalette &palette, bool prominent);

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    FileTypeStyle m_style;
    bool m_prominent = false;
};
