#include "common/models/sortedlibrarymodel.h"

namespace tessarine {

SortedLibraryModel::SortedLibraryModel(QObject* parent) : QSortFilterProxyModel(parent) {}

bool SortedLibraryModel::hasMedias(const QModelIndex&) const { return true; }

bool SortedLibraryModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QModelIndex number = sourceModel()->index(sourceRow, 0, sourceParent);
    return number.data().toInt() > 0;
}

} // namespace tessarine

#include "moc_sortedlibrarymodel.cpp"
