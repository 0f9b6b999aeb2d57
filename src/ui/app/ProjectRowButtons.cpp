/*
 * Keeps one push button per model row, parented to the host widget, in step with the list.
 * Insertions, removals and resets resize the set through rebuild; data, selection and scroll
 * changes, and resize, show, hide and layout events on the viewport, only place the buttons again.
 * Each placement copies the painted button's label, enabled state and colours and takes its rect
 * from ProjectRowDelegate::buttonRect, mapped from viewport to host coordinates. A click emits
 * openRequested with the index of the button's row.
 */
#include "ui/app/ProjectRowButtons.h"

#include <utility>

#include <QEvent>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "ui/app/ProjectListModel.h"
#include "ui/app/ProjectRowDelegate.h"

using namespace Qt::StringLiterals;

ProjectRowButtons::ProjectRowButtons(QListView *list, QWidget *host, QObject *parent)
    : QObject(parent)
    , m_list(list)
    , m_host(host)
{
    QAbstractItemModel *model = list->model();
    connect(model, &QAbstractItemModel::modelReset, this, &ProjectRowButtons::rebuild);
    connect(model, &QAbstractItemModel::rowsInserted, this, &ProjectRowButtons::rebuild);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &ProjectRowButtons::rebuild);
    connect(model, &QAbstractItemModel::dataChanged, this, &ProjectRowButtons::refresh);
    connect(list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &ProjectRowButtons::refresh);
    connect(list->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &ProjectRowButtons::refresh);
    // The viewport's geometry and visibility events reach eventFilter, which places the buttons
    // again once the list has laid out.
    list->viewport()->installEventFilter(this);
    // Makes buttons for the rows the model already has.
    rebuild();
}

QPushButton *ProjectRowButtons::buttonFor(int row) const
{
    return row >= 0 && row < m_buttons.size() ? m_buttons[row] : nullptr;
}

void ProjectRowButtons::rebuild()
{
    const int rows = m_list->model()->rowCount();
    // A button may be the sender of the click that changed the rows.
    while (m_buttons.size() > rows) {
        QPushButton *gone = m_buttons.takeLast();
        // Deletion waits for the event loop; hiding at once keeps a removed button from showing in
        // the meantime.
        gone->hide();
        gone->deleteLater();
    }
    while (m_buttons.size() < rows) {
        auto *button = new QPushButton(m_host);
        button->setObjectName(u"project-open"_s);
        button->setFocusPolicy(Qt::StrongFocus);
        // Buttons are only added and removed at the end, so the button at position N always
        // belongs to row N; the click looks up row N's index when it happens, so after a reset it
        // opens whatever project is then in that row.
        const int row = int(m_buttons.size());
        connect(button, &QPushButton::clicked, this,
                [this, row] { emit openRequested(m_list->model()->index(row, 0)); });
        m_buttons.append(button);
    }
    // Tab goes from the list to the first row's button, then down the rows in order.
    QWidget *previous = m_list;
    for (QPushButton *button : std::as_const(m_buttons)) {
        QWidget::setTabOrder(previous, button);
        previous = button;
    }
    refresh();
    // The list lays its rows out on a later pass; place the buttons again once it has.
    refreshLater();
}

void ProjectRowButtons::refreshLater()
{
    // Queued refreshes are coalesced: a Resize and a LayoutRequest in one pass schedule one timer,
    // and the flag is reset only when it fires.
    if (std::exchange(m_refreshQueued, true))
        return;
    // With this object as context the timer is dropped if the buttons' owner is destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_refreshQueued = false;
        refresh();
    });
}

void ProjectRowButtons::refresh()
{
    for (int row = 0; row < m_buttons.size(); ++row)
        place(m_buttons[row], m_list->model()->index(row, 0));
}

void ProjectRowButtons::place(QPushButton *button, const QModelIndex &index) const
{
    const QString label = index.data(ProjectListModel::ButtonLabelRole).toString();
    button->setText(label);
    button->setAccessibleName(label);
    // Every row's button says the same: the description tells a listener which project it is.
    button->setAccessibleDescription(index.data(ProjectListModel::TitleRole).toString() + u" · "_s +
                                     index.data(ProjectListModel::OrgSlugRole).toString());
    button->setEnabled(index.data(ProjectListModel::ButtonEnabledRole).toBool());

    // The same colours as the painted button: white on the selected row's highlight.
    const bool selected = m_list->selectionModel()->isSelected(index);
    QPalette colours = m_list->palette();
    // A disabled button on the selected row keeps the palette's own text colour.
    if (selected && button->isEnabled())
        colours.setColor(QPalette::ButtonText, Qt::white);
    if (selected)
        colours.setColor(QPalette::Button,
                         m_list->palette().color(QPalette::Highlight).darker(150));
    button->setPalette(colours);
    button->setFont(m_list->font());

    QWidget *viewport = m_list->viewport();
    const QRect row = m_list->visualRect(index);
    const QRect inViewport = ProjectRowDelegate::buttonRect(row, label, m_list->font());
    // The row rect is invalid for a row the view does not lay out; a row half scrolled out of the
    // viewport fails the containment test, so its button hides.
    const bool whole = row.isValid() && viewport->rect().contains(inViewport);
    if (whole)
        button->setGeometry(
            QRect(viewport->mapTo(m_host, inViewport.topLeft()), inViewport.size()));
    // Buttons stay hidden while the viewport is hidden, even with a valid rect.
    button->setVisible(whole && viewport->isVisible());
    if (whole)
        button->raise();
}

bool ProjectRowButtons::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_list->viewport()) {
        switch (event->type()) {
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
        case QEvent::LayoutRequest:
            refreshLater();
            break;
        default:
            break;
        }
    }
    // The filter never consumes an event; the viewport still gets everything.
    return QObject::eventFilter(watched, event);
}
