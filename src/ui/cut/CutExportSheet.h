#pragma once

#include <optional>

#include <QDialog>

#include "core/session/CutExportOptions.h"

class CutExporter;
class CutSession;
class ErrorLabel;
class PlainLabel;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

// Exporting the cut for an editor: the format, where the file goes, what to do with shots that
// have no rendered take, and whether the takes' files are copied beside it. While the takes'
// media downloads, a progress bar shows how far it is and Cancel stops it; a failure stays in the
// sheet in red so the user can change a choice and try again.
class CutExportSheet final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(CutExportSheet)
    Q_MOC_INCLUDE("core/session/CutSession.h")

public:
    CutExportSheet(CutSession &cut, const QString &title, QWidget *parent = nullptr);

    CutExportOptions options() const;
    CutExporter &exporter() const { return *m_exporter; }
    void exportCut();
    // Cancels a running export, then closes.
    void reject() override;

private:
    QWidget *makeChoices();
    void chooseFile();
    void matchSuffixToFormat();
    void refreshButtons();
    void showRunning(bool running);
    void showProgress(int done, int total);
    void showOutcome(const std::optional<QString> &error);

    CutExporter *m_exporter;
    bool m_running = false;
    QComboBox *m_format;
    QLineEdit *m_path;
    QPushButton *m_choose;
    QRadioButton *m_gap;
    QRadioButton *m_stop;
    QRadioButton *m_copy;
    QRadioButton *m_reference;
    PlainLabel *m_progressText;
    QProgressBar *m_progress;
    ErrorLabel *m_error;
    QPushButton *m_cancel;
    QPushButton *m_export;
};
