/*
 * Builds the framed table of one playlist and ties its view, header, row delegate and column
 * fitter together. The constructor sets up everything that needs no model; setModel() then hands
 * the model to the view and the fitter, puts the columns in their display order and runs
 * updateHeaders(), which runs again after a layout change or reset of the model. Edits start in
 * the view and are written by the delegate, which reports a changed transition back here so that
 * the row's duration can be locked or freed. Double clicks and drags are passed on as the
 * container's own signals.
 */
#include "common/playlists/playlistcontainer.h"

#include "common/models/playlistmodel.h"
#include "common/playlists/playlistdelegate.h"
#include "common/playlists/playlistheader.h"
#include "common/playlists/playlistview.h"
#include "common/widgets/columnfitter.h"
#include "common/widgets/textsize.h"

#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>

#include <utility>

namespace tessarine {

namespace {
// In pixels. The vertical header is fixed at this size, so the rows do not follow the delegate's
// height hint.
constexpr int kRowHeight = 28;
// Visual positions swapped, in this order, to reach the column order of the table.
constexpr std::pair<int, int> kSectionSwaps[] = {{9, 1}, {5, 2}, {6, 3}, {7, 4},
                                                 {9, 5}, {9, 6}, {8, 7}, {10, 8}};
} // namespace

PlaylistContainer::PlaylistContainer(QSet<PlaybackViewMode> modes, bool editable, QWidget* parent)
    : ZvFrame(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    view_ = new PlaylistView(this);
    if (modes.contains(PlaybackViewMode::Preview)) {
        view_->setPlaceholderText(tr("Insert items from Collections tab to build playlist."));
        // Editors open only when two conditions agree: these triggers, chosen by mode, and the
        // delegate's editable flag, without which it creates no editor.
        view_->setEditTriggers(QAbstractItemView::AllEditTriggers);
    } else {
        view_->setPlaceholderText(tr("Take from Preview or drag a playlist here."));
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    }

    // The view has to be the parent: the delegate finds the table through its parent, and without
    // it draws no cell lines or borders and writes no edits.
    delegate_ = new PlaylistDelegate(modes, view_);
    delegate_->setIsEditable(editable);
    view_->setItemDelegate(delegate_);
    // A row's transition duration is editable exactly when its transition is no direct cut.
    connect(delegate_, &PlaylistDelegate::transitionChanged, this,
            [this](const QModelIndex& index, bool isDirectCut) {
                // With no model, or one of another class, the signal is dropped.
                if (auto* model = qobject_cast<PlaylistModel*>(view_->model()))
                    model->setTransitionDurationEditable(index.row(), !isDirectCut, true);
            });

    view_->setAlternatingRowColors(true);
    view_->setCornerButtonEnabled(false);
    view_->setShowGrid(false);
    view_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view_->verticalHeader()->setDefaultSectionSize(kRowHeight);
    view_->verticalHeader()->hide();
    view_->setSelectionBehavior(QAbstractItemView::SelectRows);
    view_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view_->setWordWrap(false);
    // The delegate shortens the media names itself when it paints them.
    view_->setTextElideMode(Qt::ElideNone);
    view_->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view_->setMouseTracking(true);

    header_ = new PlaylistHeader(Qt::Horizontal, view_);
    view_->setHorizontalHeader(header_);
    // Never sorted from the header: rows keep the playlist's order.
    header_->setSectionsClickable(false);
    header_->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    fitter_ = new ColumnFitter(view_,
                               {PlaylistModel::NumberColumn, PlaylistModel::EndActionColumn,
                                PlaylistModel::TransitionColumn, PlaylistModel::RuntimeBeforeColumn,
                                PlaylistModel::RuntimeAfterColumn, PlaylistModel::MediaStateColumn,
                                PlaylistModel::MediaColumn, PlaylistModel::DurationColumn,
                                PlaylistModel::TransitionDurationColumn});
    // Beside narrow feeds the media names give way, so that the edge cuts no column in two.
    fitter_->setFillColumn(PlaylistModel::MediaColumn);
    // Narrower still, the pictures give way to the names.
    fitter_->setGivingWayColumn(PlaylistModel::ThumbnailColumn);

    layout->addWidget(view_);
    connect(view_, &PlaylistView::doubleClicked, this, &PlaylistContainer::handleEntryDoubleClick);
    connect(view_, &PlaylistView::dragStarted, this, &PlaylistContainer::handleDragStarted);
}

PlaylistView* PlaylistContainer::list() const { return view_; }
PlaylistHeader* PlaylistContainer::header() const { return header_; }

void PlaylistContainer::setModel(QAbstractItemModel* model) {
    // The view comes first: the header has no sections to swap until the view has its model.
    view_->setModel(model);
    fitter_->setModel(model);
    // The pairs are visual positions, and each swap works on the result of the one before. After
    // {9, 1} the thumbnail (9) stands second and the end action (1) tenth; after all eight, the
    // logical columns read 0, 9, 5, 6, 7, 1, 2, 8, 10, 3, 4 from left to right. That outcome
    // depends on a header that is still in logical order when the loop starts.
    for (const auto& [from, to] : kSectionSwaps)
        header_->swapSections(from, to);
    updateHeaders();
    // Unique, so that setting the same model again does not run updateHeaders() twice for one
    // change.
    connect(model, &QAbstractItemModel::layoutChanged, this, &PlaylistContainer::updateHeaders,
            Qt::UniqueConnection);
    connect(model, &QAbstractItemModel::modelReset, this, &PlaylistContainer::updateHeaders,
            Qt::UniqueConnection);
}

// Call this after setModel(): a view that is given a model makes a selection model of its own,
// which would replace this one.
void PlaylistContainer::setSelectionModel(QItemSelectionModel* selectionModel) {
    view_->setSelectionModel(selectionModel);
}

void PlaylistContainer::setObjectNames(const QString& name) {
    setObjectName(name);
    view_->setObjectName(name + QStringLiteral("-playlist"));
}

void PlaylistContainer::updateHeaders() {
    // Sections 0 to 8 follow their contents through the fitter, which measures only what
    // changed; the header's own resize-to-contents mode would measure a thousand rows of each
    // on every cell change. An empty table keeps their widths.
    for (int section = 0; section <= PlaylistModel::TransitionDurationColumn; ++section)
        header_->setSectionResizeMode(section, QHeaderView::Fixed);
    header_->setSectionResizeMode(PlaylistModel::ThumbnailColumn, QHeaderView::Fixed);
    // The two runtime columns hidden below stand at the right end, so the section that stretches
    // is the size column.
    header_->setStretchLastSection(true);
    view_->hideColumn(PlaylistModel::RuntimeAfterColumn);
    view_->hideColumn(PlaylistModel::RuntimeBeforeColumn);
    view_->setTextSize(configuredFontSize());
    // Asked for last, once the resize modes, the hidden columns and the text size are settled.
    fitter_->scheduleRefit();
}

QSize PlaylistContainer::sizeHint() const {
    QSize hint = ZvFrame::sizeHint();
    const int rows = view_->model() ? view_->model()->rowCount() : 0;
    // The extra row makes room for the header: ten rows of 28 pixels give 11 * 28 = 308.
    int height = (rows + 1) * view_->rowHeight(0);
    if (view_->horizontalScrollBar()->isVisible())
        height += view_->horizontalScrollBar()->height();
    hint.setHeight(height);
    return hint;
}

void PlaylistContainer::handleEntryDoubleClick(QModelIndex index) {
    Q_EMIT entryDoubleClick(index);
}

void PlaylistContainer::handleDragStarted(QModelIndex index) { Q_EMIT entryDragStarted(index); }

} // namespace tessarine
