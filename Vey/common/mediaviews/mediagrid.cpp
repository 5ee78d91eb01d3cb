/*
 * Puts a list view and its tile delegate into one frame and keeps the tile size in step with the
 * frame's width. The model, root index and selection model go straight to the view, which asks the
 * delegate to size and paint the tiles. The width reaches the delegate in resizeEvent, so before
 * the first resize it works with its initial tile size. User actions in the view come back out as
 * the grid's own signals.
 */
#include "common/mediaviews/mediagrid.h"

#include "common/mediaviews/mediagriddelegate.h"
#include "common/widgets/zvlistview.h"

#include <QtWidgets/QVBoxLayout>

namespace tessarine {

MediaGrid::MediaGrid(QWidget* parent)
    : ZvFrame(parent), view_(new ZvListView(this)), delegate_(new MediaGridDelegate(view_)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    view_->setItemDelegate(delegate_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setViewMode(QListView::IconMode);
    // Tiles stay where the layout puts them: the view's own dragging would move them about.
    view_->setMovement(QListView::Static);
    view_->setResizeMode(QListView::Adjust);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view_->setWrapping(true);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);

    connect(view_, &QWidget::customContextMenuRequested, this, [this] { Q_EMIT contextMenu(); });
    connect(view_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { Q_EMIT mediaDirectPlay(index); });
    connect(view_, &ZvListView::dragStarted, this, &MediaGrid::entryDragStarted);
}

void MediaGrid::setModel(QAbstractItemModel* model) {
    view_->setModel(model);
    setRoot(model ? model->index(0, 0) : QModelIndex());
}

void MediaGrid::setRoot(const QModelIndex& index) { view_->setRootIndex(index); }

void MediaGrid::setSelectionModel(QItemSelectionModel* selectionModel) {
    view_->setSelectionModel(selectionModel);
}

void MediaGrid::setObjectNames(const QString& name) { view_->setObjectName(name); }

void MediaGrid::entryDragStarted(QModelIndex& index) {
    // In the viewport's coordinates, and a named variable because the signal takes a reference
    // that is not const.
    QRect rect = view_->visualRect(index);
    Q_EMIT handleDragStarted(rect);
}

void MediaGrid::resizeEvent(QResizeEvent* event) {
    ZvFrame::resizeEvent(event);
    view_->setWrapping(true);
    // The frame's full width goes in; the delegate takes off the allowance for margins and scroll
    // bar itself.
    delegate_->setGridWidth(width());
}

} // namespace tessarine

#include "moc_mediagrid.cpp"
