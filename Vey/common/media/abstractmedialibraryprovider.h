#pragma once
// What views and models read of the collections half of the media library: long-lived
// collection and slot objects, and signals naming what a server change added, changed or
// removed.
#include "common/vey_export.h"

#ifndef Q_MOC_RUN
#include "common/medialibrary/librarymodifications.h"

#include "glimvane/media/media_identifiers.h"
#endif

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QUrl>

#include <memory>
#include <optional>

namespace tessarine {

class AbstractSessionCommand;
class GuiMediaCollection;
class GuiMediaSlot;
class MediaLibrary;

class VEY_EXPORT AbstractMediaLibraryProvider : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~AbstractMediaLibraryProvider() override;

    virtual QList<std::shared_ptr<GuiMediaCollection>> collections() const = 0;
    virtual std::shared_ptr<GuiMediaCollection> collection(int index) const = 0;
    // The slot objects of a collection, in no defined order.
    virtual QList<std::shared_ptr<GuiMediaSlot>> slots_(int collectionIndex) const = 0;
    virtual std::shared_ptr<GuiMediaSlot> slot(MediaItemIdentifier id) const = 0;
    virtual std::shared_ptr<GuiMediaSlot> slot(SlotIdentifier id) const = 0;
    virtual std::optional<SlotIdentifier> slotIdForEntryId(EntryIdentifier entry) const = 0;
    virtual QList<SlotIdentifier> slotIdsByMediaUrl(QUrl url) const = 0;
    virtual std::optional<SlotIdentifier> resolveSlotId(MediaItemIdentifier id) const = 0;
    virtual MediaLibrary* mediaLibrary() = 0;

public Q_SLOTS:
    virtual void onReset() = 0;
    virtual CollectionLibraryModifications
    onLibraryModified(const tessarine::CollectionLibraryModifications& modifications) = 0;

Q_SIGNALS:
    void libraryCommandExec(tessarine::AbstractSessionCommand* command);
    void reset();
    void collectionChanged(unsigned int collectionIndex);
    void collectionRemoved(unsigned int collectionIndex);
    void collectionAdded(unsigned int collectionIndex);
    void slotAdded(tessarine::MediaAddress address);
    void slotChanged(tessarine::MediaAddress address);
    void slotRemoved(tessarine::MediaAddress address);
    void libraryModified(tessarine::CollectionLibraryModifications modifications);
};

} // namespace tessarine
