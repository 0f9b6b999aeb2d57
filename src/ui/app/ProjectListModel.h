#pragma once

#include <optional>

#include <QAbstractListModel>
#include <QList>

#include "core/service/CreatedProject.h"

// The welcome window's projects, in the order the service listed them, with the state their
// open buttons are drawn from. Whether a clone is present is read each time a row asks, so a
// finished clone turns "Clone" into "Open" at the next paint.
class ProjectListModel final : public QAbstractListModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProjectListModel)

public:
    enum Role {
        TitleRole = Qt::UserRole + 1,
        OrgSlugRole,
        TypeRole,
        ButtonLabelRole,
        ButtonEnabledRole,
        IdRole,
    };

    explicit ProjectListModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<CreatedProject> &projects() const { return m_projects; }
    void setProjects(const QList<CreatedProject> &projects);
    // The project of `index`; absent for an invalid one.
    std::optional<CreatedProject> project(const QModelIndex &index) const;
    // The row of the project with this id; invalid when none has it.
    QModelIndex indexOfId(const QString &id) const;

    const std::optional<QString> &openingSlug() const { return m_openingSlug; }
    // While set, every open button is disabled and that project's reads "Opening…".
    void setOpeningSlug(const std::optional<QString> &slug);

private:
    QString buttonLabel(const CreatedProject &project) const;

    QList<CreatedProject> m_projects;
    std::optional<QString> m_openingSlug;
};
