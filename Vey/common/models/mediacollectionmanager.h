#pragma once
// What widgets and other framework code ask of the one place that turns collection and slot
// edits into media library commands.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace tessarine {

class GuiMediaSlot;

class VEY_EXPORT MediaCollectionManager {
public:
    virtual ~MediaCollectionManager() = default;

    virtual bool removeCollection(int collection) = 0;
    virtual bool insertCollection(int collection, const QString& name) = 0;
    virtual bool appendCollection(const QString& name = QString()) = 0;
    virtual bool copyCollection(int fromCollection, int toCollection = -1) = 0;
    virtual bool isSlotOccupied(int collection, int slot) const = 0;
    virtual bool findMediaSlot(int collection, int slot, GuiMediaSlot& result) const = 0;
    virtual int lastSlotInCollection() const = 0;
    virtual void addMedia(int collection, int slot, const QStringList& medias) = 0;
    virtual bool clearSlot(int collection, int slot) = 0;
    // True when the command was handed to the session.
    virtual bool moveSlot(int collection, int fromSlot, int toSlot) = 0;
    virtual bool addMedia(int collection, int slot, const GuiMediaSlot& mediaSlot) = 0;
    virtual bool addMedias(int collection, int slot, const QList<GuiMediaSlot*>& mediaSlots) = 0;
    virtual bool renameCollection(int collection, const QString& name) = 0;
    virtual bool updateMediaDuration(int collection, int slot, double durationSeconds,
                                     bool isInfinite = false) = 0;
    virtual bool updateMedia(int collection, int slot, const GuiMediaSlot& newMediaSlot) = 0;
    virtual int getCollectionIndexMax() const = 0;
};

} // namespace tessarine
