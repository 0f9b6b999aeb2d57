/*
 * Builds the export dialog, reads its choices into CutExportOptions and runs a CutExporter it
 * owns. The exporter's runningChanged, progressChanged and finished signals drive showRunning,
 * showProgress and showOutcome. showRunning sets m_running, which refreshButtons uses to lock the
 * choices during a run. The path's suffix is matched to the format when the format changes or a
 * file is chosen. Success accepts the dialog; a failure leaves it open with the message shown.
 */
#include "ui/cut/CutExportSheet.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "core/session/CutExporter.h"
#include "core/session/CutSession.h"
#include "ui/cut/CutFonts.h"
#include "ui/widgets/ErrorLabel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ProminentButton.h"

namespace {

// ContentWidth is 480 minus two 20-pixel insets, so 440: the width at which wrapped labels are
// measured.
constexpr int SheetWidth = 480;
constexpr int Inset = 20;
constexpr int ContentWidth = SheetWidth - 2 * Inset;

QString suffix(CutExportOptions::Format format)
{
    // Any format other than Edl gets mlt.
    return format == CutExportOptions::Format::Edl ? u"edl"_qs : u"mlt"_qs;
}

// A pair of exclusive choices under a caption, the first one picked.
QWidget *choicePair(const QString &caption, QRadioButton *first, QRadioButton *second,
                    QWidget *parent)
{
    auto *box = new QWidget(parent);
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto *label = new PlainLabel(caption, box);
    column->addWidget(label);
    // The group is parented to the box, so it is deleted with it. The buttons were made without a
    // parent and are reparented into the box here.
    auto *group = new QButtonGroup(box);
    for (QRadioButton *button : {first, second}) {
        button->setParent(box);
        group->addButton(button);
        column->addWidget(button);
    }
    // So each pair starts on its first option: gap for missing takes, copy for files.
    first->setChecked(true);
    return box;
}

} // namespace

// The four radio buttons are made without parents; choicePair gives them one.
CutExportSheet::CutExportSheet(CutSession &cut, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_exporter(new CutExporter(cut, this))
    , m_format(new QComboBox(this))
    , m_path(new QLineEdit(this))
    , m_choose(new QPushButton(u"Choose…"_qs, this))
    , m_gap(new QRadioButton(u"Leave a gap with a slate of the shot's id"_qs))
    , m_stop(new QRadioButton(u"Stop and list them"_qs))
    , m_copy(new QRadioButton(u"Copy the takes' files beside the export"_qs))
    , m_reference(new QRadioButton(u"Refer to the files in the media cache"_qs))
    , m_progressText(new PlainLabel(this))
    , m_progress(new QProgressBar(this))
    , m_error(new ErrorLabel(this))
    , m_cancel(new QPushButton(u"Cancel"_qs, this))
    , m_export(new ProminentButton(u"Export"_qs, this))
{
    setObjectName(u"cut-export-sheet"_qs);
    setWindowTitle(u"Export "_qs + title);
    // Window-modal, so it blocks only its parent window.
    setWindowModality(Qt::WindowModal);
    setFixedWidth(SheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Inset, Inset, Inset, Inset);
    column->setSpacing(12);
    QFont headline;
    headline.setBold(true);
    auto *heading = new PlainLabel(u"Export "_qs + title, this);
    heading->setFont(headline);
    column->addWidget(heading);
    auto *explanation = new PlainLabel(
        u"Exports what the cut plays: each shot's pinned take, else its latest rendered one, "
        "trimmed or held to the shot's length. Takes not downloaded yet are downloaded first."_qs,
        this);
    explanation->setFont(CutFonts::caption());
    explanation->setForegroundRole(QPalette::PlaceholderText);
    explanation->setWordWrap(true);
    // Reserves the height of the wrapped text at ContentWidth, the width the fixed sheet leaves
    // it.
    explanation->setMinimumHeight(explanation->heightForWidth(ContentWidth));
    column->addWidget(explanation);
    column->addWidget(makeChoices());

    m_progressText->setObjectName(u"cut-export-progress-text"_qs);
    m_progressText->setFont(CutFonts::caption());
    m_progress->setObjectName(u"cut-export-progress"_qs);
    m_progress->setAccessibleName(u"Download progress"_qs);
    m_progress->setTextVisible(false);
    column->addWidget(m_progressText);
    column->addWidget(m_progress);
    m_error->setObjectName(u"cut-export-error"_qs);
    m_error->setMinimumWidth(ContentWidth);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel->setObjectName(u"cut-export-cancel"_qs);
    m_export->setObjectName(u"cut-export-confirm"_qs);
    m_export->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &CutExportSheet::reject);
    connect(m_export, &QPushButton::clicked, this, &CutExportSheet::exportCut);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_export);
    column->addLayout(buttons);

    // In reading order: the choices were parented after the buttons.
    const QList<QWidget *> order{m_format, m_path,      m_choose, m_gap,   m_stop,
                                 m_copy,   m_reference, m_cancel, m_export};
    // Links each widget to the next one: nine widgets, eight setTabOrder calls.
    for (qsizetype i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);

    connect(m_exporter, &CutExporter::runningChanged, this, &CutExportSheet::showRunning);
    connect(m_exporter, &CutExporter::progressChanged, this, &CutExportSheet::showProgress);
    connect(m_exporter, &CutExporter::finished, this, &CutExportSheet::showOutcome);
    // Starts in the idle state, with the progress hidden and the buttons refreshed; with an empty
    // path, Export is disabled.
    showRunning(false);
}

QWidget *CutExportSheet::makeChoices()
{
    auto *choices = new QWidget(this);
    auto *form = new QFormLayout(choices);
    form->setContentsMargins(0, 0, 0, 0);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    m_format->setObjectName(u"cut-export-format"_qs);
    m_format->setAccessibleName(u"Format"_qs);
    m_format->addItem(u"MLT project"_qs, int(CutExportOptions::Format::MltProject));
    m_format->addItem(u"CMX 3600 EDL"_qs, int(CutExportOptions::Format::Edl));
    // A format change may rewrite the path's suffix, then enables or disables the media choices
    // and Export.
    connect(m_format, &QComboBox::currentIndexChanged, this, [this] {
        matchSuffixToFormat();
        refreshButtons();
    });
    form->addRow(u"Format"_qs, m_format);

    auto *where = new QHBoxLayout;
    m_path->setObjectName(u"cut-export-path"_qs);
    m_path->setAccessibleName(u"Export to"_qs);
    m_path->setPlaceholderText(u"Choose where the export goes"_qs);
    connect(m_path, &QLineEdit::textChanged, this, &CutExportSheet::refreshButtons);
    m_choose->setObjectName(u"cut-export-choose"_qs);
    m_choose->setAccessibleName(u"Choose where to export"_qs);
    connect(m_choose, &QPushButton::clicked, this, &CutExportSheet::chooseFile);
    where->addWidget(m_path, 1);
    where->addWidget(m_choose);
    form->addRow(u"Where"_qs, where);

    m_gap->setObjectName(u"cut-export-gap"_qs);
    m_stop->setObjectName(u"cut-export-stop"_qs);
    form->addRow(choicePair(u"Shots without a rendered take"_qs, m_gap, m_stop, choices));
    m_copy->setObjectName(u"cut-export-copy"_qs);
    m_reference->setObjectName(u"cut-export-reference"_qs);
    form->addRow(choicePair(u"Takes' files"_qs, m_copy, m_reference, choices));
    return choices;
}

CutExportOptions CutExportSheet::options() const
{
    CutExportOptions options;
    // The item data holds the format enum as an int, so it converts straight back.
    options.format = CutExportOptions::Format(m_format->currentData().toInt());
    // Trimmed, so a path of only spaces counts as empty and keeps Export disabled.
    options.path = m_path->text().trimmed();
    // Each pair is read from one button: unchecked Stop means Gap, and unchecked Reference means
    // Copy.
    options.missingTakes = m_stop->isChecked() ? CutExportOptions::MissingTakes::Stop
                                               : CutExportOptions::MissingTakes::Gap;
    options.media = m_reference->isChecked() ? CutExportOptions::Media::Reference
                                             : CutExportOptions::Media::Copy;
    return options;
}

void CutExportSheet::exportCut()
{
    // The disabled button is not enough here, because exportCut is public and can be called
    // directly, so both conditions are checked again.
    if (m_exporter->isRunning() || options().path.isEmpty())
        return;
    // Clears the previous failure before a new try.
    m_error->setMessage(std::nullopt);
    m_exporter->start(options());
}

void CutExportSheet::reject()
{
    // Both Cancel and Escape arrive here; a running export is cancelled before the dialog closes.
    if (m_exporter->isRunning())
        m_exporter->cancel();
    QDialog::reject();
}

void CutExportSheet::chooseFile()
{
    // The file dialog's filter follows the current format.
    const QString kind = suffix(options().format);
    const QString path = QFileDialog::getSaveFileName(
        this, u"Export Cut"_qs, m_path->text(),
        kind == u"edl" ? u"Edit decision lists (*.edl)"_qs : u"MLT projects (*.mlt)"_qs);
    // An empty result means the file dialog was cancelled, and the typed path stays as it is.
    if (!path.isEmpty())
        m_path->setText(path);
    // This runs even after a cancel, so the existing path's suffix gets matched too.
    matchSuffixToFormat();
}

void CutExportSheet::matchSuffixToFormat()
{
    // An empty path stays empty instead of turning into a bare suffix.
    const QString path = m_path->text().trimmed();
    if (path.isEmpty())
        return;
    const QFileInfo info(path);
    const QString wanted = suffix(options().format);
    if (info.suffix() == wanted)
        return;
    // Only a known suffix is replaced; any other suffix is kept and the new one appended. For
    // example, with EDL chosen, cut.mlt becomes cut.edl, but cut.v2 becomes cut.v2.edl.
    const QString base = info.suffix() == u"mlt" || info.suffix() == u"edl"
                             ? path.chopped(info.suffix().size() + 1)
                             : path;
    // setText emits textChanged, which refreshes the buttons.
    m_path->setText(base + u'.' + wanted);
}

void CutExportSheet::refreshButtons()
{
    const bool running = m_running;
    m_export->setEnabled(!running && !options().path.isEmpty());
    // An edit list names its sources only by reel: there are no files to copy or refer to.
    const bool hasMedia = options().format == CutExportOptions::Format::MltProject;
    m_copy->setEnabled(!running && hasMedia);
    m_reference->setEnabled(!running && hasMedia);
    // Format, path, Choose and the missing-take pair are locked only while running. The media pair
    // also depends on the format.
    for (QWidget *choice : {static_cast<QWidget *>(m_format), static_cast<QWidget *>(m_path),
                            static_cast<QWidget *>(m_choose), static_cast<QWidget *>(m_gap),
                            static_cast<QWidget *>(m_stop)})
        choice->setEnabled(!running);
}

void CutExportSheet::showRunning(bool running)
{
    m_running = running;
    m_export->setText(running ? u"Exporting…"_qs : u"Export"_qs);
    m_progress->setVisible(running);
    m_progressText->setVisible(running);
    // Until the first progress arrives, the bar shows zero of one and the text reads as writing.
    if (running)
        showProgress(0, 0);
    refreshButtons();
    // Resizes the sheet as the progress rows appear or disappear.
    adjustSize();
}

void CutExportSheet::showProgress(int done, int total)
{
    // A total of zero still gives a range of at least one, so the bar shows empty rather than
    // busy.
    m_progress->setRange(0, qMax(total, 1));
    m_progress->setValue(total > 0 ? done : 0);
    // The text switches to writing once done reaches total. For example, 3 of 5 shows downloading,
    // and 5 of 5 shows writing.
    m_progressText->setText(total > done ? u"Downloading takes… %1 of %2"_qs.arg(done).arg(total)
                                         : u"Writing the export…"_qs);
}

void CutExportSheet::showOutcome(const std::optional<QString> &error)
{
    // No error means the export finished, so the dialog accepts and closes.
    if (!error) {
        accept();
        return;
    }
    // A top-level window does not grow for wrapped text by itself.
    m_error->setMessage(*error);
    m_error->setMinimumHeight(m_error->heightForWidth(ContentWidth));
    adjustSize();
}
