/*
 * Builds the settings tab as a form with right-aligned labels: an appearance picker row, then a
 * row with no label that holds two checkboxes. The picker writes its choice into the current
 * SettingsStore and then applies the stored appearance. The update checkbox is bound both ways to
 * the UpdaterModel it is given. The notifications checkbox writes straight to the settings store.
 * Each make method creates its widget with the tab as parent, so the tab owns every control it
 * shows.
 */
#include "ui/app/GeneralSettingsTab.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QVBoxLayout>

#include "core/app/AppearancePreference.h"
#include "core/app/DesktopNotificationSetting.h"
#include "core/app/UpdaterModel.h"
#include "core/platform/SettingsStore.h"
#include "ui/app/Appearance.h"

namespace {

constexpr int padding = 20;
constexpr int pickerMaxWidth = 240;
constexpr int toggleSpacingAbove = 8;

} // namespace

GeneralSettingsTab::GeneralSettingsTab(UpdaterModel &updater, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("general-settings"));
    auto *form = new QFormLayout(this);
    form->setContentsMargins(padding, padding, padding, padding);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Fields keep their size hint instead of stretching across the form, so the picker stays
    // narrow, capped at pickerMaxWidth.
    form->setFieldGrowthPolicy(QFormLayout::FieldsStayAtSizeHint);
    form->addRow(tr("Appearance:"), makeAppearancePicker());

    auto *toggleRow = new QVBoxLayout;
    // Only a top margin, so the checkboxes sit toggleSpacingAbove pixels below the picker while
    // keeping the form's left edge of the field column.
    toggleRow->setContentsMargins(0, toggleSpacingAbove, 0, 0);
    toggleRow->addWidget(makeAutomaticChecksToggle(updater));
    toggleRow->addWidget(makeNotificationsToggle());
    // An empty label puts the checkboxes in the field column, under the picker rather than under
    // the labels.
    form->addRow(QString(), toggleRow);
}

QComboBox *GeneralSettingsTab::makeAppearancePicker()
{
    m_appearance = new QComboBox(this);
    m_appearance->setObjectName(QStringLiteral("appearance-picker"));
    m_appearance->setAccessibleName(tr("Appearance"));
    m_appearance->setMaximumWidth(pickerMaxWidth);
    // Item i of the box holds preference i of all(), with its raw value as item data; the index
    // chosen below depends on that order matching.
    const QList<AppearancePreference> preferences = AppearancePreferences::all();
    for (AppearancePreference preference : preferences)
        m_appearance->addItem(AppearancePreferences::label(preference),
                              AppearancePreferences::rawValue(preference));
    // indexOf gives -1 when the stored preference is not in the list, which leaves no item
    // selected.
    m_appearance->setCurrentIndex(
        int(preferences.indexOf(AppearancePreferences::stored(*SettingsStore::current()))));
    // Connected after the stored value is shown, so opening the tab applies nothing.
    connect(m_appearance, &QComboBox::currentIndexChanged, this,
            &GeneralSettingsTab::storeAppearance);
    return m_appearance;
}

QCheckBox *GeneralSettingsTab::makeAutomaticChecksToggle(UpdaterModel &updater)
{
    auto *toggle = new QCheckBox(tr("Check for updates automatically"), this);
    toggle->setObjectName(QStringLiteral("automatic-update-checks"));
    toggle->setToolTip(u"Checks silently on launch and daily — you're only interrupted when an "
                       u"update actually exists"_qs);
    // Set before the toggled connection is made, so showing the current value does not write it
    // back to the updater.
    toggle->setChecked(updater.automaticallyChecksForUpdates());
    connect(toggle, &QCheckBox::toggled, &updater, &UpdaterModel::setAutomaticallyChecksForUpdates);
    // Keeps the box in step when the setting changes elsewhere; setChecked with an unchanged state
    // emits no toggled, so the two connections do not feed each other.
    connect(&updater, &UpdaterModel::automaticallyChecksForUpdatesChanged, toggle,
            [toggle, &updater] { toggle->setChecked(updater.automaticallyChecksForUpdates()); });
    return toggle;
}

QCheckBox *GeneralSettingsTab::makeNotificationsToggle()
{
    auto *toggle = new QCheckBox(tr("Show desktop notifications"), this);
    toggle->setObjectName(QStringLiteral("desktop-notifications"));
    toggle->setToolTip(u"When a take renders, a save fails or the agent finishes while the "
                       u"project window is in the background"_qs);
    toggle->setChecked(DesktopNotificationSetting::enabled(*SettingsStore::current()));
    // Writes on every toggle; nothing here updates the box if the setting changes from elsewhere.
    connect(toggle, &QCheckBox::toggled, this, [](bool enabled) {
        DesktopNotificationSetting::setEnabled(*SettingsStore::current(), enabled);
    });
    return toggle;
}

void GeneralSettingsTab::storeAppearance(int index)
{
    // currentIndexChanged reports -1 when nothing is selected; in that case nothing is stored.
    if (index < 0)
        return;
    SettingsStore::current()->setValue(QString::fromLatin1(AppearancePreferences::settingsKey),
                                       m_appearance->itemData(index));
    // Runs after the value is written, so applying the stored appearance sees the new choice.
    Appearance::applyStored();
}
