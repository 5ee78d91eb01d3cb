#pragma once
// The working part of a media drop: the listing queue worked off by a poll timer, the
// analysis of listed folders, and the writes of save().
#include "common/mediaimport/mediadrop.h"

#include <QtCore/QObject>

#include <optional>

class QTimer;

namespace tessarine {

class AsyncFileSystemReader;
class MediaCollectionManager;

class MediaDropPrivate : public QObject {
    Q_OBJECT
public:
    MediaDropPrivate(MediaDrop* drop, ImageSequenceCreator* creator, int collection, int startSlot);
    ~MediaDropPrivate() override;

    void requestAsynchronously(const images::RequestPath& path, FileSystem* fileSystem);
    void requestAsynchronously(const images::AsyncRequest& request);
    void addMediaPaths(const QStringList& paths, FileSystem* fileSystem);
    void setCollectionSlots(const QList<int>& slotNumbers);
    void setMedias(const QList<GuiMediaSlot>& medias);
    void setImageResults(const QList<images::ImagesResult>& results);
    int requiredSlotCount() const;
    int lastSlot() const;
    bool isReady() const;
    void notifyReady();
    void save();
    void cancel();

    // Slots a result writes when saved: its candidate's one, or one per still image.
    static int slotsOf(const images::ImagesResult& result);

    MediaDrop* drop;
    AsyncFileSystemReader* reader;
    ImageSequenceCreator* creator;
    QTimer* timer;
    int collection;
    int startSlot;
    QList<images::AsyncRequest> queue;
    std::optional<images::AsyncRequest> currentRequest;
    QList<GuiMediaSlot> medias;
    QList<images::ImagesResult> imageResults;
    QList<int> collectionSlots;
    QString listingFailure;
    // Names of what a save could not store.
    QStringList failures;

private Q_SLOTS:
    void handleNextAsyncRequest();
    void handleFinishedAsyncRequests();
    void handleFinishedDirectoryListing();
    void startDirectoryListing(images::AsyncRequest request);
    void saveMediaToSlot(GuiMediaSlot media, int collection, int slot);
    void saveMediasToSlot(QList<GuiMediaSlot> medias, int collection, int slot);
    bool saveImageSequences(QList<ImageSequenceCandidate> sequences, int collection, int slot);
    bool saveStillImages(QList<images::StillImage> stillImages, int collection, int slot);
    void moveSlots(QList<int> sourceSlots, int collection, int& currentSlot);
    void moveSlot(int collection, int fromSlot, int toSlot);
    QStringList extractAllPaths(images::RequestPath imagePath, FileSystem*& fileSystem) const;
    bool createResults(QList<images::RequestPath> imagePaths, FileSystem* fileSystem,
                       QList<images::ImagesResult>& imageResults,
                       QStringList& otherMediaResults) const;

private:
    MediaCollectionManager* manager() const;
    // Ends listing: the rest of the queue is dropped and the drop becomes ready.
    void failListing(const QString& reason);
};

} // namespace tessarine
