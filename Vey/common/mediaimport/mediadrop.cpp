/*
 * Gathers the contents of one drop, lists its folders in the background and writes everything into
 * consecutive slots. requestAsynchronously queues paths by file system, and a timer drives
 * handleNextAsyncRequest, which runs one listing at a time and passes its files through
 * createResults and addMediaPaths. Once the queue is empty, or a listing fails, the drop becomes
 * ready; save and cancel do nothing before that. save hands out slots in a fixed order:
 * repositioned slots, media, sequences, stills. requiredSlotCount must count the same items, since
 * save checks the slot range with it.
 */
#include "common/mediaimport/mediadrop.h"

#include "common/filesystem/asyncfilesystemreader.h"
#include "common/filesystem/filemetadata.h"
#include "common/filesystem/mediafileextensions.h"
#include "common/filesystem/pathutils.h"
#include "common/media/mediaurltext.h"
#include "common/mediaimport/imagesequencecreator.h"
#include "common/mediaimport/mediadrop_p.h"
#include "common/models/mediacollectionmanager.h"
#include "util/mediautils.h"

#include "glimvane/media/media_slot.h"

#include <QtCore/QDebug>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QRegularExpression>
#include <QtCore/QSet>
#include <QtCore/QTimer>

#include <cmath>
#include <limits>

namespace tessarine {

namespace {

constexpr int kPollIntervalMs = 50;
// Only the dropped folders themselves, never their sub-folders.
constexpr qsizetype kListingDepth = 1;
// The length each still starts with, and the finite length stored when a still's own is infinite.
constexpr double kStillImageSeconds = 10.0;
// Both ends are valid slots; save refuses a drop that would reach outside them.
constexpr int kFirstSlot = 1;
constexpr int kLastSlot = 255;

// The folder part of a path: up to and including its last "/" before the final character.
QString directoryPart(const QString& path) {
    // The search starts one character before the end, so a final "/" is not the one found: "/a/b/"
    // and "/a/b.png" both give "/a/". A path without "/" comes back whole.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() - 2);
    return slash < 0 ? path : path.left(slash + 1);
}

QString withFinalSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Names an item in the list that saveFailed reports: the local path where there is one, else the
// whole URL.
QString describe(const GuiMediaSlot& media) {
    const QUrl url = media.getUrl();
    return url.isLocalFile() ? url.toLocalFile() : url.toString();
}

QString describe(const ImageSequenceCandidate& candidate) {
    return candidate.id.isLocalFile() ? candidate.id.toLocalFile() : candidate.name;
}

// The type decides, not the mere presence of a sequence. A result switched to StillImage keeps its
// sequence but is left out here, and stillsOf returns its frames instead. Each result therefore
// lands in one of the two lists at most.
QList<ImageSequenceCandidate> sequencesOf(const QList<images::ImagesResult>& results) {
    QList<ImageSequenceCandidate> sequences;
    for (const images::ImagesResult& result : results)
        if (result.type == images::ImageResultType::ImageSequence && result.hasImageSequence())
            sequences << *result.getImageSequence();
    return sequences;
}

QList<images::StillImage> stillsOf(const QList<images::ImagesResult>& results) {
    QList<images::StillImage> stills;
    for (const images::ImagesResult& result : results)
        if (result.type == images::ImageResultType::StillImage)
            stills << result.stillImages;
    return stills;
}

} // namespace

MediaDropPrivate::MediaDropPrivate(MediaDrop* drop, ImageSequenceCreator* creator, int collection,
                                   int startSlot)
    : drop(drop), reader(new AsyncFileSystemReader(this)), creator(creator), timer(new QTimer),
      collection(collection), startSlot(startSlot) {
    // Repeats until a handler stops it, since one listing may take many polls.
    timer->setSingleShot(false);
    timer->setInterval(kPollIntervalMs);
    connect(timer, &QTimer::timeout, this, &MediaDropPrivate::handleNextAsyncRequest);
}

// The timer was created without a parent, so no other object deletes it.
MediaDropPrivate::~MediaDropPrivate() { delete timer; }

// Null without a creator or when the creator has none. save checks this once, and the helpers it
// calls then use the result unchecked.
MediaCollectionManager* MediaDropPrivate::manager() const {
    return creator ? creator->mediaCollectionManager() : nullptr;
}

// A sequence takes one slot however many frames it has; the same result switched to StillImage
// takes one per still, so 100 frames change from 1 slot to 100.
int MediaDropPrivate::slotsOf(const images::ImagesResult& result) {
    if (result.type == images::ImageResultType::ImageSequence)
        return result.hasImageSequence() ? 1 : 0;
    return int(result.stillImages.size());
}

// How much a listing will find is unknown beforehand, so each waiting request and the current one
// count as one slot until their results replace them. Two repositioned slots, three media, one
// current and one queued request make 7. The number can therefore grow or shrink while listings
// run.
int MediaDropPrivate::requiredSlotCount() const {
    int count =
        int(collectionSlots.size() + medias.size() + queue.size()) + (currentRequest ? 1 : 0);
    for (const images::ImagesResult& result : imageResults)
        count += slotsOf(result);
    return count;
}

int MediaDropPrivate::lastSlot() const {
    const int count = requiredSlotCount();
    // Inclusive: 7 items from slot 10 end at 16. An empty drop gives -1.
    return count == 0 ? -1 : startSlot + count - 1;
}

// An empty queue is not enough: the request being listed has already left it, and only the running
// timer shows that work is going on.
bool MediaDropPrivate::isReady() const { return !timer->isActive() && queue.isEmpty(); }

// Sent from the event loop, after the calling handler has returned, so listeners do not run in the
// middle of it. With this object as context, the call is dropped if the object is destroyed first.
void MediaDropPrivate::notifyReady() {
    QTimer::singleShot(0, this, [this] { Q_EMIT drop->isReadyChanged(); });
}

void MediaDropPrivate::setCollectionSlots(const QList<int>& slotNumbers) {
    collectionSlots = slotNumbers;
    Q_EMIT drop->collectionSlotsChanged();
    Q_EMIT drop->lastSlotChanged();
}

void MediaDropPrivate::setMedias(const QList<GuiMediaSlot>& list) {
    medias = list;
    Q_EMIT drop->mediasChanged();
    Q_EMIT drop->lastSlotChanged();
}

void MediaDropPrivate::setImageResults(const QList<images::ImagesResult>& results) {
    imageResults = results;
    Q_EMIT drop->imageResultsChanged();
    Q_EMIT drop->lastSlotChanged();
}

// Paths of one file system join the request already waiting for it, so they are listed and
// analysed together and files of one sequence are not split up. The current request is not
// searched, as its listing has begun; a path arriving then opens a new request.
void MediaDropPrivate::requestAsynchronously(const images::RequestPath& path,
                                             FileSystem* fileSystem) {
    auto same = std::find_if(queue.begin(), queue.end(), [&](const images::AsyncRequest& request) {
        return request.fileSystem == fileSystem;
    });
    if (same != queue.end()) {
        same->paths << path;
    } else {
        images::AsyncRequest request;
        request.paths << path;
        request.collection = collection;
        request.slot = startSlot;
        request.fileSystem = fileSystem;
        queue << request;
    }
    // On a running timer this restarts the interval, so the next poll comes a full interval after
    // the latest path.
    timer->start();
    Q_EMIT drop->lastSlotChanged();
}

// Queues the request as it is, without merging it, and leaves the interval of a running timer
// alone.
void MediaDropPrivate::requestAsynchronously(const images::AsyncRequest& request) {
    queue << request;
    if (!timer->isActive())
        timer->start();
    Q_EMIT drop->lastSlotChanged();
}

// One poll. It returns while the reader is busy; otherwise it turns the finished listing into
// results or gives up, then starts the next request or ends the search. The end of one listing and
// the start of the next fall in the same poll.
void MediaDropPrivate::handleNextAsyncRequest() {
    if (currentRequest && !currentRequest->isEmpty()) {
        if (reader->isCaching())
            return;
        // Listing stopped without a result: it failed, or never started.
        if (!reader->isReady()) {
            QStringList paths;
            for (const images::RequestPath& path : std::as_const(currentRequest->paths))
                paths << path.path;
            const QString where = currentRequest->fileSystem
                                      ? currentRequest->fileSystem->fileSystemName()
                                      : QStringLiteral("-");
            failListing(tr("Unable to list %1 in %2").arg(paths.join(QStringLiteral(", ")), where));
            return;
        }
        handleFinishedDirectoryListing();
    }
    if (!queue.isEmpty()) {
        // Leaves the queue but stays in requiredSlotCount as the current request, so the reserved
        // slot is not lost while the listing runs.
        currentRequest = queue.takeFirst();
        qDebug() << "Handling next asynchronous request:" << *currentRequest
                 << " Queue size after:" << queue.size();
        startDirectoryListing(*currentRequest);
        Q_EMIT drop->lastSlotChanged();
        return;
    }
    qDebug() << "All the asynchronous requests have finished.";
    // Stopped first, because isReady reads the timer and listeners to the signal sent next may ask
    // for it.
    timer->stop();
    handleFinishedAsyncRequests();
}

// One failed listing ends the search for the whole drop: waiting requests are dropped, results
// already found stay. The drop becomes ready afterwards, so those results can still be saved.
void MediaDropPrivate::failListing(const QString& reason) {
    qWarning().noquote() << reason << "- the drop keeps what was found so far";
    listingFailure = reason;
    // Queue, current request and timer are settled before any signal goes out, so a listener
    // asking for isReady or lastSlot sees the final state.
    queue.clear();
    currentRequest.reset();
    timer->stop();
    reader->reset();
    Q_EMIT drop->listingFailed(reason);
    Q_EMIT drop->lastSlotChanged();
    handleFinishedAsyncRequests();
}

void MediaDropPrivate::startDirectoryListing(images::AsyncRequest request) {
    QStringList directories;
    QStringList paths;
    for (const images::RequestPath& path : std::as_const(request.paths)) {
        paths << path.path;
        if (path.type == FileSystem::Directory) {
            directories << withFinalSlash(path.path);
        } else if (path.type == FileSystem::File) {
            // A file is listed through its folder, which lets the analysis see the other frames of
            // its sequence: "/a/take_0001.png" asks for "/a/".
            directories << directoryPart(path.path);
        } else {
            // Left unlisted: the next poll finds the reader idle and ends the listing.
            qWarning() << "Unknown type found for path" << path.path
                       << "- Aborting listing request";
            reader->reset();
            return;
        }
    }
    qDebug() << "Requesting directory caching from" << paths << "( dir =>" << directories << ") in"
             << (request.fileSystem ? request.fileSystem->fileSystemName() : QStringLiteral("-"));
    // The reader is cleared and given its file system, depth and folders before it starts. The
    // previous listing must have been used by then, which handleNextAsyncRequest sees to by
    // handling it before it takes the next request.
    reader->reset();
    reader->setFileSystem(request.fileSystem);
    reader->setSearchDepth(kListingDepth);
    reader->addCachePaths(directories);
    reader->startCaching();
}

void MediaDropPrivate::handleFinishedDirectoryListing() {
    qDebug() << "Handling finished file system caching for asynchronous request" << *currentRequest;
    QList<images::ImagesResult> results;
    QStringList otherMedia;
    // False when the listing gave neither images nor other media; the request then ends without
    // changing the results.
    if (createResults(currentRequest->paths, currentRequest->fileSystem, results, otherMedia)) {
        imageResults << results;
        Q_EMIT drop->imageResultsChanged();
        addMediaPaths(otherMedia, currentRequest->fileSystem);
    }
    // The request's reserved slot must be gone before listeners ask for the new last slot.
    currentRequest.reset();
    Q_EMIT drop->lastSlotChanged();
}

// A file stands for itself, a folder for the files the reader listed directly in it, and other
// types for nothing.
QStringList MediaDropPrivate::extractAllPaths(images::RequestPath imagePath,
                                              FileSystem*& fileSystem) const {
    Q_UNUSED(fileSystem);
    if (imagePath.type == FileSystem::File)
        return {imagePath.path};
    if (imagePath.type != FileSystem::Directory)
        return {};
    const QString folder = withFinalSlash(imagePath.path);
    QStringList files;
    // The listing gives folders with a final "/": those are skipped without asking the file
    // system for each entry's type, which a folder of many thousand frames would feel.
    for (const QString& entry : reader->getFileSystemPaths(folder)) {
        if (entry == folder || entry == imagePath.path || entry.endsWith(QLatin1Char('/')))
            continue;
        files << entry;
    }
    return files;
}

// Sorts the listed paths into sequences, single stills and other media. Each sequence the creator
// finds claims its frames from a count of all paths, and what is left is divided by file type. It
// reads the reader's finished listing, so it has to run before the reader is reset. The output
// lists are appended to, and the result is true when either of them holds something.
bool MediaDropPrivate::createResults(QList<images::RequestPath> imagePaths, FileSystem* fileSystem,
                                     QList<images::ImagesResult>& results,
                                     QStringList& otherMediaResults) const {
    // Unique keys: a folder given both as "/a" and as "/a/" reaches the analyser once.
    QMap<QString, FileSystem::ItemType> dropped;
    QSet<QString> droppedFileFolders;
    QStringList allPaths;
    for (const images::RequestPath& path : std::as_const(imagePaths)) {
        // Folders reach the analyser with their final "/", which is how it tells them apart.
        const QString key =
            path.type == FileSystem::Directory ? withFinalSlash(path.path) : path.path;
        dropped.insert(key, path.type);
        if (path.type == FileSystem::File)
            droppedFileFolders.insert(directoryPart(path.path));
        allPaths << extractAllPaths(path, fileSystem);
    }

    const QStringList keys = dropped.keys();
    // The creator lists through whichever reader it holds: ours, for this analysis only.
    FileSystemReader* previous = creator->fileSystemReader();
    creator->setFileSystemReader(reader);
    const QList<ImageSequenceCandidate> candidates = creator->fromPaths(keys);
    creator->setFileSystemReader(previous);
    qDebug() << "Found" << candidates.size() << "image sequence candidate(s) from paths" << keys;

    // How often each path occurs: a frame is taken out of the remaining paths in one step, and
    // becomes a still of its sequence only when it was there exactly once.
    QHash<QString, int> occurrences;
    occurrences.reserve(allPaths.size());
    for (const QString& path : std::as_const(allPaths))
        ++occurrences[path];

    // Splits the file name of a pattern into prefix, digit count and extension: "take_%04d.png"
    // gives "take_", "04" and ".png".
    static const QRegularExpression pattern(QStringLiteral("^(.*?)(?:\\%(\\d{2,})d)(\\.\\w+)"));
    for (ImageSequenceCandidate candidate : candidates) {
        // The analyser doubles every "%" of the names it writes in the pattern.
        const QString local = candidate.id.isEmpty() ? QString() : candidate.id.toLocalFile();
        QString folder = directoryPart(local);
        // replace() changes folder itself, so the frame paths built below also use the name as it
        // is on disk. If no dropped file lay in this folder, the sequence came from a dropped
        // folder and is named after it; otherwise it keeps the name from its file stem.
        if (!droppedFileFolders.contains(folder.replace(QStringLiteral("%%"), QStringLiteral("%"))))
            candidate.name = fileNameFromPath(folder);
        const QString fileName = fileNameFromPath(local);
        // Sorted by path, which puts frames padded to the same width in frame order.
        QMap<QString, bool> frames;
        const QRegularExpressionMatch match = pattern.match(fileName);
        if (!match.hasMatch()) {
            qWarning() << "Unable to detect files from sequence name:" << fileName;
        } else {
            bool converted = false;
            const int digits = match.captured(2).toInt(&converted);
            QString prefix = match.captured(1);
            prefix.replace(QStringLiteral("%%"), QStringLiteral("%"));
            const QString extension = match.captured(3);
            // Frames named by their number alone have no prefix.
            if (converted && digits >= 1 && !extension.isEmpty()) {
                // Rebuilds the path of each frame in the range: with 4 digits, frame 12 becomes
                // "take_0012.png". A frame number wider than that is written in full.
                for (size_t frame = candidate.startFrame; frame <= candidate.endFrame; ++frame) {
                    const QString path =
                        joinPath(folder, prefix +
                                             QStringLiteral("%1").arg(quint64(frame), digits, 10,
                                                                      QLatin1Char('0')) +
                                             extension);
                    auto found = occurrences.find(path);
                    // Either a gap in the numbering or a frame that an earlier sequence has
                    // claimed.
                    if (found == occurrences.end() || found.value() == 0)
                        continue;
                    if (found.value() == 1)
                        frames.insert(path, true);
                    // Zero marks the path as taken, however often it occurred, so it is not also
                    // offered as a single image below.
                    found.value() = 0;
                }
            }
        }
        images::ImagesResult result;
        result.type = images::ImageResultType::ImageSequence;
        result.imageSequence = candidate;
        result.fileSystem = fileSystem;
        result.stillImages.reserve(frames.size());
        for (auto frame = frames.cbegin(); frame != frames.cend(); ++frame)
            result.stillImages << images::StillImage{frame.key(), kStillImageSeconds, false};
        results << result;
    }

    // A second pass over allPaths rather than over the hash, because the hash has no order and the
    // items should keep the order of the listing.
    QStringList remaining;
    for (const QString& path : std::as_const(allPaths))
        if (occurrences.value(path) != 0)
            remaining << path;
    int stillResults = 0;
    for (const QString& path : std::as_const(remaining)) {
        // Tested before isMediaFile, so a path that passes both tests becomes a still.
        if (isImageFile(path)) {
            images::ImagesResult result;
            result.type = images::ImageResultType::StillImage;
            result.stillImages << images::StillImage{path, kStillImageSeconds, false};
            result.fileSystem = fileSystem;
            results << result;
            ++stillResults;
        } else if (isMediaFile(path)) {
            otherMediaResults << path;
        } else {
            qWarning() << "Found unknown file path from input list:" << path;
        }
    }
    qDebug() << "Found" << stillResults << "still image candidate(s) from the rest of the"
             << remaining.size() << "path(s)";
    qDebug() << "Found total" << results.size() << "image result(s) and" << otherMediaResults.size()
             << "other media(s)";
    return !results.isEmpty() || !otherMediaResults.isEmpty();
}

// Adds files that are neither stills nor frames. An entry that is no file, has no readable
// metadata or is not playable is logged and left out, without failing the drop. The caller
// announces the new last slot.
void MediaDropPrivate::addMediaPaths(const QStringList& paths, FileSystem* fileSystem) {
    QList<GuiMediaSlot> added;
    for (const QString& path : paths) {
        const FileSystem::ItemType type = fileSystem->getType(path);
        if (type != FileSystem::File) {
            qWarning() << "Unexpectedly got invalid path type" << type << "for a media file"
                       << path;
            continue;
        }
        FileMetadata metadata;
        if (!fileSystem->requestMetadata(path, metadata)) {
            qWarning() << "Unable to read metadata for a media file" << path;
            continue;
        }
        if (!metadata.isPlayable) {
            qDebug() << "Skipping media file" << path << "since it's not playable";
            continue;
        }
        GuiMediaSlot media;
        media.setName(fileNameFromPath(path));
        media.setUrl(QUrl::fromLocalFile(path));
        // The metadata counts milliseconds, the slot seconds: 2500 becomes 2.5.
        media.setDuration(double(metadata.durationMs) / 1000.0);
        media.setIsPlayable(true);
        added << media;
    }
    if (added.isEmpty())
        return;
    medias << added;
    Q_EMIT drop->mediasChanged();
}

// The common end of a completed and a failed search. Listeners hear of the sequences first and of
// readiness later, from the event loop.
void MediaDropPrivate::handleFinishedAsyncRequests() {
    const QList<ImageSequenceCandidate> candidates = sequencesOf(imageResults);
    if (!candidates.isEmpty())
        Q_EMIT drop->imageSequencesFound(candidates, collection, startSlot + int(medias.size()));
    qDebug() << "Finished asynchronous results for" << imageResults.size() << "image requests";
    notifyReady();
}

void MediaDropPrivate::save() {
    qDebug() << "Saving drop to collection" << collection << "and slot" << startSlot << "with"
             << collectionSlots.size() << "slot repositioning(s)," << medias.size()
             << "media slot(s) and" << imageResults.size() << "image result(s)";
    // While a listing runs, the slot count is only an estimate and items are still missing, so
    // nothing may be written yet.
    if (!isReady()) {
        qDebug() << "Drop is not ready. Aborting the save request.";
        return;
    }
    // The list covers one save only; failures of an earlier attempt must not turn this one into a
    // failure.
    failures.clear();
    const QList<ImageSequenceCandidate> sequences = sequencesOf(imageResults);
    const QList<images::StillImage> stills = stillsOf(imageResults);
    // Starting at 250, 6 items end at 255 and pass; a seventh would need 256, and the whole drop
    // is refused with each item named.
    const int last = lastSlot();
    // Nothing is sent when any item would land outside the collection: a partial write would
    // leave the operator guessing which part of the drop arrived.
    if (!manager() || startSlot < kFirstSlot || last > kLastSlot) {
        qWarning() << "Refusing to save drop to collection" << collection << "slots" << startSlot
                   << "to" << last << (manager() ? "" : "without a media collection manager");
        for (int slot : std::as_const(collectionSlots))
            failures << tr("slot %1").arg(slot);
        for (const GuiMediaSlot& media : std::as_const(medias))
            failures << describe(media);
        for (const ImageSequenceCandidate& sequence : sequences)
            failures << describe(sequence);
        for (const images::StillImage& still : stills)
            failures << still.filePath;
        Q_EMIT drop->saveFailed(failures);
        return;
    }
    int current = startSlot;
    // Advances current itself through the reference. The other save helpers take the slot by
    // value, so current is raised here by the size of each list.
    moveSlots(collectionSlots, collection, current);
    saveMediasToSlot(medias, collection, current);
    current += int(medias.size());
    if (!imageResults.isEmpty()) {
        // Each item keeps the slot it was given, also when an earlier one failed: the override
        // check was made for exactly these slots.
        saveImageSequences(sequences, collection, current);
        current += int(sequences.size());
        saveStillImages(stills, collection, current);
        current += int(stills.size());
    }
    qDebug() << "Drop saved from slot" << startSlot << "to" << current;
    // A partly stored drop also ends in saveFailed, whose list names just the items that did not
    // arrive.
    if (failures.isEmpty())
        Q_EMIT drop->saved();
    else
        Q_EMIT drop->saveFailed(failures);
}

// Sources inside the range being filled are read before anything is written, as an earlier step
// could overwrite them. Take sources 5 and 3 going to slots 3 and 4: moving 5 to 3 replaces slot
// 3, so its old content comes from the copy and goes to 4. A copied source is not cleared, because
// its slot lies in the range this drop is due to fill.
void MediaDropPrivate::moveSlots(QList<int> sourceSlots, int collection, int& currentSlot) {
    MediaCollectionManager* collections = manager();
    const int last = lastSlot();
    QMap<int, GuiMediaSlot> copies;
    for (int source : std::as_const(sourceSlots)) {
        if (source < startSlot || source > last)
            continue;
        GuiMediaSlot content;
        if (collections->findMediaSlot(collection, source, content))
            copies.insert(source, content);
    }
    for (int source : std::as_const(sourceSlots)) {
        if (source == currentSlot)
            qDebug() << "Moving slot" << source << "to the same slot. Skipping it.";
        else if (copies.contains(source))
            saveMediaToSlot(copies.value(source), collection, currentSlot);
        else
            moveSlot(collection, source, currentSlot);
        // Raised for each source, also a skipped or failed one, so that the later ones keep their
        // intended slots.
        ++currentSlot;
    }
}

void MediaDropPrivate::moveSlot(int collection, int fromSlot, int toSlot) {
    qDebug() << "Moving collection" << collection << "slot" << fromSlot << "to" << toSlot;
    MediaCollectionManager* collections = manager();
    GuiMediaSlot target;
    bool moved = false;
    // A move onto a taken slot is refused by the command; the drop replaces what is there.
    if (collections->findMediaSlot(collection, toSlot, target) && !target.getUrl().isEmpty()) {
        GuiMediaSlot source;
        // The steps run in this order and stop at the first refusal: the source is cleared only
        // after its content was accepted at the target, so a refused copy loses nothing.
        moved = collections->findMediaSlot(collection, fromSlot, source) &&
                collections->addMedia(collection, toSlot, source) &&
                collections->clearSlot(collection, fromSlot);
    } else {
        moved = collections->moveSlot(collection, fromSlot, toSlot);
    }
    if (!moved) {
        failures << tr("slot %1").arg(fromSlot);
        return;
    }
    Q_EMIT drop->collectionSlotMoved(collection, fromSlot, toSlot);
}

// Also stores the contents copied by moveSlots, which are therefore announced by mediaSlotSaved
// and not by collectionSlotMoved.
void MediaDropPrivate::saveMediaToSlot(GuiMediaSlot media, int collection, int slot) {
    qDebug() << "Saving media" << media.getUrl() << "-" << media.getName() << "to collection"
             << collection << "and slot" << slot;
    if (!manager()->addMedia(collection, slot, media)) {
        failures << describe(media);
        return;
    }
    Q_EMIT drop->mediaSlotSaved(encodeMediaUrl(media.getUrl()), collection, slot);
}

void MediaDropPrivate::saveMediasToSlot(QList<GuiMediaSlot> list, int collection, int slot) {
    qDebug().nospace() << "Saving " << list.size() << " medias to collection " << collection
                       << " and slot " << slot;
    if (list.isEmpty())
        return;
    // The pointers lead into this function's own list, which must not be resized before addMedias
    // returns.
    QList<GuiMediaSlot*> pointers;
    for (GuiMediaSlot& media : list)
        pointers << &media;
    // There is one answer for the whole batch, so a refusal lists each medium as failed.
    if (!manager()->addMedias(collection, slot, pointers)) {
        for (const GuiMediaSlot& media : std::as_const(list))
            failures << describe(media);
        return;
    }
    for (qsizetype i = 0; i < list.size(); ++i)
        Q_EMIT drop->mediaSlotSaved(encodeMediaUrl(list.at(i).getUrl()), collection, slot + int(i));
}

// Each sequence keeps slot + i, whatever happened to those before it. True when at least one was
// stored.
bool MediaDropPrivate::saveImageSequences(QList<ImageSequenceCandidate> sequences, int collection,
                                          int slot) {
    qDebug() << "Saving" << sequences.size() << "image sequence(s) to collection" << collection
             << "and slot" << slot;
    if (sequences.isEmpty())
        return false;
    // One at a time, so that a sequence that could not be stored is known by name.
    QList<qsizetype> stored;
    for (qsizetype i = 0; i < sequences.size(); ++i) {
        if (creator->saveCandidates({sequences.at(i)}, collection, slot + int(i)))
            stored << i;
        else
            failures << describe(sequences.at(i));
    }
    // With all stored, one signal covers the list, whose slots follow one another. After a failure
    // there are gaps, so each stored one is announced with its own slot: of three from slot 20
    // with the second refused, 20 and 22 are reported.
    if (stored.size() == sequences.size()) {
        Q_EMIT drop->imageSequencesSaved(sequences, collection, slot);
        return true;
    }
    for (qsizetype i : std::as_const(stored))
        Q_EMIT drop->imageSequencesSaved({sequences.at(i)}, collection, slot + int(i));
    return !stored.isEmpty();
}

bool MediaDropPrivate::saveStillImages(QList<images::StillImage> stillImages, int collection,
                                       int slot) {
    if (stillImages.isEmpty())
        return false;
    qDebug() << "Saving" << stillImages.size() << "still image(s) to collection" << collection
             << "and slot" << slot;
    QList<GuiMediaSlot> made;
    made.reserve(stillImages.size());
    for (qsizetype i = 0; i < stillImages.size(); ++i) {
        const images::StillImage& still = stillImages.at(i);
        // An infinite number is replaced by the 10 second length. Whether the slot plays endlessly
        // is decided by hasInfiniteDuration alone, further down.
        const bool endless = std::isinf(still.durationSeconds) && still.durationSeconds > 0;
        const double seconds = endless ? kStillImageSeconds : still.durationSeconds;
        qDebug() << "Saving still image" << still.filePath << "(duration" << seconds
                 << "s) to collection" << collection << "and slot" << slot + int(i);
        GuiMediaSlot media;
        media.setName(still.name());
        media.setUrl(QUrl::fromLocalFile(still.filePath));
        media.setDuration(seconds);
        media.setDurationType(still.hasInfiniteDuration ? MediaDurationType::infinite
                                                        : MediaDurationType::finite);
        media.setMediaType(MediaType::imageFile);
        made << media;
    }
    // Taken only once made is complete, because a list that grows may move its elements and leave
    // earlier pointers dangling.
    QList<GuiMediaSlot*> pointers;
    for (GuiMediaSlot& media : made)
        pointers << &media;
    // Stored as one batch like the media, so a refusal names every still.
    if (!manager()->addMedias(collection, slot, pointers)) {
        for (const images::StillImage& still : std::as_const(stillImages))
            failures << still.filePath;
        return false;
    }
    for (qsizetype i = 0; i < stillImages.size(); ++i)
        Q_EMIT drop->stillImageSaved(stillImages.at(i), collection, slot + int(i));
    return true;
}

void MediaDropPrivate::cancel() {
    qDebug() << "Canceling drop to collection" << collection << "and slot" << startSlot << "with"
             << medias.size() << "media(s) and" << imageResults.size() << "image sequence(s)";
    // A running listing is not interrupted: the call is ignored, and the caller has to try again
    // once the drop is ready.
    if (!isReady()) {
        qDebug() << "Drop is not ready. Skipping cancel.";
        return;
    }
    // Both lists are emptied before the first signal, so no listener sees one cleared and the
    // other still full. The numbers in collectionSlots stay and still count towards lastSlot.
    medias.clear();
    imageResults.clear();
    Q_EMIT drop->mediasChanged();
    Q_EMIT drop->imageResultsChanged();
    Q_EMIT drop->lastSlotChanged();
    Q_EMIT drop->canceled();
}

MediaDrop::MediaDrop(ImageSequenceCreator* creator, int collection, int startSlot, QObject* parent)
    : QObject(parent), d_(new MediaDropPrivate(this, creator, collection, startSlot)) {}

MediaDrop::~MediaDrop() { delete d_; }

int MediaDrop::startSlot() const { return d_->startSlot; }
int MediaDrop::lastSlot() const { return d_->lastSlot(); }
int MediaDrop::collection() const { return d_->collection; }
int MediaDrop::requiredSlotCount() const { return d_->requiredSlotCount(); }
QList<int> MediaDrop::collectionSlots() const { return d_->collectionSlots; }
void MediaDrop::setCollectionSlots(const QList<int>& slotNumbers) {
    d_->setCollectionSlots(slotNumbers);
}
QList<GuiMediaSlot> MediaDrop::medias() const { return d_->medias; }
void MediaDrop::setMedias(const QList<GuiMediaSlot>& medias) { d_->setMedias(medias); }
// Entries keep the order of medias(), which is also the order in which save gives them slots.
QVariantList MediaDrop::mediaEntries() const {
    QVariantList entries;
    entries.reserve(d_->medias.size());
    for (const GuiMediaSlot& media : d_->medias)
        entries.push_back(QVariantMap{{QStringLiteral("name"), media.getName()},
                                      {QStringLiteral("url"), media.getUrl()}});
    return entries;
}
QList<images::ImagesResult> MediaDrop::imageResults() const { return d_->imageResults; }
void MediaDrop::setImageResults(const QList<images::ImagesResult>& results) {
    d_->setImageResults(results);
}
bool MediaDrop::isReady() const { return d_->isReady(); }
QString MediaDrop::listingFailure() const { return d_->listingFailure; }
// Worked out from the image results at each call, so a type changed through setImageResults shows
// at once here and in stillImages.
QList<ImageSequenceCandidate> MediaDrop::imageSequences() const {
    return sequencesOf(d_->imageResults);
}
QList<images::StillImage> MediaDrop::stillImages() const { return stillsOf(d_->imageResults); }
void MediaDrop::requestAsynchronously(const images::RequestPath& path, FileSystem* fileSystem) {
    d_->requestAsynchronously(path, fileSystem);
}
void MediaDrop::save() { d_->save(); }
void MediaDrop::cancel() { d_->cancel(); }

} // namespace tessarine

#include "moc_mediadrop.cpp"
#include "moc_mediadrop_p.cpp"
