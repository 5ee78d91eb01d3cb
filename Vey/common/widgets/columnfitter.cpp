/*
 * Keeps chosen columns of a table view as wide as their contents. Model signals, view events and
 * the setters mark a refit as pending and start a zero-interval timer; the viewport's next paint
 * or the timer, whichever comes first, runs refit(), which fills a cache of cell widths and sizes
 * the columns through apply(). Small cell changes go through onDataChanged(), which updates the
 * same cache instead. Both end in fill(), which must come last because the fill column's width
 * follows from the others', and which first lets giveWay() hide or show one column.
 */
#include "common/widgets/columnfitter.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QEvent>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <numeric>

namespace tessarine {

namespace {
// A change of this many rows at once is measured as a whole, later, like a reset.
constexpr int kManyRows = 64;
} // namespace

ColumnFitter::ColumnFitter(QTableView* view, QList<int> columns)
    : QObject(view), view_(view), columns_(std::move(columns)) {
    refitTimer_.setSingleShot(true);
    // A zero interval fires once control is back in the event loop, so a burst of model changes
    // costs one measurement.
    refitTimer_.setInterval(0);
    connect(&refitTimer_, &QTimer::timeout, this, &ColumnFitter::refit);
    // The view itself gets Show, FontChange and StyleChange, while paints and resizes of the cell
    // area arrive at its viewport.
    view_->installEventFilter(this);
    view_->viewport()->installEventFilter(this);
}

void ColumnFitter::setModel(QAbstractItemModel* model) {
    // Cuts only the links to this object; otherwise the former model would go on triggering
    // refits.
    if (model_)
        disconnect(model_, nullptr, this, nullptr);
    model_ = model;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &ColumnFitter::scheduleRefit);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ColumnFitter::scheduleRefit);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex& parent) { onRowsChanged(parent); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex& parent) { onRowsChanged(parent); });
        connect(model, &QAbstractItemModel::rowsMoved, this,
                [this](const QModelIndex& source, int, int, const QModelIndex& destination) {
                    // A move can leave one parent and enter another, and either may be the root
                    // shown.
                    onRowsChanged(source);
                    onRowsChanged(destination);
                });
        connect(model, &QAbstractItemModel::headerDataChanged, this, &ColumnFitter::scheduleRefit);
        connect(model, &QAbstractItemModel::dataChanged, this,
                [this](const QModelIndex& topLeft, const QModelIndex& bottomRight) {
                    onDataChanged(topLeft, bottomRight);
                });
    }
    scheduleRefit();
}

void ColumnFitter::scheduleRefit() {
    refitPending_ = true;
    refitTimer_.start();
}

bool ColumnFitter::eventFilter(QObject* watched, QEvent* event) {
    // The root is compared at each paint because none of the connected model signals tells of a
    // new root index. The refit runs before the event is passed on, so the paint already uses the
    // new widths.
    if (watched == view_->viewport()) {
        // The operator sees the columns fitted in this very paint, under the root shown now.
        if (event->type() == QEvent::Paint && (refitPending_ || root_ != view_->rootIndex()))
            refit();
        else if (event->type() == QEvent::Resize) {
            if (view_->viewport()->height() != viewportHeight_) {
                // Other rows come into view: the header's mode measures around those in view.
                viewportHeight_ = view_->viewport()->height();
                scheduleRefit();
            }
            // Measured cell widths do not depend on the viewport's width, so only the fill column
            // is worked out again.
            if (view_->viewport()->width() != viewportWidth_) {
                viewportWidth_ = view_->viewport()->width();
                fill();
            }
        }
    } else if (watched == view_ &&
               (event->type() == QEvent::Show || event->type() == QEvent::FontChange ||
                event->type() == QEvent::StyleChange)) {
        scheduleRefit();
    }
    return QObject::eventFilter(watched, event);
}

// Rows elsewhere in a tree (other collections of a library) change nothing shown.
void ColumnFitter::onRowsChanged(const QModelIndex& parent) {
    if (parent == view_->rootIndex())
        scheduleRefit();
}

// The header stretches its last section over the rest of the table itself.
bool ColumnFitter::fitted(int slot) const {
    // A slot is a position in columns_, not a column number. Walking from the right, the first
    // section not hidden is the one the header stretches, and that one is left to the header.
    const int column = columns_[slot];
    const QHeaderView* header = view_->horizontalHeader();
    if (view_->isColumnHidden(column))
        return false;
    if (!header->stretchLastSection())
        return true;
    for (int visual = header->count() - 1; visual >= 0; --visual) {
        const int logical = header->logicalIndex(visual);
        if (!header->isSectionHidden(logical))
            return logical != column;
    }
    return true;
}

int ColumnFitter::cellWidth(int row, int column) const {
    return view_->sizeHintForIndex(model_->index(row, column, root_)).width();
}

void ColumnFitter::refit() {
    // Cleared before measuring, so that a change signalled meanwhile schedules another run instead
    // of being lost.
    refitPending_ = false;
    refitTimer_.stop();
    QAbstractItemModel* model = model_.data();
    root_ = view_->rootIndex();
    // A model the view is not showing counts as having no rows, so none of its indexes reaches the
    // view.
    rows_ = model && model == view_->model() ? model->rowCount(root_) : 0;
    widths_.assign(size_t(rows_) * size_t(columns_.size()), -1);
    widest_.assign(size_t(columns_.size()), -1);
    // An empty table keeps the widths it has.
    if (rows_ == 0) {
        fill();
        return;
    }
    // The rows the header's own mode measures: those in view, then alternately one above and
    // one below them, up to its precision (every row when it is negative).
    const int precision = view_->horizontalHeader()->resizeContentsPrecision();
    // A precision of 0 still measures one row.
    const int limit = precision < 0 ? rows_ : std::max(precision, 1);
    // rowAt() gives -1 where there is no row: above that means starting at row 0, below that the
    // rows end before the viewport does, so the last row is taken.
    const int top = std::max(0, view_->rowAt(0));
    int bottom = view_->rowAt(view_->viewport()->height());
    if (!view_->isVisible() || bottom < 0)
        bottom = rows_ - 1;
    std::vector<int> rows;
    for (int row = top; row <= bottom && int(rows.size()) < limit; ++row)
        if (!view_->isRowHidden(row))
            rows.push_back(row);
    int above = top;
    int below = rows.empty() ? top - 1 : rows.back();
    while (int(rows.size()) < limit && (above > 0 || below < rows_ - 1)) {
        // An odd count takes the next row above, an even one the next below, and a side that has
        // run out leaves its turns to the other. With rows 10 to 13 in view and a limit of 6, rows
        // 14 and then 9 are added. Hidden rows are passed over without being counted.
        const int row = (rows.size() % 2 && above > 0) || below == rows_ - 1 ? --above : ++below;
        if (!view_->isRowHidden(row))
            rows.push_back(row);
    }
    for (int slot = 0; slot < columns_.size(); ++slot) {
        if (!fitted(slot))
            continue;
        for (int row : rows) {
            const int measured = cellWidth(row, columns_[slot]);
            width(row, slot) = measured;
            widest_[size_t(slot)] = std::max(widest_[size_t(slot)], measured);
        }
        apply(slot);
    }
    fill();
}

void ColumnFitter::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight) {
    // A pending refit will measure the changed cells anyway.
    if (refitPending_ || !model_ || topLeft.parent() != root_ || rows_ == 0)
        return;
    // The cache is indexed by row, so it holds only for the same root and row count; a row past
    // rows_ would reach outside widths_. Rows 0 to 63 are still measured here, rows 0 to 64 lead
    // to a refit.
    if (root_ != view_->rootIndex() || rows_ != model_->rowCount(root_) ||
        bottomRight.row() >= rows_ || bottomRight.row() - topLeft.row() >= kManyRows) {
        scheduleRefit();
        return;
    }
    for (int slot = 0; slot < columns_.size(); ++slot) {
        const int column = columns_[slot];
        if (column < topLeft.column() || column > bottomRight.column() || !fitted(slot))
            continue;
        int& widest = widest_[size_t(slot)];
        const int before = widest;
        bool narrower = false;
        for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
            // A row outside the refit's sample has -1 here; from now on its width counts too.
            const int old = width(row, slot);
            const int now = cellWidth(row, column);
            width(row, slot) = now;
            if (now > widest)
                widest = now;
            else if (old == before && now < old)
                narrower = true;
        }
        // The widest cell may have been this one: the widest of the others decides.
        if (narrower && widest == before) {
            widest = -1;
            for (int row = 0; row < rows_; ++row)
                widest = std::max(widest, width(row, slot));
        }
        if (widest != before)
            apply(slot);
    }
    fill();
}

void ColumnFitter::apply(int slot) {
    QHeaderView* header = view_->horizontalHeader();
    const int column = columns_[slot];
    // An unmeasured column counts as 0 and so falls back to its header's width. The extra pixel is
    // for the grid line.
    const int cells = std::max(widest_[size_t(slot)], 0) + (view_->showGrid() ? 1 : 0);
    const int size = std::clamp(std::max(cells, header->sectionSizeHint(column)),
                                header->minimumSectionSize(), header->maximumSectionSize());
    // The fill column's width follows from the others' once they are all set.
    if (column == fillColumn_) {
        fillNatural_ = size;
        return;
    }
    if (header->sectionSize(column) != size)
        header->resizeSection(column, size);
}

void ColumnFitter::setFillColumn(int column) {
    fillColumn_ = column;
    // Until the next measurement fill() uses the title's width. Only a column also listed in
    // columns_ gets a measured one.
    fillNatural_ = -1;
    scheduleRefit();
}

void ColumnFitter::setGivingWayColumn(int column) {
    givingWay_ = column;
    scheduleRefit();
}

void ColumnFitter::giveWay() {
    QHeaderView* header = view_->horizontalHeader();
    if (givingWay_ < 0 || givingWay_ >= header->count())
        return;
    const bool hidden = header->isSectionHidden(givingWay_);
    // Measured with the column shown, whether it is or not, so that hiding it changes nothing.
    int needed = std::clamp(header->sectionSizeHint(fillColumn_), header->minimumSectionSize(),
                            header->maximumSectionSize());
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical == fillColumn_)
            break;
        // A hidden section reports size 0, so the width saved on hiding stands in for it. With a
        // title of 80, this column 60 and another 100, the limit is 240 in both directions, and
        // the column does not flicker around it.
        if (logical == givingWay_)
            needed += hidden ? givingWaySize_ : header->sectionSize(logical);
        else if (!header->isSectionHidden(logical))
            needed += header->sectionSize(logical);
    }
    const int room = view_->viewport()->width();
    // A viewport without width is not taken as narrow.
    const bool narrow = room > 0 && room < needed;
    if (narrow == hidden)
        return;
    if (narrow) {
        givingWaySize_ = header->sectionSize(givingWay_);
        view_->hideColumn(givingWay_);
    } else {
        view_->showColumn(givingWay_);
    }
}

void ColumnFitter::fill() {
    // With the fill column hidden, the giving-way column also keeps its present state.
    if (fillColumn_ < 0 || view_->isColumnHidden(fillColumn_))
        return;
    giveWay();
    QHeaderView* header = view_->horizontalHeader();
    const int title = std::clamp(header->sectionSizeHint(fillColumn_), header->minimumSectionSize(),
                                 header->maximumSectionSize());
    const int natural = fillNatural_ >= 0 ? fillNatural_ : title;
    int lastShown = -1;
    for (int visual = header->count() - 1; visual >= 0 && lastShown < 0; --visual)
        if (!header->isSectionHidden(header->logicalIndex(visual)))
            lastShown = header->logicalIndex(visual);
    int before = 0;
    bool past = false;
    std::vector<int> after;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (header->isSectionHidden(logical))
            continue;
        if (logical == fillColumn_) {
            past = true;
            continue;
        }
        // A stretched last section counts with its own least width, not with what it got.
        const int size =
            logical == lastShown && header->stretchLastSection()
                ? std::max(header->minimumSectionSize(), header->sectionSizeHint(logical))
                : header->sectionSize(logical);
        if (past)
            after.push_back(size);
        else
            before += size;
    }
    const int room = view_->viewport()->width();
    int used = before + natural;
    int width = natural;
    // If everything fits, the natural width stays. Otherwise take a room of 500, 200 before, a
    // natural width of 150, and 100 and 120 after: 450 is used once the 100 fits, the 120 does
    // not, so the width becomes 150 + 500 - 450 = 200 and the edge falls right after the 100. With
    // 400 before, the column narrows to 100, or to its title if that is wider.
    if (room > 0 && used + std::accumulate(after.begin(), after.end(), 0) > room) {
        if (used > room) {
            width = std::max(room - before, title);
        } else {
            for (int size : after) {
                if (used + size > room)
                    break;
                used += size;
            }
            width = natural + room - used;
        }
    }
    if (header->sectionSize(fillColumn_) != width)
        header->resizeSection(fillColumn_, width);
}

} // namespace tessarine
