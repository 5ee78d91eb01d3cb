#include "common/mediaviews/medialistview.h"

#include "common/models/medialibrarymodel.h"

#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHeaderView>

namespace tessarine {

namespace {
struct TableMetrics {
    int thumbnailWidth;
    int stateWidth;
    int rowHeight;
};
constexpr TableMetrics kTableMetrics[] = {{40, 20, 23}, {50, 24, 28}, {56, 28, 32}, {69, 35, 39}};
constexpr int kThumbnailColumn = 1;
constexpr int kStateColumn = 2;
} // namespace

MediaListView::MediaListView(QWidget* parent) : ZvTableView(parent) {}

QModelIndexList MediaListView::selectedRows() const {
    return selectionModel() ? selectionModel()->selectedRows(0) : QModelIndexList();
}

void MediaListView::scrollTo(const QModelIndex&, ScrollHint) {
    // The operator scrolls; selecting a slot elsewhere must not move the table.
}

void MediaListView::setTextSize(const FontSize& size) {
    ZvTableView::setTextSize(size);
    if (size < Small || size > Huge)
        return;
    const TableMetrics& metrics = kTableMetrics[size];
    setColumnWidth(kThumbnailColumn, metrics.thumbnailWidth);
    setColumnWidth(kStateColumn, metrics.stateWidth);
    // Rows made later (another collection shown) get the height too.
    verticalHeader()->setDefaultSectionSize(metrics.rowHeight);
    updateRowHeight(metrics.rowHeight);
}

void MediaListView::mousePressEvent(QMouseEvent* event) {
    dragAllowed_ = false;
    pressPosition_ = event->position().toPoint();
    pressedIndex_ = indexAt(pressPosition_);
    ZvTableView::mousePressEvent(event);
    // Only a slot with media has a state: empty positions are not dragged.
    if (pressedIndex_.isValid() &&
        !pressedIndex_.data(MediaLibraryModel::StateRole).toString().trimmed().isEmpty())
        dragAllowed_ = true;
}

void MediaListView::mouseMoveEvent(QMouseEvent* event) {
    // Not passed on: dragging over rows must not extend the selection.
    if (!dragAllowed_ || !(event->buttons() & Qt::LeftButton))
        return;
    if ((event->position().toPoint() - pressPosition_).manhattanLength() <
        QApplication::startDragDistance())
        return;
    // One drag per press: the drag starts on a later turn of the event loop, and further moves
    // before it takes the pointer would queue more.
    dragAllowed_ = false;
    QModelIndex index = pressedIndex_;
    Q_EMIT dragStarted(index);
}

void MediaListView::contextMenuEvent(QContextMenuEvent*) { Q_EMIT openContextMenu(); }

} // namespace tessarine
