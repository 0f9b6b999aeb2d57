#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <QAbstractItemModel>
#include <QList>
#include <QMultiHash>
#include <QPointer>

#include "core/project/SidebarSection.h"

class ProjectSession;

// The project window's file sidebar as a tree: one header row per section of the session, then
// its files and groups at any depth. It follows the session's fine-grained notices: a dirty flag
// or the active tab changes the data of the rows concerned and nothing else; only a change of
// the sections themselves resets the model.
class FileSidebarModel final : public QAbstractItemModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FileSidebarModel)

public:
    enum Role {
        PathRole = Qt::UserRole + 1, // a node's path; empty for a section header
        SectionIdRole,               // the section a row belongs to
        IsSectionRole,
        IsGroupRole,
        NameRole,        // the name without the ordinal prefix
        LabelPrefixRole, // the deliverable's ordinal prefix ("S1E2:"), or nothing
        ModifiedRole,    // the "M" badge shows: the node is, or holds, a dirty path
        ActiveRole,      // the node is the session's active tab
        ShippedLockRole, // the yellow lock shows
        OpensOnClickRole,
        FileTypeSymbolRole, // a file row's file-type symbol name ("film", "doc", …); none for a
                            // group
        FileTypeColourRole, // its tint, a FileTypeColour
    };

    explicit FileSidebarModel(ProjectSession &session, QObject *parent = nullptr);
    ~FileSidebarModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    // The first row showing `path`; invalid when none does.
    QModelIndex indexOfPath(const QString &path) const;
    QModelIndex indexOfSection(const QString &id) const;

private:
    struct Node;

    Node *node(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    void rebuild();
    void addChildren(Node &parent, const QList<ProjectFile> &files);
    // Re-tells `roles` of every row showing `path` (and, with `ancestors`, of the groups above).
    void refresh(const QString &path, const QList<int> &roles, bool ancestors = false);
    void refreshDeliverableLocks();
    void followActiveTab();
    QVariant sectionData(const Node &node, int role) const;
    QVariant fileData(const ProjectFile &file, int role) const;
    QVariant fileTypeData(const ProjectFile &file, int role) const;
    bool isModified(const ProjectFile &file) const;

    QPointer<ProjectSession> m_session;
    // A copy of the session's sections that is never written, so nodes may point into it.
    QList<SidebarSection> m_sections;
    std::vector<std::unique_ptr<Node>> m_roots;
    QMultiHash<QString, Node *> m_byPath;
    std::optional<QString> m_activeTab;
};
