/*
 * Lists the selected rows of a table from top to bottom and sorts index lists by row.
 */
#include "common/models/playlistselectionmodel.h"

#include <algorithm>

namespace tessarine {

PlaylistSelectionModel::PlaylistSelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent) {}

QList<QModelIndex> PlaylistSelectionModel::sortedSelectedRows() const {
    QList<QModelIndex> rows = selectedRows(0);
    std::sort(rows.begin(), rows.end());
    return rows;
}

void sortModelIndexList(QList<QModelIndex>& indexes) {
    // Stable, so indexes in the same row but different columns keep their given order.
    std::stable_sort(indexes.begin(), indexes.end(),
                     [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
}

} // namespace tessarine
