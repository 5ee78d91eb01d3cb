#pragma once
// The parsing side of the media slot drop handler and the drops it keeps alive.
#include "common/filesystem/filesystem.h"
#include "common/mediaimport/mediaslotdrophandler.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QList>
#include <QtCore/QSharedPointer>

namespace tessarine {

// One dropped item on its way from the drag data to the drop.
struct MediaEntry {
    FileSystem* fileSystem = nullptr;
    FileSystem::ItemType type = FileSystem::File;
    QString path;
    QString name;
    double duration = 0.0;
    bool playable = false;
    int collection = 0;
    // The drop's slot + the item's index in the dropped list (log lines).
    int slot = 0;
};

class MediaSlotDropHandlerPrivate : public QObject {
    Q_OBJECT
public:
    MediaSlotDropHandlerPrivate(MediaSlotDropHandler* handler, ImageSequenceCreator* creator,
                                FileSystemProvider* provider);

    void storeMediaToDrop(const MediaEntry& entry, MediaDrop& drop) const;
    FileSystem* getFileSystem(QString name);

    MediaSlotDropHandler* handler;
    FileSystemProvider* provider;
    ImageSequenceCreator* creator;
    QList<QSharedPointer<MediaDrop>> drops;

public Q_SLOTS:
    bool handleMimeData(QVariantMap mime, int collection, int slot);

private Q_SLOTS:
    bool parseSlot(int collection, int slot, QJsonDocument json);
    bool parseMedia(int collection, int slot, QJsonDocument json);
    void handleFinishedMediaDrop();
    QSharedPointer<tessarine::MediaDrop> createDrop(int collection, int slot);
};

} // namespace tessarine
