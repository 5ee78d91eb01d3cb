#pragma once
// Keeps chosen columns of a table as wide as their contents, as the header's resize-to-contents
// mode does, without that mode's cost: it measures up to a thousand rows of every such column on
// each cell change. Here the rows are measured as a whole only when rows come, go or move, the
// viewport's height or the text changes; a changed cell measures its own row alone, widening its
// column, or narrowing it when that row was the widest one measured. The rows are those under
// the view's root index, measured again once another root is shown.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <vector>

class QAbstractItemModel;
class QModelIndex;
class QTableView;

namespace tessarine {

class VEY_EXPORT ColumnFitter : public QObject {
public:
    // Fits the given logical columns of the view's horizontal header; a child of the view.
    ColumnFitter(QTableView* view, QList<int> columns);

    // Follows the view's model from now on and measures it before the view next paints.
    void setModel(QAbstractItemModel* model);
    // Measures every row again before the view next paints.
    void scheduleRefit();
    // One of the fitted columns, a column of names, takes the room the others leave: where the
    // columns are wider than the view, it widens until the view's right edge falls between two
    // columns, or narrows to the room left beside the columns before it (never below its
    // header's width), its cells then eliding. No column is then cut in two by the edge.
    void setFillColumn(int column);
    // A column (pictures, say) that hides while the view is too narrow for the columns before
    // the fill column and the fill column's title, so that the edge cuts none of them.
    void setGivingWayColumn(int column);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refit();
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void onRowsChanged(const QModelIndex& parent);
    int cellWidth(int row, int column) const;
    bool fitted(int slot) const;
    // Sets the column of the slot to its widest cell, or its header when that is wider.
    void apply(int slot);
    // The width the fill column takes in the view's width, from the sizes of the others.
    void fill();
    void giveWay();
    int& width(int row, int slot) {
        return widths_[size_t(row) * size_t(columns_.size()) + size_t(slot)];
    }

    QTableView* view_;
    QList<int> columns_;
    QPointer<QAbstractItemModel> model_;
    // The root the widths were measured under.
    QPersistentModelIndex root_;
    // The measured width of each cell, row by row, in the order of columns_; -1: not measured.
    std::vector<int> widths_;
    // The widest measured cell of each column; -1: none measured.
    std::vector<int> widest_;
    int rows_ = 0;
    bool refitPending_ = false;
    int viewportHeight_ = -1;
    int viewportWidth_ = -1;
    int fillColumn_ = -1;
    // What the fill column's contents need, as measured last; -1: not measured.
    int fillNatural_ = -1;
    int givingWay_ = -1;
    // The giving-way column's width while it is hidden.
    int givingWaySize_ = 0;
    QTimer refitTimer_;
};

} // namespace tessarine
