#pragma once

#include <QWidget>

// A drawn film symbol for empty states: one frame of film, or a stack of them. Painted in the
// palette's secondary text colour, so it follows light and dark.
class FilmSymbol final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FilmSymbol)

public:
    enum class Kind { Film, FilmStack };

    explicit FilmSymbol(Kind kind, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Kind m_kind;
};
