#pragma once

#include <optional>

#include "ui/widgets/PlainLabel.h"

// Error text: a red that reads on the light and the dark palette (picked again whenever the
// palette changes), selectable so it can be copied, wrapped, and hidden while empty. Text longer
// than the line limit ends in "…" and is shown whole in the tooltip and the accessible name.
class ErrorLabel final : public PlainLabel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ErrorLabel)

public:
    explicit ErrorLabel(QWidget *parent = nullptr);

    // Shows `message`, or hides the label when it is absent.
    void setMessage(const std::optional<QString> &message);

    // At most `lines` lines of text are shown; 0 for no limit.
    void setMaximumLines(int lines);
    // The whole message, however much of it fits.
    const QString &message() const { return m_message; }

protected:
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void applyColour();
    void applyLineLimit();
    void showFittingText();
    QString fittingText() const;

    QString m_message;
    int m_maximumLines = 0;
};
