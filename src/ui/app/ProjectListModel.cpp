/*
 * Exposes the service's projects as a flat list model. Each row answers for its title, org/slug,
 * type and id, and for the label and state of its open button. setProjects resets the model only
 * when the list actually changed. setOpeningSlug marks one project as opening and refreshes the
 * button roles of every row at once. Each button label is worked out on request from the slug, the
 * opening slug and whether a local clone exists.
 */
#include "ui/app/ProjectListModel.h"

#include "core/app/ProjectOpenLabel.h"
#include "core/project/ProjectRef.h"

ProjectListModel::ProjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_projects.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    // Rejects indexes from other models or with a parent, so the at() below stays in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CreatedProject &project = m_projects.at(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case TitleRole:
        return project.title;
    case OrgSlugRole:
        return QString(project.org + u'/' + project.slug);
    case TypeRole:
        return project.type;
    case ButtonLabelRole:
        return buttonLabel(project);
    case ButtonEnabledRole:
        // While any project is opening, every row's button is disabled, not just the one that is
        // opening.
        return !m_openingSlug.has_value();
    case IdRole:
        return project.id;
    case Qt::AccessibleTextRole:
        // One string for screen readers, of the form "title, org/slug, type, button label".
        return QStringList{project.title, project.org + u'/' + project.slug, project.type,
                           buttonLabel(project)}
            .join(u", "_qs);
    default:
        return {};
    }
}

QHash<int, QByteArray> ProjectListModel::roleNames() const
{
    // Only the custom roles are named; the display and accessible text roles get no name here.
    return {{TitleRole, "title"},
            {OrgSlugRole, "orgSlug"},
            {TypeRole, "type"},
            {ButtonLabelRole, "buttonLabel"},
            {ButtonEnabledRole, "buttonEnabled"},
            {IdRole, "id"}};
}

void ProjectListModel::setProjects(const QList<CreatedProject> &projects)
{
    // An equal list causes no reset, so views keep their selection and scroll position.
    if (projects == m_projects)
        return;
    beginResetModel();
    m_projects = projects;
    endResetModel();
}

std::optional<CreatedProject> ProjectListModel::project(const QModelIndex &index) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return std::nullopt;
    return m_projects.at(index.row());
}

QModelIndex ProjectListModel::indexOfId(const QString &id) const
{
    // A linear scan; the first row with that id is returned.
    for (qsizetype row = 0; row < m_projects.size(); ++row) {
        if (m_projects.at(row).id == id)
            return index(int(row));
    }
    return {};
}

void ProjectListModel::setOpeningSlug(const std::optional<QString> &slug)
{
    if (slug == m_openingSlug)
        return;
    m_openingSlug = slug;
    // One dataChanged spans every row, because each row's label and enabled state depend on the
    // opening slug. It is skipped for an empty list, where index(0) would be invalid.
    if (!m_projects.isEmpty())
        emit dataChanged(index(0), index(int(m_projects.size()) - 1),
                         {ButtonLabelRole, ButtonEnabledRole, Qt::AccessibleTextRole});
}

QString ProjectListModel::buttonLabel(const CreatedProject &project) const
{
    const ProjectRef ref{project.org, project.slug};
    return ProjectOpenLabel::label(project.slug, m_openingSlug, ref.isCloned());
}
