#pragma once
// One collection of the media library at a time, as a grid of tiles or a table: a header to
// choose (and rename) the collection and the presentation, direct play of a slot, the media
// menu over the selected slots, and dragging them out as slot items. The media panel shows one
// with every option; the cue action dialog one with none, to pick a slot from.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include "glimvane/media/media_identifiers.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QStringList>

class QItemSelectionModel;
class QMimeData;
class QStackedWidget;
class QVBoxLayout;

namespace tessarine {

class CollectionSelectorModel;
class MediaCollectionHeader;
class MediaGrid;
class MediaLibraryModel;
class MediaList;
class SortedCollectionSelectorModel;
class SortedLibraryModel;

struct MediaListingConfig {
    // A grid beside the list, and the header's grid and list buttons (the grid shown first).
    bool showGrid = true;
    // The header's menu button, and right clicks open the media menu.
    bool showContextMenu = true;
    // Double click or Enter on a slot plays it directly.
    bool allowDirectPlay = true;
    // Extended selection in the list, else single.
    bool allowMultiSelection = true;
    // Selected slots can be dragged out.
    bool allowDrag = true;
};

class VEY_EXPORT MediaListing : public ZvFrame {
    Q_OBJECT
public:
    MediaListing(QWidget* parent, MediaListingConfig config);
    ~MediaListing() override;

    // Remembered, so that a reset of the library shows it again.
    void selectMediaItem(const MediaItemIdentifier& item);
    // By row of the collection drop-down, or by collection number.
    bool selectCollectionIndex(int row);
    bool selectCollectionNumber(int number);
    // Adds the slot of the shown collection to the selection.
    bool selectSlotNumber(int slot);
    // -1 before any collection was shown.
    int currentCollectionNumber() const;
    void clearSelection();
    // Of the selected rows, in selection order; rows without positive numbers are skipped.
    QStringList getSelectedMediaUrls() const;
    QList<SlotIdentifier> getSelectedSlotIds() const;
    // The payload of a drag of the selected slots that exist: their JSON forms as slot items.
    // The caller owns it.
    QMimeData* createDragData() const;

    MediaCollectionHeader* header() const { return header_; }
    // Null without showGrid.
    MediaGrid* grid() const { return grid_; }
    MediaList* list() const { return list_; }
    QStackedWidget* pages() const { return stack_; }
    QItemSelectionModel* selectionModel() const { return selection_; }
    SortedLibraryModel* sortedLibraryModel() const { return sortedModel_; }
    CollectionSelectorModel* collectionSelector() const { return selector_; }
    SortedCollectionSelectorModel* sortedCollectionSelector() const { return sortedSelector_; }

Q_SIGNALS:
    void collectionEditRequested(int collectionNumber);
    void mediasSelected(QList<tessarine::SlotIdentifier> mediaIds);

public Q_SLOTS:
    void handleModelReset();
    void doDrag(QRect& visualRect);

private Q_SLOTS:
    void directPlay(const QModelIndex& index);
    void openMediaMenu(bool withCollectionOptions);
    void insertBefore();
    void replace();
    void insertAfter();
    void insertEnd();

private:
    void connectView(QObject* view);
    void showFirstCollection();
    QList<QModelIndex> selectedRows() const;
    // The slot of a row of the sorted model; (0, 0) for anything else.
    SlotIdentifier slotIdOf(const QModelIndex& index) const;

    MediaListingConfig config_;
    QVBoxLayout* layout_;
    MediaCollectionHeader* header_;
    MediaLibraryModel* libraryModel_;
    SortedLibraryModel* sortedModel_;
    QItemSelectionModel* selection_;
    CollectionSelectorModel* selector_;
    SortedCollectionSelectorModel* sortedSelector_;
    MediaGrid* grid_ = nullptr;
    MediaList* list_;
    QStackedWidget* stack_;
    MediaItemIdentifier requested_ = PlaylistIdentifier{0};
    int currentCollection_ = -1;
};

} // namespace tessarine
