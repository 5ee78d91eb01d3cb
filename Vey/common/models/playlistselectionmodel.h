#pragma once
// The selection of a playlist table, whose rows the editor's insertions are placed by.
#include "common/vey_export.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QList>
#include <QtCore/QModelIndex>

namespace tessarine {

class VEY_EXPORT PlaylistSelectionModel : public QItemSelectionModel {
public:
    PlaylistSelectionModel(QAbstractItemModel* model, QObject* parent = nullptr);

    // The selected rows (column 0), top to bottom.
    QList<QModelIndex> sortedSelectedRows() const;
};

// Sorts by row alone.
VEY_EXPORT void sortModelIndexList(QList<QModelIndex>& indexes);

} // namespace tessarine
