/*
 * Lets through the source rows whose device type equals the chosen one and caches how many there
 * are. Insertions, removals and resets all lead to recount(), which stores the number before
 * announcing it.
 */
#include "common/files/filterstoragemodel.h"

#include "common/files/storagemodel.h"

namespace tessarine {

FilterStorageModel::FilterStorageModel(QObject* parent) : QSortFilterProxyModel(parent) {
    // These are the proxy's own signals, not the source's, so rowCount() already reflects the
    // filter when the slots run.
    connect(this, &QAbstractItemModel::rowsInserted, this, &FilterStorageModel::onRowsUpdate);
    // Rows leave without a reset too: a storage whose type changes, a change of filter.
    connect(this, &QAbstractItemModel::rowsRemoved, this, &FilterStorageModel::onRowsUpdate);
    connect(this, &QAbstractItemModel::modelReset, this, &FilterStorageModel::onReset);
}

int FilterStorageModel::filteredRowCount() const { return filteredRowCount_; }

StorageDeviceType FilterStorageModel::filter() const { return filter_; }

void FilterStorageModel::setFilter(StorageDeviceType type) {
    filter_ = type;
    // The new type must be stored first, because this call tests the rows again through
    // filterAcceptsRow().
    invalidateFilter();
    Q_EMIT filterChanged();
}

void FilterStorageModel::onRowsUpdate(const QModelIndex&, int, int) { recount(); }

void FilterStorageModel::onReset() { recount(); }

void FilterStorageModel::recount() {
    filteredRowCount_ = rowCount();
    Q_EMIT filteredRowCountChanged();
}

bool FilterStorageModel::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const {
    const QAbstractItemModel* source = sourceModel();
    if (!source)
        return false;
    const QModelIndex index = source->index(sourceRow, 0, sourceParent);
    return source->data(index, static_cast<int>(StorageModel::Role::TypeRole)).toInt() ==
           static_cast<int>(filter_);
}

} // namespace tessarine
