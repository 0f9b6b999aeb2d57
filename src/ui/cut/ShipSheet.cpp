/*
 * Builds the ship dialog and relays it to its CutSession. Ship passes the air date to
 * CutSession::ship when its box is ticked, and the session's shippingChanged and shipFinished
 * signals drive the buttons and the outcome. While a ship runs, both buttons are disabled and
 * reject() refuses to close the sheet. A finish with no error accepts the dialog; a failure shows
 * the error and keeps the sheet open. When the session has a committed release,
 * keepCommittedAirDate locks the air-date controls to that release's date, both at construction
 * and after a failure.
 */
#include "ui/cut/ShipSheet.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/session/CutSession.h"
#include "ui/cut/CutFonts.h"
#include "ui/widgets/ErrorLabel.h"
#include "ui/widgets/PlainLabel.h"
#include "ui/widgets/ProminentButton.h"

namespace {

constexpr int SheetWidth = 420;
constexpr int Inset = 20;
// 420 - 2 × 20 = 380, the width that heightForWidth uses for every wrapped label.
constexpr int ContentWidth = SheetWidth - 2 * Inset;

} // namespace

ShipSheet::ShipSheet(CutSession &cut, const QString &title, QWidget *parent)
    : QDialog(parent)
    , m_cut(cut)
    , m_hasAirDate(new QCheckBox(u"Air date"_qs, this))
    , m_airDate(new QDateEdit(QDate::currentDate(), this))
    , m_committedNote(new PlainLabel(
          u"The release is already committed with this air date; shipping finishes it."_qs, this))
    , m_error(new ErrorLabel(this))
    , m_cancel(new QPushButton(u"Cancel"_qs, this))
    , m_ship(new ProminentButton(u"Ship"_qs, this))
{
    setObjectName(u"cut-ship-sheet"_qs);
    setWindowTitle(u"Ship "_qs + title);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(SheetWidth);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(Inset, Inset, Inset, Inset);
    column->setSpacing(12);
    QFont headline;
    headline.setBold(true);
    auto *heading = new PlainLabel(u"Ship "_qs + title, this);
    heading->setFont(headline);
    column->addWidget(heading);
    auto *explanation = new PlainLabel(
        u"Shipping commits everything unsaved, tags the commit, and records the release. The "
        "deliverable goes read-only — for you and the agent — until you start a revision. What "
        "shipped stays immutable either way."_qs,
        this);
    explanation->setFont(CutFonts::caption());
    explanation->setForegroundRole(QPalette::PlaceholderText);
    explanation->setWordWrap(true);
    explanation->setMinimumHeight(explanation->heightForWidth(ContentWidth));
    column->addWidget(explanation);

    m_hasAirDate->setObjectName(u"cut-ship-air-date"_qs);
    column->addWidget(m_hasAirDate);
    m_airDate->setObjectName(u"cut-ship-airs"_qs);
    m_airDate->setAccessibleName(u"Airs"_qs);
    m_airDate->setCalendarPopup(true);
    m_airDate->setDisplayFormat(u"yyyy-MM-dd"_qs);
    m_airDate->hide();
    // The date edit shows only while the box is ticked, including when keepCommittedAirDate ticks
    // it.
    connect(m_hasAirDate, &QCheckBox::toggled, m_airDate, &QWidget::setVisible);
    column->addWidget(m_airDate, 0, Qt::AlignLeft);
    m_committedNote->setObjectName(u"cut-ship-committed"_qs);
    m_committedNote->setFont(CutFonts::caption());
    m_committedNote->setForegroundRole(QPalette::PlaceholderText);
    m_committedNote->setWordWrap(true);
    m_committedNote->setMinimumHeight(m_committedNote->heightForWidth(ContentWidth));
    m_committedNote->hide();
    column->addWidget(m_committedNote);
    m_error->setObjectName(u"cut-ship-error"_qs);
    // Sets the width that the later heightForWidth(ContentWidth) assumes.
    m_error->setMinimumWidth(ContentWidth);
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    m_ship->setObjectName(u"cut-ship-confirm"_qs);
    m_ship->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ship, &QPushButton::clicked, this, &ShipSheet::ship);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_ship);
    column->addLayout(buttons);
    // Connected before the state is read, so a sheet opened during a ship starts in its shipping
    // state and still hears the finish.
    connect(&cut, &CutSession::shippingChanged, this, &ShipSheet::showShipping);
    connect(&cut, &CutSession::shipFinished, this, &ShipSheet::showOutcome);
    showShipping(cut.isShipping());
    // Runs last, so a committed release overrides the unticked box and today's date.
    keepCommittedAirDate();
}

bool ShipSheet::isShipping() const
{
    return m_cut.isShipping();
}

void ShipSheet::ship()
{
    // Repeated clicks during a ship are ignored; the button is disabled then as well.
    if (m_cut.isShipping())
        return;
    // Clears the last failure's message before a new attempt.
    m_error->setMessage(std::nullopt);
    // The calendar day as picked: a time of day would put it in a time zone, and in UTC it is
    // the day before east of Greenwich.
    m_cut.ship(m_hasAirDate->isChecked() ? std::optional(m_airDate->date()) : std::nullopt);
}

void ShipSheet::showShipping(bool shipping)
{
    m_ship->setText(shipping ? u"Shipping…"_qs : u"Ship"_qs);
    // Cancel goes too, so the sheet cannot be dismissed mid-ship by its buttons.
    m_ship->setEnabled(!shipping);
    m_cancel->setEnabled(!shipping);
}

// The ship runs to its end even when the sheet is gone: the cut owns it.
void ShipSheet::showOutcome(const std::optional<QString> &error)
{
    // No error means the ship went through, and the dialog closes as accepted.
    if (!error) {
        accept();
        return;
    }
    // Checked again here so the controls follow whatever committed release the session reports
    // now.
    keepCommittedAirDate();
    // A top-level window does not grow for wrapped text by itself.
    m_error->setMessage(*error);
    // Worked at 380 wide; adjustSize then grows the dialog to the new minimum.
    m_error->setMinimumHeight(m_error->heightForWidth(ContentWidth));
    adjustSize();
}

void ShipSheet::keepCommittedAirDate()
{
    // With no committed release the air-date controls stay editable.
    if (!m_cut.hasCommittedRelease())
        return;
    const std::optional<QDate> airDate = m_cut.committedAirDate();
    // A committed release with no air date unticks the box, which hides the date edit through the
    // toggled connection.
    m_hasAirDate->setChecked(airDate.has_value());
    if (airDate)
        m_airDate->setDate(*airDate);
    // Both controls are disabled, so this ship cannot pick a different date.
    m_hasAirDate->setEnabled(false);
    m_airDate->setEnabled(false);
    m_committedNote->show();
}

void ShipSheet::reject()
{
    // Escape, Cancel and the window's close button all come through reject, and a running ship
    // ignores them.
    if (!m_cut.isShipping())
        QDialog::reject();
}
