#pragma once
// A library provider whose collections the test sets by hand and whose signals it sends when
// it chooses, so that a model can be shown signals that disagree with the provider's content
// (as a late or repeated signal would).
#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"

#include <QtCore/QMap>

namespace tessarine::test {

class ScriptedLibraryProvider : public AbstractMediaLibraryProvider {
public:
    void put(unsigned int number, const QString& name) {
        auto collection = std::make_shared<GuiMediaCollection>();
        collection->index = number;
        collection->name = name;
        collections_.insert(number, collection);
    }
    void drop(unsigned int number) { collections_.remove(number); }

    QList<std::shared_ptr<GuiMediaCollection>> collections() const override {
        return collections_.values();
    }
    std::shared_ptr<GuiMediaCollection> collection(int index) const override {
        return collections_.value(static_cast<unsigned int>(index));
    }
    QList<std::shared_ptr<GuiMediaSlot>> slots_(int) const override { return {}; }
    std::shared_ptr<GuiMediaSlot> slot(MediaItemIdentifier) const override { return nullptr; }
    std::shared_ptr<GuiMediaSlot> slot(SlotIdentifier) const override { return nullptr; }
    std::optional<SlotIdentifier> slotIdForEntryId(EntryIdentifier) const override { return {}; }
    QList<SlotIdentifier> slotIdsByMediaUrl(QUrl) const override { return {}; }
    std::optional<SlotIdentifier> resolveSlotId(MediaItemIdentifier) const override { return {}; }
    MediaLibrary* mediaLibrary() override { return nullptr; }
    void onReset() override {}
    CollectionLibraryModifications
    onLibraryModified(const CollectionLibraryModifications& modifications) override {
        return modifications;
    }

private:
    QMap<unsigned int, std::shared_ptr<GuiMediaCollection>> collections_;
};

} // namespace tessarine::test
