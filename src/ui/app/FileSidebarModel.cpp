/*
 * Builds a tree of Node objects that mirrors the session's sidebar sections and serves it through
 * the item-model interface, with each index carrying its Node as its internal pointer. rebuild
 * copies the sections and makes one header Node per section, then recurses through addChildren,
 * which also records each file node in a path multi-hash. data sends headers to sectionData and
 * file nodes to fileData, which answers from the ProjectFile together with the session's dirty,
 * shipped and active-tab state. A change of sections causes a full reset; dirty flags, the active
 * tab and manifest edits instead emit dataChanged for rows found through the path hash.
 */
#include "ui/app/FileSidebarModel.h"

#include <utility>

#include "core/app/FileRowRules.h"
#include "core/editor/FileTypeStyle.h"
#include "core/project/ProjectTree.h"
#include "core/session/ProjectSession.h"

// One row: a section header (no file) or a node of the project tree.
struct FileSidebarModel::Node {
    // Null marks a section header. Otherwise it points at an item inside m_sections, so it stays
    // valid only until the next rebuild.
    const ProjectFile *file = nullptr;
    int section = 0;
    Node *parent = nullptr;
    // The node's position under its parent, or among the top rows for a header; it becomes the row
    // of the node's model index.
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
};

namespace {

// Edits of this file are the ones that can change a deliverable's shipped state.
const QString manifestPath = u"slatebox.yaml"_qs;
// The id of the section whose rows are refreshed when the manifest changes.
const QString deliverablesSection = u"deliverables"_qs;

} // namespace

FileSidebarModel::FileSidebarModel(ProjectSession &session, QObject *parent)
    : QAbstractItemModel(parent)
    , m_session(&session)
    , m_activeTab(session.activeTab())
{
    // No reset is needed here, because no view can be attached while the constructor runs.
    rebuild();
    connect(&session, &ProjectSession::sectionsChanged, this, [this] {
        // Nodes point into m_sections, so the whole tree is rebuilt inside a reset, and views drop
        // their indexes into the old tree.
        beginResetModel();
        rebuild();
        endResetModel();
    });
    connect(&session.files(), &ProjectFiles::dirtyPathChanged, this, [this](const QString &path) {
        // Ancestors are refreshed too, because a group shows the badge when it holds a dirty path.
        refresh(path, {ModifiedRole, Qt::AccessibleTextRole}, true);
    });
    // The active tab is kept locally so followActiveTab knows which old row to clear.
    connect(&session, &ProjectSession::activeTabChanged, this, &FileSidebarModel::followActiveTab);
    // A status edit in the manifest may ship or reopen a deliverable without moving a row.
    connect(&session.files(), &ProjectFiles::fileContentsChanged, this,
            [this](const QString &path) {
                if (path == manifestPath)
                    refreshDeliverableLocks();
            });
}

FileSidebarModel::~FileSidebarModel() = default;

void FileSidebarModel::rebuild()
{
    // The old nodes are freed first, so this may run only inside a reset or the constructor, while
    // no live index points at them.
    m_roots.clear();
    m_byPath.clear();
    m_sections = m_session ? m_session->sections() : QList<SidebarSection>();
    if (m_session)
        m_byPath.reserve(m_session->files().index().size()); // a row for each file and folder
    // The copy is read through a const reference so the shared list never detaches; a detach would
    // reallocate the items that Node::file points into.
    const QList<SidebarSection> &sections = std::as_const(m_sections);
    for (int i = 0; i < sections.size(); ++i) {
        auto header = std::make_unique<Node>();
        header->section = i;
        // Headers are top-level, so their row equals their section's index.
        header->row = i;
        addChildren(*header, sections.at(i).items);
        m_roots.push_back(std::move(header));
    }
}

void FileSidebarModel::addChildren(Node &parent, const QList<ProjectFile> &files)
{
    for (const ProjectFile &file : files) {
        auto child = std::make_unique<Node>();
        // Points into the const list held by m_sections, or into a nested children list.
        child->file = &file;
        child->section = parent.section;
        child->parent = &parent;
        // Siblings are numbered 0, 1, 2, … in list order.
        child->row = int(parent.children.size());
        addChildren(*child, file.children);
        // A path may be shown by more than one row, so each of those rows is stored under the same
        // key.
        m_byPath.insert(file.path, child.get());
        parent.children.push_back(std::move(child));
    }
}

FileSidebarModel::Node *FileSidebarModel::node(const QModelIndex &index) const
{
    // Every valid index comes from indexOf, so its internal pointer is a Node of the current tree.
    return index.isValid() ? static_cast<Node *>(index.internalPointer()) : nullptr;
}

QModelIndex FileSidebarModel::indexOf(const Node *node) const
{
    // createIndex stores a non-const void pointer, hence the cast.
    return node ? createIndex(node->row, 0, const_cast<Node *>(node)) : QModelIndex();
}

QModelIndex FileSidebarModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const Node *owner = node(parent);
    // An invalid parent means the top level, which holds the section headers.
    const auto &rows = owner ? owner->children : m_roots;
    if (row >= int(rows.size()))
        return {};
    return indexOf(rows[size_t(row)].get());
}

QModelIndex FileSidebarModel::parent(const QModelIndex &child) const
{
    const Node *own = node(child);
    // A header's parent is null, so indexOf returns the invalid root index.
    return own ? indexOf(own->parent) : QModelIndex();
}

int FileSidebarModel::rowCount(const QModelIndex &parent) const
{
    // The model has one column, and only column 0 has children.
    if (parent.column() > 0)
        return 0;
    const Node *owner = node(parent);
    return int(owner ? owner->children.size() : m_roots.size());
}

int FileSidebarModel::columnCount(const QModelIndex &) const
{
    return 1;
}

Qt::ItemFlags FileSidebarModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant FileSidebarModel::data(const QModelIndex &index, int role) const
{
    const Node *own = node(index);
    if (!own || !m_session)
        return {};
    if (!own->file)
        return sectionData(*own, role);
    // File rows report the id of the section they sit under, which fileData cannot see from the
    // file alone.
    if (role == SectionIdRole)
        return std::as_const(m_sections).at(own->section).id;
    return fileData(*own->file, role);
}

QVariant FileSidebarModel::sectionData(const Node &node, int role) const
{
    const SidebarSection &section = std::as_const(m_sections).at(node.section);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
    case NameRole:
        return section.title;
    case SectionIdRole:
        return section.id;
    case IsSectionRole:
        return true;
    case IsGroupRole:
    case ModifiedRole:
    case ActiveRole:
    case ShippedLockRole:
    case OpensOnClickRole:
        // Headers never show a badge, a lock or an active mark, and they do not open on click.
        return false;
    default:
        return {};
    }
}

QVariant FileSidebarModel::fileData(const ProjectFile &file, int role) const
{
    switch (role) {
    case Qt::DisplayRole:
        return FileRowRules::title(file);
    case Qt::AccessibleTextRole:
        // The accessible name depends on the modified state, which is why a dirty notice also
        // emits this role.
        return FileRowRules::accessibleName(file, isModified(file));
    case Qt::ToolTipRole:
        // The tooltip exists only when the lock shows, under the same test as ShippedLockRole, so
        // lock refreshes emit both roles.
        if (FileRowRules::showsShippedLock(file, m_session->isShipped(file.path)))
            return FileRowRules::shippedLockHelp();
        return {};
    case PathRole:
        return file.path;
    case IsSectionRole:
        return false;
    case IsGroupRole:
        return file.isGroup();
    case NameRole:
        return file.name;
    case LabelPrefixRole:
        return file.labelPrefix ? QVariant(*file.labelPrefix) : QVariant();
    case ModifiedRole:
        return isModified(file);
    case ActiveRole:
        // With no active tab the optional is empty, and no row is active.
        return m_activeTab == file.path;
    case ShippedLockRole:
        return FileRowRules::showsShippedLock(file, m_session->isShipped(file.path));
    case OpensOnClickRole:
        // Whether a click opens the row depends on the file and on whether its path is a
        // deliverable folder.
        return FileRowRules::opensOnClick(file, ProjectTree::isDeliverableFolder(file.path));
    case FileTypeSymbolRole:
    case FileTypeColourRole:
        return fileTypeData(file, role);
    default:
        return {};
    }
}

QVariant FileSidebarModel::fileTypeData(const ProjectFile &file, int role) const
{
    // A group shows a folder; a childless deliverable folder is a file row and shows a cut.
    if (file.isGroup())
        return {};
    const FileTypeStyle style =
        FileTypeStyle::forPath(file.path, ProjectTree::isDeliverableFolder(file.path));
    // The colour is stored in the QVariant as an int.
    return role == FileTypeSymbolRole ? QVariant(style.symbol) : QVariant(int(style.colour));
}

bool FileSidebarModel::isModified(const ProjectFile &file) const
{
    // True when this file's path, or a path the file holds, is in the session's dirty set.
    return FileRowRules::containsDirty(file, m_session->files().dirtyPaths());
}

QModelIndex FileSidebarModel::indexOfPath(const QString &path) const
{
    // Rows were inserted depth-first, so the last value of the multi-hash is the first row.
    const QList<Node *> nodes = m_byPath.values(path);
    return nodes.isEmpty() ? QModelIndex() : indexOf(nodes.last());
}

QModelIndex FileSidebarModel::indexOfSection(const QString &id) const
{
    const QList<SidebarSection> &sections = std::as_const(m_sections);
    for (int i = 0; i < sections.size(); ++i) {
        if (sections.at(i).id == id)
            return indexOf(m_roots[size_t(i)].get());
    }
    return {};
}

void FileSidebarModel::refresh(const QString &path, const QList<int> &roles, bool ancestors)
{
    // With ancestors, the group rows above the path are refreshed as well, so their badges follow
    // their contents.
    const QStringList paths = ancestors ? FileRowRules::pathAndAncestors(path) : QStringList{path};
    for (const QString &each : paths) {
        // A path with no rows gives an empty list and emits nothing.
        for (Node *shown : m_byPath.values(each)) {
            const QModelIndex row = indexOf(shown);
            emit dataChanged(row, row, roles);
        }
    }
}

void FileSidebarModel::refreshDeliverableLocks()
{
    const QModelIndex section = indexOfSection(deliverablesSection);
    // Counts only the section's direct rows.
    const int rows = rowCount(section);
    if (rows > 0)
        emit dataChanged(index(0, 0, section), index(rows - 1, 0, section),
                         {ShippedLockRole, Qt::ToolTipRole});
}

void FileSidebarModel::followActiveTab()
{
    // exchange stores the new tab and returns the old one in a single step.
    const std::optional<QString> previous = std::exchange(m_activeTab, m_session->activeTab());
    // If the tab is unchanged, or there was none before and none now, nothing needs repainting.
    if (previous == m_activeTab)
        return;
    // The old row loses its mark and the new one gains it; either of them may be absent.
    if (previous)
        refresh(*previous, {ActiveRole});
    if (m_activeTab)
        refresh(*m_activeTab, {ActiveRole});
}
