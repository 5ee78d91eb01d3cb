#pragma once
// Turns what the operator drops on a collection slot of the media view into a media drop:
// slots repositioned inside the collection, or files and folders from the file browsers. Each
// announced drop stays alive until it has been saved or cancelled.
#include "common/vey_export.h"

#include <QtCore/QObject>
#include <QtCore/QVariant>

class QMimeData;

namespace tessarine {

class FileSystemProvider;
class ImageSequenceCreator;
class MediaDrop;
class MediaSlotDropHandlerPrivate;

class VEY_EXPORT MediaSlotDropHandler : public QObject {
    Q_OBJECT
public:
    MediaSlotDropHandler(ImageSequenceCreator* creator, FileSystemProvider* provider,
                         QObject* parent = nullptr);
    ~MediaSlotDropHandler() override;

    Q_INVOKABLE bool dropMimeData(const QMimeData* mimeData, int collection, int slot);
    Q_INVOKABLE bool dropMimeData(QVariantMap mime, int collection, int slot);
    // The entry of QML drops: the drag's "mimeData" map.
    Q_INVOKABLE bool dropDrag(QVariant drag, int collection, int slot);

    // Drops announced and neither saved, failed nor cancelled yet.
    int pendingDropCount() const;

Q_SIGNALS:
    // The pointer stays valid until the drop emits saved(), saveFailed() or canceled().
    void mediaDropCreated(tessarine::MediaDrop* drop);

private:
    friend class MediaSlotDropHandlerPrivate;
    MediaSlotDropHandlerPrivate* d_;
};

} // namespace tessarine
