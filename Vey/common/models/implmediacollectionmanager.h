#pragma once
// The media collection manager for QML ("commandCenter"): each operation reads the session's
// media library replica, checks what it needs, and hands one initialised collection or slot
// command to the session; the effect comes back later as a library change. A refused operation
// logs why and answers false.
#include "common/models/mediacollectionmanager.h"

#include <QtCore/QObject>

namespace tessarine {

class MediaLibrary;

class VEY_EXPORT ImplMediaCollectionManager : public QObject, public MediaCollectionManager {
    Q_OBJECT
public:
    explicit ImplMediaCollectionManager(QObject* parent = nullptr);

    Q_INVOKABLE bool removeCollection(int collection) override;
    Q_INVOKABLE bool insertCollection(int collection, const QString& name) override;
    Q_INVOKABLE bool appendCollection(const QString& name = QString()) override;
    Q_INVOKABLE bool copyCollection(int fromCollection, int toCollection = -1) override;
    Q_INVOKABLE bool isSlotOccupied(int collection, int slot) const override;
    bool findMediaSlot(int collection, int slot, GuiMediaSlot& result) const override;
    Q_INVOKABLE int lastSlotInCollection() const override;
    // The first text is a JSON description of a dropped medium; an empty list, a text that is
    // not a JSON object, or a "path" that is not an absolute, normalised local path is refused.
    Q_INVOKABLE void addMedia(int collection, int slot, const QStringList& medias) override;
    Q_INVOKABLE bool clearSlot(int collection, int slot) override;
    Q_INVOKABLE bool moveSlot(int collection, int fromSlot, int toSlot) override;
    bool addMedia(int collection, int slot, const GuiMediaSlot& mediaSlot) override;
    bool addMedias(int collection, int slot, const QList<GuiMediaSlot*>& mediaSlots) override;
    Q_INVOKABLE bool renameCollection(int collection, const QString& name) override;
    // True when a duration command was handed over, or when the slot already has that duration;
    // false for an empty slot or a command that could not be made.
    Q_INVOKABLE bool updateMediaDuration(int collection, int slot, double durationSeconds,
                                         bool isInfinite = false) override;
    bool updateMedia(int collection, int slot, const GuiMediaSlot& newMediaSlot) override;
    Q_INVOKABLE int getCollectionIndexMax() const override;

private:
    bool sendDuration(int collection, int slot, double durationSeconds, bool isInfinite);
};

} // namespace tessarine
