/*
 * Extends a selection instead of replacing it and passes selection changes on as count changes.
 * selectAll works out the row span and hands it to selectRange, which does the merging.
 */
#include "common/models/selectionmodel.h"

namespace tessarine {

SelectionModel::SelectionModel(QAbstractItemModel* model, QObject* parent)
    : QItemSelectionModel(model, parent) {
    connect(this, &QItemSelectionModel::selectionChanged, this,
            &SelectionModel::selectionCountChanged);
}

SelectionModel::~SelectionModel() = default;

qsizetype SelectionModel::selectionCount() const { return selection().count(); }

void SelectionModel::selectRange(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // The union is built first and set in one call, so observers get one change. Adding rows 2 to
    // 4 to a selected 0 to 3 covers 0 to 4.
    QItemSelection range(topLeft, bottomRight);
    range.merge(selection(), QItemSelectionModel::Select);
    select(range, QItemSelectionModel::ClearAndSelect);
}

void SelectionModel::selectAll(const QModelIndex& parent) {
    const QAbstractItemModel* itemModel = model();
    if (!itemModel)
        return;
    // Counted under parent: the root's count would name rows that parent may not have.
    const int rows = itemModel->rowCount(parent);
    if (rows <= 0)
        return;
    selectRange(itemModel->index(0, 0, parent), itemModel->index(rows - 1, 0, parent));
}

} // namespace tessarine

#include "moc_selectionmodel.cpp"
