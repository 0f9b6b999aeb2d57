/*
 * A window of its own (the Qt::Window flag) holding a fixed-width tab widget with one General tab.
 * The fixed-size layout makes the window take its content's size. Ctrl+W and Escape close it, and
 * a palette change redraws the tab's icon.
 */
#include "ui/app/SettingsWindow.h"

#include <QEvent>
#include <QIcon>
#include <QKeySequence>
#include <QShortcut>
#include <QTabWidget>
#include <QVBoxLayout>

#include "ui/app/GeneralSettingsTab.h"
#include "ui/widgets/GearIcon.h"

namespace {

// The tab view's width in pixels; because the layout is fixed-size, the window's width follows it.
constexpr int tabViewWidth = 420;

} // namespace

SettingsWindow::SettingsWindow(UpdaterModel &updater, QWidget *parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(tr("Settings"));

    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("settings-tabs"));
    m_tabs->setAccessibleName(tr("Settings"));
    m_tabs->setFixedWidth(tabViewWidth);
    m_tabs->addTab(new GeneralSettingsTab(updater, m_tabs), generalIcon(), tr("General"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_tabs);
    // SetFixedSize sizes the window to the layout's hint and keeps it at that size.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Ctrl+W by name: the platform's Close binding is only Ctrl+F4 on some desktops.
    for (const QKeySequence &keys :
         {QKeySequence(Qt::CTRL | Qt::Key_W), QKeySequence(Qt::Key_Escape)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, &QWidget::close);
}

void SettingsWindow::changeEvent(QEvent *event)
{
    // The drawn gear takes the text colour, so a new palette redraws it.
    if (event->type() == QEvent::PaletteChange && m_tabs)
        m_tabs->setTabIcon(0, generalIcon());
    QWidget::changeEvent(event);
}

QIcon SettingsWindow::generalIcon() const
{
    // The theme's icon is used when it exists; the drawn gear is only the fallback.
    return QIcon::fromTheme(QStringLiteral("preferences-system"),
                            GearIcon::draw(palette().color(QPalette::WindowText)));
}
