#pragma once

#include <QWidget>

class PlainLabel;

// What a project window shows when its project cannot be read: a warning triangle, "Can’t open
// org/slug" and the reason, which can be selected and copied.
class ProjectLoadErrorView final : public QWidget {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectLoadErrorView)

public:
    explicit ProjectLoadErrorView(QWidget *parent = nullptr);

    void setError(const QString &title, const QString &description);
    QString title() const;
    QString description() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void drawSymbol();

    PlainLabel *m_symbol;
    PlainLabel *m_title;
    PlainLabel *m_description;
};
