#pragma once
// The collections and slots of the session's media library replica as stable GUI objects. A
// slot object lives as long as the provider and is updated in place (a removed slot becomes an
// empty one), so views may hold it across resets; each one handed out carries a patcher that
// sends the operator's edits of it, switched off while server changes are copied in.
#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/compacturl.h"

#ifndef Q_MOC_RUN
#include "glimvane/core/refcounted.h"
#include "glimvane/media/media_address.h"
#endif

#include <functional>
#include <QtCore/QHash>
#include <QtCore/QVarLengthArray>

#include <map>
#include <set>
#include <unordered_set>
#include <vector>

namespace tessarine {

class MediaCollection;
class MediaSlot;
class MediaSlotPatcher;

class VEY_EXPORT MediaLibraryProvider : public AbstractMediaLibraryProvider {
    Q_OBJECT
public:
    // What one call of onLibraryModified did.
    struct ChangeSet {
        std::set<int32_t> addedCollections;
        std::set<int32_t> changedCollections;
        std::set<int32_t> removedCollections;
        std::set<MediaAddress> addedSlots;
        std::set<MediaAddress> changedSlots;
        std::set<MediaAddress> removedSlots;
    };

    // Fills nothing: the first onReset does.
    explicit MediaLibraryProvider(const Ref<MediaLibrary>& library);
    ~MediaLibraryProvider() override;

    QList<std::shared_ptr<GuiMediaCollection>> collections() const override;
    std::shared_ptr<GuiMediaCollection> collection(int index) const override;
    // Every slot object of the collection the replica holds.
    QList<std::shared_ptr<GuiMediaSlot>> slots_(int collectionIndex) const override;
    std::shared_ptr<GuiMediaSlot> slot(MediaItemIdentifier id) const override;
    std::shared_ptr<GuiMediaSlot> slot(SlotIdentifier id) const override;
    std::shared_ptr<GuiMediaSlot> slot(EntryIdentifier entry) const;
    std::optional<SlotIdentifier> slotIdForEntryId(EntryIdentifier entry) const override;
    QList<SlotIdentifier> slotIdsByMediaUrl(QUrl url) const override;
    std::optional<SlotIdentifier> resolveSlotId(MediaItemIdentifier id) const override;
    MediaLibrary* mediaLibrary() override;
    const MediaSlot* sdkSlot(MediaItemIdentifier id) const;

    // Builds the slot objects of one SDK collection; signals nothing.
    void populateCollectionSlots(int collectionIndex, const MediaCollection& collection);

    // The slot objects of a whole library built ahead, on any thread, for objects that live in
    // thread; a reset over that library takes them instead of building its own.
    static std::shared_ptr<void> prepareSlots(const MediaLibrary& library, QThread* thread);
    // Where a reset finds the slot objects prepared for the library it reads (null: none).
    void setPreparedSlotsSource(std::function<std::shared_ptr<void>()> source);

public Q_SLOTS:
    void onReset() override;
    CollectionLibraryModifications
    onLibraryModified(const tessarine::CollectionLibraryModifications& modifications) override;

private:
    bool populateSingleSlot(MediaAddress address);
    void setSingleSlot(MediaAddress address, const std::shared_ptr<GuiMediaSlot>& fresh);
    // Gives the object its patcher the first time it leaves the provider: only an object
    // handed out can be edited, and a library of tens of thousands of slots is mostly never
    // looked at.
    void handOut(MediaAddress address, const std::shared_ptr<GuiMediaSlot>& object) const;
    // Copies the slot in with its patcher off.
    void applyQuietly(MediaAddress address, const GuiMediaSlot& values);
    void populateSingleCollection(int index, bool replace);
    void populateCollections();
    void populateSlots();
    struct PreparedSlots;
    void onCollectionAdded(ChangeSet& changes, int index);
    void onCollectionChanged(ChangeSet& changes, int index);
    void onCollectionRemoved(ChangeSet& changes, int index);
    void onSlotAdded(ChangeSet& changes, MediaAddress address);
    void onSlotChanged(ChangeSet& changes, MediaAddress address);
    void onSlotRemoved(ChangeSet& changes, MediaAddress address);

    Ref<MediaLibrary> library_;
    std::map<uint32_t, std::shared_ptr<GuiMediaCollection>> collections_;
    std::map<MediaAddress, std::shared_ptr<GuiMediaSlot>> slotObjects_;
    // Each collection's slot numbers, in order: the objects are those at these addresses.
    using CollectionMembers = std::vector<int32_t>;
    std::map<uint32_t, CollectionMembers> collectionSlots_;
    mutable std::map<MediaAddress, MediaSlotPatcher*> patchers_;
    // The slot objects by URL, built when first asked for and then kept up with each object's
    // URL: views ask for every thumbnail and state change, and a walk of every object for each
    // is what a large library cannot afford. An object is indexed under the URL it has, save
    // one handed out while its holder changes it: that one under the URL kept for it below.
    void addToUrlIndex(MediaAddress address, const CompactUrl& url) const;
    void moveInUrlIndex(MediaAddress address, const CompactUrl& was, const CompactUrl& now) const;
    mutable bool urlIndexBuilt_ = false;
    // The slots under one URL, in address order: nearly always one, held in the index's own
    // entry rather than in a block of its own.
    using UrlSlots = QVarLengthArray<MediaAddress, 1>;
    mutable QHash<CompactUrl, UrlSlots> slotsByUrl_;
    // The URL each handed-out object is indexed under: its holder may change the URL, and the
    // change signal does not say what it was.
    mutable std::map<MediaAddress, CompactUrl> handedOutUrls_;
    std::function<std::shared_ptr<void>()> preparedSlotsSource_;
};

} // namespace tessarine
