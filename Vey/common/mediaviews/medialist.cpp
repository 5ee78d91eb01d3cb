/*
 * Assembles a table view, its header, a cell delegate and a column fitter into one frame. setModel
 * hands the model to the view and the fitter and then sets the root, and setRoot also prepares the
 * header's sections, which exist only once there is a model. Column widths come from the fitter,
 * so the header itself is kept from resizing the sized sections. Activation, context menu requests
 * and drags in the view leave as this widget's signals.
 */
#include "common/mediaviews/medialist.h"

#include "common/mediaviews/medialibrarylistdelegate.h"
#include "common/mediaviews/medialistheader.h"
#include "common/mediaviews/medialistview.h"
#include "common/widgets/columnfitter.h"
#include "common/widgets/textsize.h"

#include <QtGui/QRegion>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QVBoxLayout>

#include <iterator>

namespace tessarine {

namespace {
constexpr int kFixedRowHeight = 28;
constexpr int kDragRectWidth = 50;
constexpr int kDragColumn = 1;
// Shown at their contents' width; the rest hidden (spare state, infinite flag, URL).
constexpr int kSizedSections[] = {0, 1, 2, 4, 5, 7, 8};
// Together with the list above this names sections 0 to 9 once each; a new model column belongs in
// one of the two.
constexpr int kHiddenSections[] = {3, 6, 9};
} // namespace

// Header and delegate get the view as parent. The delegate depends on it, as it finds the header
// through its parent.
MediaList::MediaList(QWidget* parent)
    : ZvFrame(parent), view_(new MediaListView(this)),
      header_(new MediaListHeader(Qt::Horizontal, view_)),
      delegate_(new MediaLibraryListDelegate(view_)),
      fitter_(new ColumnFitter(view_,
                               QList<int>(std::begin(kSizedSections), std::end(kSizedSections)))) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);

    view_->setItemDelegate(delegate_);
    view_->setContextMenuPolicy(Qt::CustomContextMenu);
    view_->setAlternatingRowColors(true);
    view_->setCornerButtonEnabled(false);
    view_->setShowGrid(false);
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView* rows = view_->verticalHeader();
    rows->hide();
    rows->setSectionResizeMode(QHeaderView::Fixed);
    rows->setDefaultSectionSize(kFixedRowHeight);

    view_->setHorizontalHeader(header_);
    header_->setSectionsClickable(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);

    connect(view_, &QWidget::customContextMenuRequested, this, [this] { Q_EMIT contextMenu(); });
    connect(view_, &QAbstractItemView::activated, this,
            [this](const QModelIndex& index) { Q_EMIT mediaDirectPlay(index); });
    connect(view_, &MediaListView::dragStarted, this, &MediaList::entryDragStarted);
}

void MediaList::setObjectNames(const QString& name) {
    view_->setObjectName(name);
    header_->setObjectName(name + QStringLiteral("-header"));
}

void MediaList::setModel(QAbstractItemModel* model) {
    // The view needs the model first: setRoot returns early without one, and the root index has to
    // belong to the view's model.
    view_->setModel(model);
    fitter_->setModel(model);
    setRoot(model ? model->index(0, 0) : QModelIndex());
    // Applies the configured text size again with each new model.
    view_->setTextSize(configuredFontSize());
}

void MediaList::setRoot(const QModelIndex& index) {
    view_->setRootIndex(index);
    // Without a model the header has no sections, and the calls below address sections by number.
    if (!view_->model())
        return;
    // As wide as their contents, measured by the fitter: the header's own mode measured a
    // thousand rows again on every restyle, move and cell change.
    for (int section : kSizedSections)
        header_->setSectionResizeMode(section, QHeaderView::Fixed);
    for (int section : kHiddenSections)
        header_->setSectionHidden(section, true);
    // The last visible section takes the width left over, although its mode was set to fixed
    // above.
    header_->setStretchLastSection(true);
}

QModelIndex MediaList::getRoot() const { return view_->rootIndex(); }

void MediaList::setSelectionModel(QItemSelectionModel* selectionModel) {
    view_->setSelectionModel(selectionModel);
}

void MediaList::setSelectionMode(QAbstractItemView::SelectionMode mode) {
    view_->setSelectionMode(mode);
}

void MediaList::entryDragStarted(QModelIndex& index) {
    const QRect rect = view_->visualRect(index);
    // Cuts the row's cell down to what can be seen, so a row half scrolled out gives a lower drag
    // rectangle.
    const QRect visible = rect.intersected(view_->viewport()->visibleRegion().boundingRect());
    // Left edge from the thumbnail column, wherever it now stands, with a fixed width of 50. The
    // top lies one row height below the visible part's top: a row at 56 that is 28 high gives 84.
    QRect dragRect(view_->columnViewportPosition(kDragColumn), visible.top() + rect.height(),
                   kDragRectWidth, visible.height());
    Q_EMIT handleDragStarted(dragRect);
}

} // namespace tessarine
