/*
 * Presents a flat list of one column: "/" in row 0, then the names of the source's directories.
 * The names live in cache_, which refreshCache rebuilds inside a model reset when a source is set
 * or rows are inserted or removed, provided the source is a FilesModel showing "/". index,
 * rowCount and data answer from cache_ alone, so anything that changes it has to do so within a
 * reset, or views would hold rows that no longer match.
 */
#include "common/files/directorymodel.h"

#include "common/files/filesmodel.h"

namespace tessarine {

namespace {
const QString kDirectoryModelRoot = QStringLiteral("/");
}

DirectoryModel::DirectoryModel(QObject* parent) : QSortFilterProxyModel(parent) {}

DirectoryModel::~DirectoryModel() = default;

// The rows shown are the cache, not the base class's mapping: its own row signals would not
// match them. So the source goes to the plain proxy base, which follows only its destruction,
// and the model reads the source's rows itself.
void DirectoryModel::setSourceModel(QAbstractItemModel* source) {
    // Without this the former source would go on triggering refreshes.
    if (QAbstractItemModel* old = sourceModel())
        disconnect(old, nullptr, this, nullptr);
    beginResetModel();
    QAbstractProxyModel::setSourceModel(source);
    endResetModel();
    if (source) {
        connect(source, &QAbstractItemModel::rowsInserted, this,
                &DirectoryModel::onSourceRowsInserted);
        connect(source, &QAbstractItemModel::rowsRemoved, this,
                &DirectoryModel::onSourceRowsRemoved);
    }
    refreshCache();
}

bool DirectoryModel::ignoreSourceChanges() const {
    // The cast gives null for a missing source as well as for a model of another class, and both
    // count as changes to ignore.
    const auto* files = qobject_cast<const FilesModel*>(sourceModel());
    return !files || files->directoryPath() != kDirectoryModelRoot;
}

void DirectoryModel::refreshCache() {
    QAbstractItemModel* source = sourceModel();
    if (!source)
        return;
    // cache_ stays untouched here. The reset only makes views read the kept names again.
    if (ignoreSourceChanges()) {
        beginResetModel();
        endResetModel();
        return;
    }
    beginResetModel();
    cache_.clear();
    cache_ << kDirectoryModelRoot;
    const int rows = source->rowCount();
    // The filter is called directly, since the base class's mapping is not in use. Source rows "a"
    // (folder), "b.mov" (file) and "c" (folder) give the cache "/", "a", "c".
    for (int row = 0; row < rows; ++row)
        if (filterAcceptsRow(row, QModelIndex()))
            cache_ << source->data(source->index(row, 0), Qt::DisplayRole).toString();
    endResetModel();
}

// The range is not needed: the list is rebuilt whole, because some of the rows may be files, which
// have no row here.
void DirectoryModel::onSourceRowsInserted(const QModelIndex& parent, int first, int last) {
    Q_UNUSED(parent)
    Q_UNUSED(first)
    Q_UNUSED(last)
    refreshCache();
}

void DirectoryModel::onSourceRowsRemoved(const QModelIndex& parent, int first, int last) {
    Q_UNUSED(parent)
    Q_UNUSED(first)
    Q_UNUSED(last)
    refreshCache();
}

bool DirectoryModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const auto* files = qobject_cast<const FilesModel*>(sourceModel());
    if (!files)
        return false;
    return files->data(files->index(sourceRow, 0, sourceParent), FilesModel::IsDirectoryRole)
        .toBool();
}

// Only the row is stored in the index. The base class keeps its mapping in the index's internal
// pointer, so its own index-based methods must not be handed these indexes.
QModelIndex DirectoryModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || row >= cache_.size() || column != 0)
        return {};
    return createIndex(row, column);
}

QModelIndex DirectoryModel::parent(const QModelIndex& child) const {
    Q_UNUSED(child)
    return {};
}

QModelIndex DirectoryModel::sibling(int row, int column, const QModelIndex& index) const {
    Q_UNUSED(index)
    return this->index(row, column);
}

int DirectoryModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(cache_.size());
}

int DirectoryModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 1;
}

bool DirectoryModel::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && !cache_.isEmpty();
}

QVariant DirectoryModel::data(const QModelIndex& index, int role) const {
    // A plain index can outlive a reset that shortened the list, so the row is checked again.
    if (!index.isValid() || index.model() != this || index.row() >= cache_.size())
        return {};
    // Every text role and every role of the source's (its "name" say) reads the folder's name;
    // roles that views expect as sizes, fonts, colours or alignments stay empty.
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::ToolTipRole:
    case Qt::StatusTipRole:
    case Qt::WhatsThisRole: return cache_.at(index.row());
    default: return role >= Qt::UserRole ? QVariant(cache_.at(index.row())) : QVariant();
    }
}

QVariant DirectoryModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Bypasses the base class, which would map the section to the source, and gives the default
    // header instead.
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags DirectoryModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}

// The base class would pass the request on to the source; here the source is never asked to load
// more.
bool DirectoryModel::canFetchMore(const QModelIndex& parent) const {
    Q_UNUSED(parent)
    return false;
}

void DirectoryModel::fetchMore(const QModelIndex& parent) { Q_UNUSED(parent) }

// Row 0 is "/" and has no source row. Other rows move up by one: row 3 asks the source for row 2.
QModelIndex DirectoryModel::mapToSource(const QModelIndex& proxyIndex) const {
    QAbstractItemModel* source = sourceModel();
    if (!proxyIndex.isValid() || proxyIndex.row() == 0 || !source)
        return {};
    return source->index(proxyIndex.row() - 1, proxyIndex.column());
}

// The opposite shift: source row 2 gives row 3.
QModelIndex DirectoryModel::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid())
        return {};
    return createIndex(sourceIndex.row() + 1, sourceIndex.column());
}

} // namespace tessarine

#include "moc_directorymodel.cpp"
