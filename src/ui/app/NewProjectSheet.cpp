/*
 * A modal dialog that collects org, title, slug and type, then creates the project on the service
 * and clones it locally in one step. The organisations are fetched once, on first show, through
 * fetchOrgs. Edits to the title, the slug and the org each rerun updateCreateEnabled, which asks
 * NewProjectForm::canCreate whether Create may be pressed. Create starts runCreate, a static
 * coroutine that holds the sheet only through a guarded pointer. It awaits createAndClone,
 * remembers the org, calls the handler, and then either closes the sheet or shows the error.
 * Palette changes recolour the error label and the selected type button.
 */
#include "ui/app/NewProjectSheet.h"

#include <utility>

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <qcoro/qcorotask.h>

#include "core/app/NewProjectForm.h"
#include "core/app/ProjectSlug.h"
#include "core/base/UserFacingError.h"
#include "core/git/GitTasks.h"
#include "core/platform/SettingsStore.h"
#include "core/project/ProjectRef.h"
#include "core/service/AccountSession.h"
#include "core/service/ServiceClient.h"
#include "core/service/SlateboxAPI.h"
#include "core/tasks/OffThread.h"
#include "core/tasks/OwnedTask.h"
#include "ui/widgets/AccessibleRole.h"
#include "ui/widgets/AppPalette.h"
#include "ui/widgets/PlainLabel.h"

namespace {

constexpr int sheetWidth = 420;
constexpr int itemSpacing = 14;
constexpr int sheetPadding = 20;

// Result of fetchOrgs: the organisations, or a message when listing failed, in which case orgs
// stays empty.
struct OrgsAnswer {
    QList<Namespace> orgs;
    std::optional<QString> error;
};

// Result of createAndClone: created is set only once the service create and the clone have both
// succeeded; otherwise error holds the message.
struct CreateAnswer {
    std::optional<ProjectRef> created;
    QString error;
};

// Results go into named locals: GCC 12 mishandles temporaries that live across a co_await.
QCoro::Task<OrgsAnswer> fetchOrgs(SlateboxAPI api)
{
    OrgsAnswer answer;
    try {
        answer.orgs = co_await api.listOrgs();
    } catch (const std::exception &error) {
        // Any std::exception becomes text for the sheet; the task itself then completes normally
        // with the error inside the answer.
        answer.error = UserFacingError::describe(error);
    }
    co_return answer;
}

// Creates the directory above the clone target on another thread; for a folder /clones/org/slug it
// makes /clones/org. A failure throws UserFacingError into the awaiting coroutine.
QCoro::Task<void> makeParentFolder(QString folder)
{
    // The lambda captures folder by value, since the task may run after this call returns.
    return OffThread::run([folder] {
        const QString parent = QFileInfo(folder).absolutePath();
        if (!QDir().mkpath(parent))
            throw UserFacingError(u"Could not create the folder "_qs + parent);
    });
}

// Creates the project on the service, then clones it into its folder under the clones root.
// Touches no widget, so the sheet may close while it runs.
QCoro::Task<CreateAnswer> createAndClone(SlateboxAPI api, QString org, QString slug, QString title,
                                         ProjectType type)
{
    CreateAnswer answer;
    try {
        const CreatedProject created = co_await api.createProject(org, slug, title, type);
        const ProjectRef ref{created.org, created.slug};
        // The ref is built from the org and slug the service answered with, not the typed ones,
        // and is rejected before anything is written to disk.
        if (!ref.isValid()) {
            answer.error = ref.validationError();
            co_return answer;
        }
        const QString folder = ref.localURL();
        // Only the parent is made here; the clone target itself is left to cloneFromService.
        co_await makeParentFolder(folder);
        co_await GitTasks::cloneFromService(created.cloneUrl, folder);
        // Set last, so a throw in any earlier step leaves created empty and error filled.
        answer.created = ref;
    } catch (const std::exception &error) {
        answer.error = UserFacingError::describe(error);
    }
    co_return answer;
}

// Scales the point size; a 13-point font with factor 12/13 becomes 12 points.
QFont scaledFont(QFont font, qreal factor)
{
    font.setPointSizeF(font.pointSizeF() * factor);
    return font;
}

QFont calloutFont(const QFont &base)
{
    // A 13-point base becomes 12 points; other sizes scale in the same proportion.
    return scaledFont(base, 12.0 / 13.0);
}

} // namespace

NewProjectSheet::NewProjectSheet(AccountSession &account, const ServiceClient &service,
                                 CreatedHandler onCreated, QWidget *parent)
    : QDialog(parent)
    , m_account(account)
    , m_service(service)
    , m_onCreated(std::move(onCreated))
{
    setObjectName(u"new-project-sheet"_qs);
    setWindowTitle(u"New Project"_qs);
    setModal(true);
    setFixedWidth(sheetWidth);

    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(itemSpacing);
    layout->setContentsMargins(sheetPadding, sheetPadding, sheetPadding, sheetPadding);
    layout->addWidget(makeHeading());
    auto *form = new QFormLayout;
    addFormRows(form);
    layout->addLayout(form);
    m_error = makeErrorLabel();
    layout->addWidget(m_error);
    layout->addWidget(makeButtonRow());

    // Safe here because addFormRows has already built the buttons and the description pages; this
    // checks Series and shows its description.
    selectType(ProjectType::Series);
    // Sets Create's first enabled state from the fields, which are still empty and have no org.
    updateCreateEnabled();
    m_titleField->setFocus();
}

NewProjectSheet::~NewProjectSheet() = default;

PlainLabel *NewProjectSheet::makeHeading()
{
    auto *heading = new PlainLabel(u"New Project"_qs, this);
    // A 13-point base becomes a 20-point heading.
    QFont font = scaledFont(heading->font(), 20.0 / 13.0);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);
    return heading;
}

void NewProjectSheet::addFormRows(QFormLayout *form)
{
    m_orgPicker = new QComboBox(this);
    m_orgPicker->setObjectName(u"org-picker"_qs);
    m_orgPicker->setAccessibleName(u"Org"_qs);
    // activated fires only on a user choice, not on the setCurrentIndex in showOrgs, which sets
    // m_org itself.
    connect(m_orgPicker, &QComboBox::activated, this, [this](int index) {
        m_org = m_orgPicker->itemData(index).toString();
        updateCreateEnabled();
    });

    m_titleField = new QLineEdit(this);
    m_titleField->setObjectName(u"project-title"_qs);
    m_titleField->setAccessibleName(u"Title"_qs);
    // titleChanged may rewrite the slug field, which fires slugChanged in turn.
    connect(m_titleField, &QLineEdit::textChanged, this, &NewProjectSheet::titleChanged);

    m_slugField = new QLineEdit(this);
    m_slugField->setObjectName(u"project-slug"_qs);
    m_slugField->setAccessibleName(u"Slug"_qs);
    connect(m_slugField, &QLineEdit::textChanged, this, &NewProjectSheet::slugChanged);

    form->addRow(u"Org"_qs, m_orgPicker);
    form->addRow(u"Title"_qs, m_titleField);
    form->addRow(u"Slug"_qs, m_slugField);
    form->addRow(u"Type"_qs, makeTypePicker());
    // A null label puts the descriptions in the field column with no caption.
    form->addRow(static_cast<QWidget *>(nullptr), makeTypeDescriptions());
}

QWidget *NewProjectSheet::makeTypePicker()
{
    auto *picker = new QWidget(this);
    picker->setObjectName(u"project-type"_qs);
    picker->setAccessibleName(u"Type"_qs);
    auto *row = new QHBoxLayout(picker);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    m_typeButtons = new QButtonGroup(this);
    m_typeButtons->setExclusive(true);
    // Each button's id is the enum value, so button(int(type)) and ProjectType(id) convert back
    // and forth.
    for (const ProjectType type : ProjectTypes::allCases) {
        auto *button = new QPushButton(picker);
        button->setObjectName(u"project-type-"_qs + ProjectTypes::rawValue(type));
        // One choice of three, like radio buttons: Tab stops at the chosen one, arrows move.
        // Before the text, whose change has Qt make the button's accessible interface.
        AccessibleRole::set(button, QAccessible::RadioButton, AccessibleRole::Action::Press);
        button->setText(ProjectTypes::label(type));
        button->setAccessibleName(ProjectTypes::label(type));
        button->setCheckable(true);
        // Off, so Enter in the form goes to the default Create button rather than to a type
        // button.
        button->setAutoDefault(false);
        m_typeButtons->addButton(button, int(type));
        row->addWidget(button);
    }
    // Every choice goes through selectType, so m_type, the description page and the colours follow
    // it.
    connect(m_typeButtons, &QButtonGroup::idClicked, this,
            [this](int id) { selectType(ProjectType(id)); });
    return picker;
}

// All three descriptions share one stacked layout, which is as tall as the tallest of them, so
// switching the type never changes the sheet's height.
QWidget *NewProjectSheet::makeTypeDescriptions()
{
    auto *container = new QWidget(this);
    container->setObjectName(u"project-type-description"_qs);
    m_typeDescriptions = new QStackedLayout(container);
    m_typeDescriptions->setContentsMargins(0, 0, 0, 0);
    // Pages are added in allCases order, and selectType shows page int(type), so the page order
    // follows allCases.
    for (const ProjectType type : ProjectTypes::allCases) {
        auto *description = new PlainLabel(ProjectTypes::description(type), container);
        description->setWordWrap(true);
        description->setAlignment(Qt::AlignTop | Qt::AlignLeading);
        description->setFont(calloutFont(description->font()));
        description->setForegroundRole(QPalette::PlaceholderText);
        m_typeDescriptions->addWidget(description);
    }
    return container;
}

PlainLabel *NewProjectSheet::makeErrorLabel()
{
    auto *error = new PlainLabel(this);
    error->setObjectName(u"new-project-error"_qs);
    error->setWordWrap(true);
    error->setFont(calloutFont(error->font()));
    error->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // Hidden until setErrorMessage is given a message.
    error->hide();
    return error;
}

QWidget *NewProjectSheet::makeButtonRow()
{
    auto *buttons = new QWidget(this);
    auto *row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->addStretch();

    auto *cancel = new QPushButton(u"Cancel"_qs, buttons);
    cancel->setObjectName(u"new-project-cancel"_qs);
    // Cancel rejects even while a create runs; runCreate then finds the sheet hidden and treats
    // the create as dismissed.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(cancel);

    m_createButton = new QPushButton(u"Create"_qs, buttons);
    m_createButton->setObjectName(u"new-project-create"_qs);
    m_createButton->setDefault(true);
    connect(m_createButton, &QPushButton::clicked, this, &NewProjectSheet::create);
    row->addWidget(m_createButton);
    return buttons;
}

void NewProjectSheet::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // exchange sets the flag and returns its old value, so only the first show loads the orgs;
    // later shows keep what was loaded.
    if (!std::exchange(m_orgsRequested, true))
        loadOrgs();
}

void NewProjectSheet::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() == QEvent::PaletteChange ||
        event->type() == QEvent::ApplicationPaletteChange) {
        // Both helpers read palette(), so they rerun when the palette of the sheet or of the
        // application changes; each returns early if its widgets do not exist yet.
        applyErrorColour();
        applyTypeColours();
    }
}

void NewProjectSheet::loadOrgs()
{
    QCoro::connect(fetchOrgs(m_service.api()), this,
                   [this](const OrgsAnswer &answer) { showOrgs(answer.orgs, answer.error); });
}

void NewProjectSheet::showOrgs(const QList<Namespace> &orgs, const std::optional<QString> &error)
{
    // The error is shown, but the picker is still filled from the list, which is empty after a
    // failure.
    if (error)
        setErrorMessage(error);
    const QString stored =
        SettingsStore::current()->value(QString::fromUtf16(NewProjectForm::orgSlugKey)).toString();
    // runCreate stores the org of the last successful create under orgSlugKey; chooseOrg weighs it
    // together with the account's user to pick the default.
    m_org = NewProjectForm::chooseOrg(orgs, stored, m_account.user());
    m_orgPicker->clear();
    for (const Namespace &org : orgs)
        m_orgPicker->addItem(NewProjectForm::orgLabel(org), org.slug);
    // findData gives -1 when m_org is not among the items, leaving the picker with no selection.
    m_orgPicker->setCurrentIndex(m_orgPicker->findData(m_org));
    updateCreateEnabled();
}

void NewProjectSheet::titleChanged(const QString &title)
{
    // The slug follows the title until the user edits it; slugChanged decides when that has
    // happened.
    if (!m_slugEdited)
        m_slugField->setText(ProjectSlug::slugify(title));
    updateCreateEnabled();
}

void NewProjectSheet::slugChanged(const QString &slug)
{
    // Also called when the slug is set from the title above, so slugEditedAfter is given the
    // current title along with the new slug.
    m_slugEdited = NewProjectForm::slugEditedAfter(m_slugEdited, slug, m_titleField->text());
    updateCreateEnabled();
}

void NewProjectSheet::selectType(ProjectType type)
{
    m_type = type;
    // Checking the button here keeps the group in step when the type is set from code, as the
    // constructor does.
    m_typeButtons->button(int(type))->setChecked(true);
    m_typeDescriptions->setCurrentIndex(int(type));
    applyTypeColours();
}

void NewProjectSheet::create()
{
    // Returns at once while Create is disabled, for instance when a create is already running.
    if (!m_createButton->isEnabled())
        return;
    // Busy first: the button reads "Creating…" and its enabled state is recomputed with m_busy
    // set.
    setBusy(true);
    setErrorMessage(std::nullopt);
    // The task is not stopped with the sheet: a create under way goes on when the sheet is
    // dismissed or deleted.
    OwnedTask::start(this,
                     runCreate(QPointer<NewProjectSheet>(this), m_service.api(), m_onCreated, m_org,
                               m_slugField->text(), m_titleField->text(), m_type),
                     &NewProjectSheet::createFailed);
}

void NewProjectSheet::createFailed(std::exception_ptr error)
{
    try {
        // Rethrowing is how the exception's type is recovered: std::exception types get their
        // description, anything else gets a generic message.
        std::rethrow_exception(error);
    } catch (const std::exception &failure) {
        setErrorMessage(UserFacingError::describe(failure));
    } catch (...) {
        setErrorMessage(u"unknown error"_qs);
    }
    // Lets the user press Create again.
    setBusy(false);
}

QCoro::Task<void> NewProjectSheet::runCreate(QPointer<NewProjectSheet> sheet, SlateboxAPI api,
                                             CreatedHandler onCreated, QString org, QString slug,
                                             QString title, ProjectType type)
{
    // Kept in a named local before co_await, for the compiler reason noted above fetchOrgs.
    QCoro::Task<CreateAnswer> creating = createAndClone(api, org, slug, title, type);
    const CreateAnswer answer = co_await std::move(creating);
    // Stored only on success, so the next showOrgs can preselect this org.
    if (answer.created)
        SettingsStore::current()->setValue(QString::fromUtf16(NewProjectForm::orgSlugKey), org);
    // Cancel or close during the create hides the sheet, so a hidden sheet counts as dismissed, as
    // does a destroyed one.
    const bool dismissed = !sheet || !sheet->isVisible();
    // The handler runs whether or not the sheet still exists, because it was copied into the
    // coroutine.
    if (answer.created && onCreated)
        onCreated(*answer.created, dismissed);
    if (!sheet)
        co_return;
    // A dismissed sheet only has its busy state cleared; it is neither accepted nor shown the
    // error.
    if (dismissed)
        sheet->setBusy(false);
    else
        sheet->createFinished(answer.created, answer.error);
}

void NewProjectSheet::createFinished(const std::optional<ProjectRef> &created, const QString &error)
{
    if (!created) {
        setErrorMessage(error);
        setBusy(false);
        return;
    }
    // Closes the dialog as Accepted; runCreate has already called the handler.
    accept();
}

void NewProjectSheet::setBusy(bool busy)
{
    m_busy = busy;
    m_createButton->setText(busy ? u"Creating…"_qs : u"Create"_qs);
    updateCreateEnabled();
}

void NewProjectSheet::setErrorMessage(const std::optional<QString> &message)
{
    // nullopt hides the label; an empty string still shows it, with no text.
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    applyErrorColour();
    // Showing or hiding the label changes the sheet's height; adjustSize fits the dialog to it,
    // and the width stays fixed.
    adjustSize();
}

void NewProjectSheet::updateCreateEnabled()
{
    // Recomputed on every change to the title, the slug, the org or the busy state.
    m_createButton->setEnabled(
        NewProjectForm::canCreate(m_titleField->text(), m_org, m_slugField->text(), m_busy));
}

// A red that reads on the palette in force: deeper on light windows, lighter on dark ones.
void NewProjectSheet::applyErrorColour()
{
    // m_error is set only after makeErrorLabel returns, and palette events can arrive before that.
    if (!m_error)
        return;
    const QColor red =
        AppPalette::isDark(palette()) ? QColor(0xff, 0x6b, 0x6b) : QColor(0xc6, 0x28, 0x28);
    // Only this role is set; the label inherits every other one from the sheet.
    QPalette errorPalette;
    errorPalette.setColor(QPalette::WindowText, red);
    m_error->setPalette(errorPalette);
}

// Fusion draws a checked push button barely apart from the others, in the dark palette above all;
// the selected segment takes the highlight colour so the choice reads at a glance.
void NewProjectSheet::applyTypeColours()
{
    // Palette events can arrive before makeTypePicker has run.
    if (!m_typeButtons)
        return;
    for (QAbstractButton *button : m_typeButtons->buttons()) {
        // Unchecked buttons get an empty palette, which drops the highlight left by an earlier
        // selection.
        QPalette colours;
        if (button->isChecked()) {
            colours.setColor(QPalette::Button, palette().color(QPalette::Highlight));
            colours.setColor(QPalette::ButtonText, palette().color(QPalette::HighlightedText));
        }
        button->setPalette(colours);
    }
}
