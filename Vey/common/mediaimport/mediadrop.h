#pragma once
// One pending drop of media into a collection from a start slot: slots of the collection to
// reposition, media files stored as they are, and dropped images and folders that are listed
// first and analysed into image sequences and still images. Nothing reaches the server before
// save().
#include "common/filesystem/filesystem.h"
#include "common/media/guimediaslot.h"
#include "common/mediaimport/imageresults.h"
#include "common/mediaimport/imagesequencecandidate.h"
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

namespace tessarine {

class ImageSequenceCreator;
class MediaDropPrivate;

class VEY_EXPORT MediaDrop : public QObject {
    Q_OBJECT
    Q_PROPERTY(int startSlot READ startSlot CONSTANT FINAL)
    Q_PROPERTY(int lastSlot READ lastSlot NOTIFY lastSlotChanged FINAL)
    Q_PROPERTY(int collection READ collection CONSTANT FINAL)
    Q_PROPERTY(QList<int> collectionSlots READ collectionSlots WRITE setCollectionSlots NOTIFY
                   collectionSlotsChanged FINAL)
    Q_PROPERTY(QList<tessarine::images::ImagesResult> imageResults READ imageResults WRITE
                   setImageResults NOTIFY imageResultsChanged FINAL)
    // The plain media as the page reads them: one map with "name" and "url" each.
    Q_PROPERTY(QVariantList medias READ mediaEntries NOTIFY mediasChanged FINAL)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged FINAL)
    Q_PROPERTY(QString listingFailure READ listingFailure NOTIFY listingFailed FINAL)
public:
    // The drop lists through a file-system reader of its own, so that drops listing at the
    // same time never share one.
    MediaDrop(ImageSequenceCreator* creator, int collection, int startSlot,
              QObject* parent = nullptr);
    ~MediaDrop() override;

    int startSlot() const;
    // -1 while the drop needs no slot.
    int lastSlot() const;
    int collection() const;
    // Every slot that saving will write: each still image takes its own; a pending listing
    // counts one until its results are known.
    int requiredSlotCount() const;

    QList<int> collectionSlots() const;
    void setCollectionSlots(const QList<int>& slotNumbers);
    QList<GuiMediaSlot> medias() const;
    void setMedias(const QList<GuiMediaSlot>& medias);
    QVariantList mediaEntries() const;
    QList<images::ImagesResult> imageResults() const;
    void setImageResults(const QList<images::ImagesResult>& results);
    bool isReady() const;
    // Why listing stopped; empty while nothing failed.
    QString listingFailure() const;

    Q_INVOKABLE QList<tessarine::ImageSequenceCandidate> imageSequences() const;
    Q_INVOKABLE QList<tessarine::images::StillImage> stillImages() const;

    // Queues a dropped file or folder for listing; the drop is not ready until it is done.
    void requestAsynchronously(const images::RequestPath& path, FileSystem* fileSystem);

public Q_SLOTS:
    void save();
    void cancel();

Q_SIGNALS:
    void lastSlotChanged();
    void collectionSlotsChanged();
    void mediasChanged();
    void imageResultsChanged();
    void imageSequencesFound(QList<tessarine::ImageSequenceCandidate> sequenceCandidates,
                             int targetCollection, int targetSlot);
    void isReadyChanged();
    void saved();
    void canceled();
    void collectionSlotMoved(int collection, int fromSlot, int toSlot);
    void mediaSlotSaved(QString media, int collection, int slot);
    void imageSequencesSaved(QList<tessarine::ImageSequenceCandidate> sequences, int collection,
                             int slot);
    void stillImageSaved(tessarine::images::StillImage stillImage, int collection, int slot);
    // Listing stopped; the drop is ready with what it found so far.
    void listingFailed(QString reason);
    // Ends the drop like saved(): what is named could not be stored, the rest was.
    void saveFailed(QStringList items);

private:
    friend class MediaDropPrivate;
    MediaDropPrivate* d_;
};

} // namespace tessarine
