/*
 * Builds the update dialog: a bold heading with the version, the release notes read-only and a
 * Later/Download button row. Download hands the update's URL to the opener passed in and then
 * accepts; Later and Escape reject. The AppUpdate is kept so a caller can ask which update the
 * dialog shows.
 */
#include "ui/app/UpdateAvailableDialog.h"

#include <QDialogButtonBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/widgets/PlainLabel.h"

namespace {

// Minimum size of the notes box, so long notes get room before they scroll.
constexpr int notesMinimumWidth = 420;
constexpr int notesMinimumHeight = 180;

} // namespace

UpdateAvailableDialog::UpdateAvailableDialog(AppUpdate update,
                                             std::function<void(const QUrl &)> openBrowser,
                                             QWidget *parent)
    : QDialog(parent)
    , m_update(std::move(update))
    , m_openBrowser(std::move(openBrowser))
{
    setObjectName(QStringLiteral("update-available"));
    setWindowTitle(tr("Software Update"));

    auto *heading = new PlainLabel(tr("Slatebox %1 is available").arg(m_update.version), this);
    heading->setObjectName(QStringLiteral("update-heading"));
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    // The heading is one fifth larger than the label's font: 10 points become 12.
    headingFont.setPointSizeF(headingFont.pointSizeF() * 1.2);
    heading->setFont(headingFont);

    auto *notes = new QPlainTextEdit(m_update.notes, this);
    notes->setObjectName(QStringLiteral("update-notes"));
    notes->setAccessibleName(tr("Release notes"));
    notes->setReadOnly(true);
    // Read-only yet selectable, so the notes can be copied but not edited.
    notes->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    notes->setMinimumSize(notesMinimumWidth, notesMinimumHeight);

    auto *buttons = new QDialogButtonBox(this);
    auto *later = buttons->addButton(tr("Later"), QDialogButtonBox::RejectRole);
    later->setObjectName(QStringLiteral("update-later"));
    auto *downloadButton = buttons->addButton(u"Download…"_qs, QDialogButtonBox::AcceptRole);
    downloadButton->setObjectName(QStringLiteral("update-download"));
    // Default and focused, so Enter in the dialog starts the download.
    downloadButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &UpdateAvailableDialog::download);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    // Stretch 1: the notes take any extra height when the dialog grows.
    layout->addWidget(notes, 1);
    layout->addWidget(buttons);
    downloadButton->setFocus();
}

void UpdateAvailableDialog::download()
{
    // With no opener or an invalid URL the dialog still closes as accepted.
    if (m_openBrowser && m_update.url.isValid())
        m_openBrowser(m_update.url);
    accept();
}
