/*
 * Filters library rows by the number in column 0 and refuses stale parent indexes before the base
 * proxy can use them.
 */
#include "common/models/sortedlibrarymodel.h"

namespace tessarine {

SortedLibraryModel::SortedLibraryModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool SortedLibraryModel::hasMedias(const QModelIndex&) const { return true; }

// Applies at each level, not just to collections. Text that is no number converts to 0, so 3 stays
// while 0, -1 and an empty cell are dropped.
bool SortedLibraryModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex number = sourceModel()->index(sourceRow, 0, sourceParent);
    return number.data().toInt() > 0;
}

QModelIndex SortedLibraryModel::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid()) {
        // These range checks come first because the comparison below asks the base for that row
        // and column.
        if (parent.model() != this || parent.row() < 0 || parent.column() < 0 ||
            parent.row() >= rowCount() || parent.column() >= columnCount())
            return {};
        // Only a top-level row is a parent, and only as this model gives it now.
        if (parent != QSortFilterProxyModel::index(parent.row(), parent.column()))
            return {};
    }
    return QSortFilterProxyModel::index(row, column, parent);
}

} // namespace tessarine

#include "moc_sortedlibrarymodel.cpp"
