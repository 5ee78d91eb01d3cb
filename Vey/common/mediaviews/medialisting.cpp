/*
 * Shows one library collection at a time in a list and, if configured, a grid, which share one
 * sorted model and one selection model. A choice in the header, a requested item or a library
 * reset ends in selectCollectionIndex, which clears the selection and gives the views and the
 * header the new collection. Slot ids, URLs and drag data are derived from the shared selection
 * each time they are asked for. Play requests go to the session's signal relay and insertions to
 * its preview playlist editor; without a session these do nothing.
 */
#include "common/mediaviews/medialisting.h"

#include "common/dragdrop/mediamimedata.h"
#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/mediaviews/mediacollectionheader.h"
#include "common/mediaviews/mediagrid.h"
#include "common/mediaviews/medialist.h"
#include "common/mediaviews/mediamenu.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/sortedcollectionselectormodel.h"
#include "common/models/sortedlibrarymodel.h"
#include "common/session/session.h"
#include "common/session/signalrelay.h"
#include "common/widgets/zvdrag.h"
#include "util/mediautils.h"

#include <QtCore/QDebug>
#include <QtCore/QItemSelectionModel>
#include <QtCore/QMimeData>
#include <QtCore/QSignalBlocker>
#include <QtGui/QCursor>
#include <QtWidgets/QStackedWidget>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

namespace {

constexpr int kListingMargin = 6;
constexpr int kListingSpacing = 6;
const QPoint kDragHotSpot(25, 5);

// Joins several lambdas into one overload set for std::visit. An alternative of the variant that
// no handler accepts fails to compile, so a new identifier kind can't be overlooked.
template <class... Handlers>
struct MediaItemVisitor : Handlers... {
    using Handlers::operator()...;
};
// Lets the handler types be deduced from the braced list of lambdas, whose types can't be written
// out.
template <class... Handlers>
MediaItemVisitor(Handlers...) -> MediaItemVisitor<Handlers...>;

} // namespace

// Members are initialised in the order the class declares them, and some take earlier ones as
// arguments: the selection needs the sorted model, and the sorted selector needs the selector.
// Keep that order when moving a declaration. Without a session the library model and the provider
// are null, which the methods below check before using them.
MediaListing::MediaListing(QWidget* parent, MediaListingConfig config)
    : ZvFrame(parent), config_(config), layout_(new QVBoxLayout(this)),
      header_(new MediaCollectionHeader(this, {config.showContextMenu, config.showGrid})),
      libraryModel_(Session::instance() ? Session::instance()->mediaLibraryModel() : nullptr),
      sortedModel_(new SortedLibraryModel(this)),
      selection_(new QItemSelectionModel(sortedModel_, this)),
      selector_(new CollectionSelectorModel(
          Session::instance() ? Session::instance()->mediaLibraryProvider() : nullptr, this)),
      sortedSelector_(new SortedCollectionSelectorModel(selector_, this)),
      list_(new MediaList(this)), stack_(new QStackedWidget(this)) {
    layout_->setContentsMargins(kListingMargin, kListingMargin, kListingMargin, kListingMargin);
    layout_->setSpacing(kListingSpacing);

    sortedModel_->setSourceModel(libraryModel_);
    // This first reset comes before the selector's signals are connected below, so none of those
    // handlers run for it.
    selector_->reset();
    header_->setModel(sortedSelector_);

    // The selector resets on the same library reset, after the library model: what to show is
    // decided once both have.
    if (libraryModel_)
        connect(libraryModel_, &QAbstractItemModel::modelReset, this,
                &MediaListing::handleModelReset, Qt::QueuedConnection);
    connect(header_, &MediaCollectionHeader::collectionIndexChanged, this,
            &MediaListing::selectCollectionIndex);
    // The header is muted for the length of a selector reset. Otherwise an index change it reports
    // while its rows are replaced would reach selectCollectionIndex and switch the shown
    // collection.
    connect(selector_, &QAbstractItemModel::modelAboutToBeReset, this,
            [this] { header_->blockSignals(true); });
    connect(selector_, &QAbstractItemModel::modelReset, this,
            [this] { header_->blockSignals(false); });
    connect(selector_, &QAbstractItemModel::dataChanged, this, [this] {
        // Resetting the header's selection here refreshes the header only; with its signals
        // blocked it can't trigger a new collection choice.
        const QSignalBlocker blocker(header_);
        header_->resetSelection();
    });

    // The grid goes into the stack before the list, so it is page 0 and the list page 1; without a
    // grid the list is page 0. The header's tab number is used directly as the page index below,
    // so the order of the pages must match the tabs.
    if (config_.showGrid) {
        grid_ = new MediaGrid(this);
        grid_->setObjectNames(QStringLiteral("mediaPanelWidget-collections-grid"));
        grid_->setModel(sortedModel_);
        grid_->setSelectionModel(selection_);
        connect(grid_, &MediaGrid::mediaDirectPlay, this, &MediaListing::directPlay);
        connect(grid_, &MediaGrid::contextMenu, this, [this] { openMediaMenu(false); });
        connect(grid_, &MediaGrid::handleDragStarted, this, &MediaListing::doDrag);
        stack_->addWidget(grid_);
    }
    list_->setObjectNames(QStringLiteral("mediaPanelWidget-collections-list"));
    list_->setModel(sortedModel_);
    list_->setSelectionModel(selection_);
    list_->setSelectionMode(config_.allowMultiSelection ? QAbstractItemView::ExtendedSelection
                                                        : QAbstractItemView::SingleSelection);
    connect(list_, &MediaList::mediaDirectPlay, this, &MediaListing::directPlay);
    connect(list_, &MediaList::contextMenu, this, [this] { openMediaMenu(false); });
    connect(list_, &MediaList::handleDragStarted, this, &MediaListing::doDrag);
    stack_->addWidget(list_);

    connect(header_, &MediaCollectionHeader::tabChanged, stack_, &QStackedWidget::setCurrentIndex);
    connect(header_, &MediaCollectionHeader::contextMenu, this, [this] { openMediaMenu(true); });
    // The selection is shared, so one connection covers both views. The signal carries the whole
    // selection as slot ids, not just the part that changed.
    connect(selection_, &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT mediasSelected(getSelectedSlotIds()); });

    layout_->addWidget(header_);
    layout_->addWidget(stack_, 1);
    // Comes last because choosing a collection sets the root of the views and the index of the
    // header, which must have their models by then.
    showFirstCollection();
}

MediaListing::~MediaListing() = default;

// A listing made while the library is already there shows its first collection; a reset of the
// library is what shows one otherwise.
void MediaListing::showFirstCollection() {
    if (sortedSelector_->rowCount() > 0)
        selectCollectionIndex(0);
}

// Repeats the last request against the refilled library, so a collection that was absent when it
// was asked for is shown once it exists.
void MediaListing::handleModelReset() { selectMediaItem(requested_); }

void MediaListing::selectMediaItem(const MediaItemIdentifier& item) {
    // Stored before any check, so the request outlives a failed lookup. When handleModelReset
    // calls, the item is this very member: the assignment is then to itself, and the replacement
    // in the invalid case changes the item too, so it must not be read after that.
    requested_ = item;
    if (!isValid(item)) {
        qWarning() << "Invalid media identifier";
        requested_ = CollectionIdentifier{0};
        selectCollectionIndex(0);
        return;
    }
    std::visit(MediaItemVisitor{[this](const CollectionIdentifier& collection) {
                                    // The lookup fails when no row has the number or the row's
                                    // collection has no place in the sorted model. The first row
                                    // is shown instead, while the request stays remembered for the
                                    // next reset.
                                    if (!selectCollectionNumber(collection.collection))
                                        selectCollectionIndex(0);
                                },
                                [this](const SlotIdentifier& slot) {
                                    // The collection must come first, since a slot is looked up
                                    // under the list's root. If the slot isn't found, the
                                    // collection stays shown with nothing selected.
                                    if (selectCollectionNumber(slot.collection))
                                        selectSlotNumber(slot.slot);
                                    else
                                        selectCollectionIndex(0);
                                },
                                // Remembered only: playlists are not shown here.
                                [](const PlaylistIdentifier&) {},
                                [](const EntryIdentifier&) {
                                }},
               item);
}

bool MediaListing::selectCollectionIndex(int row) {
    // Cleared before the row is checked, so even a call with a row out of range drops the
    // selection.
    clearSelection();
    if (row < 0 || row >= sortedSelector_->rowCount()) {
        qDebug() << "Unable to select invalid model row" << row;
        return false;
    }
    // The drop-down is sorted, so its row says nothing about the place in the library; the
    // collection number links the two. Collection 3 is row 2 of the library model, and that index
    // is then mapped into the sorted model the views use.
    const int number =
        sortedSelector_->index(row, 0).data(CollectionSelectorModel::CollectionNumberRole).toInt();
    currentCollection_ = number;
    const QModelIndex root = libraryModel_
                                 ? sortedModel_->mapFromSource(libraryModel_->index(number - 1, 0))
                                 : QModelIndex();
    if (!root.isValid())
        return false;
    if (grid_)
        grid_->setRoot(root);
    list_->setRoot(root);
    // The header is told the row under a blocker because its index signal is connected to this
    // method, which would otherwise be entered again.
    const QSignalBlocker blocker(header_);
    header_->setCollectionIndex(row);
    return true;
}

bool MediaListing::selectCollectionNumber(int number) {
    // Searches row by row because the numbers need not match the sorted rows. The first match
    // decides the result.
    for (int row = 0; row < sortedSelector_->rowCount(); ++row) {
        if (sortedSelector_->index(row, 0)
                .data(CollectionSelectorModel::CollectionNumberRole)
                .toInt() == number)
            return selectCollectionIndex(row);
    }
    return false;
}

bool MediaListing::selectSlotNumber(int slot) {
    // Slot numbers count from 1 and rows from 0, so slot 5 is looked up as row 4 under the list's
    // root. Slot 0 becomes row -1, which gives an invalid index and false.
    const QModelIndex index = sortedModel_->index(slot - 1, 0, list_->getRoot());
    if (!index.isValid())
        return false;
    // Select without Clear keeps slots that are already selected. Rows is needed because
    // selectedRows reports a row only if all its columns are selected.
    selection_->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    return true;
}

int MediaListing::currentCollectionNumber() const { return currentCollection_; }

void MediaListing::clearSelection() { selection_->clearSelection(); }

QList<QModelIndex> MediaListing::selectedRows() const { return selection_->selectedRows(0); }

SlotIdentifier MediaListing::slotIdOf(const QModelIndex& index) const {
    // Mapping to the source is valid only for indexes of the sorted model. An invalid index has no
    // model and so ends here too.
    if (!libraryModel_ || index.model() != sortedModel_)
        return {};
    return libraryModel_->slotIdForModelIndex(sortedModel_->mapToSource(index));
}

QList<SlotIdentifier> MediaListing::getSelectedSlotIds() const {
    QList<SlotIdentifier> ids;
    for (const QModelIndex& row : selectedRows()) {
        const SlotIdentifier id = slotIdOf(row);
        // Drops the empty identifier that slotIdOf gives for an index it can't map.
        if (id.collection > 0 && id.slot > 0)
            ids.append(id);
    }
    return ids;
}

QStringList MediaListing::getSelectedMediaUrls() const {
    QStringList urls;
    for (const SlotIdentifier& id : getSelectedSlotIds())
        urls.append(media::MediaUtils::toSlotUrl(id.collection, id.slot));
    return urls;
}

QMimeData* MediaListing::createDragData() const {
    Session* session = Session::instance();
    MediaLibraryProvider* provider = session ? session->mediaLibraryProvider() : nullptr;
    if (!provider)
        return nullptr;
    QList<QJsonObject> items;
    for (const SlotIdentifier& id : getSelectedSlotIds()) {
        // The provider can have no slot for a selected position; such positions are left out and
        // the others still go into the drag.
        if (const std::shared_ptr<GuiMediaSlot> slot = provider->slot(id))
            items.append(slot->toJson());
    }
    // Empty positions alone make nothing to drop.
    if (items.isEmpty())
        return nullptr;
    return createMimeData(items, MimeItemCategory::MediaItems, MediaItemType::Slot);
}

void MediaListing::doDrag(QRect& visualRect) {
    if (!config_.allowDrag)
        return;
    // Null when there is no provider or none of the selected positions holds a slot, in which case
    // no drag starts.
    QMimeData* data = createDragData();
    if (!data)
        return;
    auto* drag = new ZvDrag(this);
    drag->setMimeData(data);
    // The rectangle is the page's; the pages sit below the header and the layout's spacing.
    drag->setPixmap(grab(visualRect.translated(stack_->geometry().topLeft())));
    drag->setHotSpot(kDragHotSpot);
    drag->startDrag(Qt::CopyAction | Qt::MoveAction);
}

// Both views and the menu's preview entry end here, so the one option switches off all three ways
// to play.
void MediaListing::directPlay(const QModelIndex& index) {
    if (!config_.allowDirectPlay)
        return;
    if (Session* session = Session::instance(); session && session->signalRelay())
        session->signalRelay()->handleDirectPlay(index);
}

// Makes a new menu for each opening, so no entries or selection carry over from the last one. The
// header asks for the collection entries, the views don't.
void MediaListing::openMediaMenu(bool withCollectionOptions) {
    if (!config_.showContextMenu)
        return;
    auto* menu = new MediaMenu(this);
    connect(menu, &MediaMenu::doPreview, this, &MediaListing::directPlay);
    connect(menu, &MediaMenu::doInsertBefore, this, &MediaListing::insertBefore);
    connect(menu, &MediaMenu::doReplace, this, &MediaListing::replace);
    connect(menu, &MediaMenu::doInsertAfter, this, &MediaListing::insertAfter);
    connect(menu, &MediaMenu::doInsertEnd, this, &MediaListing::insertEnd);
    connect(menu, &MediaMenu::doRename, header_, &MediaCollectionHeader::editCollectionName);
    connect(menu, &MediaMenu::editCollectionRequested, this, [this] {
        // The number is -1 until a collection has been chosen, and there is nothing to edit then.
        if (currentCollection_ >= 0)
            Q_EMIT collectionEditRequested(currentCollection_);
    });
    // A chosen action is triggered after the menu hid: the deletion waits for the event loop.
    connect(menu, &QMenu::aboutToHide, menu, &QObject::deleteLater);
    // The options and the selection must be set before the popup, because the menu builds its
    // entries and works out their enabled states when it is shown.
    menu->setShowCollectionOptions(withCollectionOptions);
    menu->setSelection(selectedRows());
    // Returns at once instead of waiting for a choice, so the menu has to outlive this method and
    // is deleted through its hide signal.
    menu->popup(QCursor::pos());
}

namespace {

PlaylistEditorModel* listingPreviewEditor() {
    Session* session = Session::instance();
    return session ? session->previewPlaylistEditorModel() : nullptr;
}

} // namespace

// This and the three methods below read the listing's selection when the action is triggered, not
// the copy given to the menu, which serves the enabled states and the preview.
void MediaListing::insertBefore() {
    if (PlaylistEditorModel* editor = listingPreviewEditor())
        editor->doInsertBefore(getSelectedMediaUrls());
}

void MediaListing::replace() {
    if (PlaylistEditorModel* editor = listingPreviewEditor())
        editor->doReplace(getSelectedMediaUrls());
}

void MediaListing::insertAfter() {
    if (PlaylistEditorModel* editor = listingPreviewEditor())
        editor->doInsertAfter(getSelectedMediaUrls());
}

void MediaListing::insertEnd() {
    if (PlaylistEditorModel* editor = listingPreviewEditor())
        editor->doInsertEnd(getSelectedMediaUrls());
}

} // namespace tessarine

#include "moc_medialisting.cpp"
