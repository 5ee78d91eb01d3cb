/*
 * Compares, prints and adjusts the values that carry dropped paths into the listing and the
 * analysis results out of it. Nothing here reads an image; a file system is asked only for its
 * name, for the debug text. Equality is written by hand where a member needs its own treatment: a
 * still leaves out its infinite flag, and a result compares its file system by pointer.
 */
#include "common/mediaimport/imageresults.h"

#include "util/mediautils.h"

#include <QtCore/QDebug>

namespace tessarine::images {

namespace {

QString fileSystemNameOf(const FileSystem* fileSystem) {
    return fileSystem ? fileSystem->fileSystemName() : QString();
}

} // namespace

// Empty means that paths, collection, slot and file system all still have their defaults: a
// request without paths but with slot 1 is not empty.
bool AsyncRequest::isEmpty() const {
    return paths.isEmpty() && collection == 0 && slot == 0 && fileSystem == nullptr;
}

QString StillImage::name() const { return fileNameFromPath(filePath); }

// Durations are compared exactly. Two infinite lengths are equal; a NaN length makes two separate
// stills differ, though a still always equals itself.
bool StillImage::operator==(const StillImage& other) const {
    return this == &other ||
           (durationSeconds == other.durationSeconds && filePath == other.filePath);
}

// Null without a sequence. The pointer leads into this result, so it must not outlive it or a
// change of imageSequence.
const ImageSequenceCandidate* ImagesResult::getImageSequence() const {
    return imageSequence ? &*imageSequence : nullptr;
}

bool ImagesResult::hasImageSequence() const { return imageSequence.has_value(); }

// Gives every still the same length and flag. The sequence is left alone, as its length follows
// from its frames and rate.
void ImagesResult::setStillImageDuration(double durationSeconds, bool isInfinite) {
    for (StillImage& image : stillImages) {
        image.durationSeconds = durationSeconds;
        image.hasInfiniteDuration = isInfinite;
    }
}

bool ImagesResult::operator==(const ImagesResult& other) const {
    if (this == &other)
        return true;
    if (fileSystem != other.fileSystem)
        return false;
    // Both must agree on having a sequence before the optionals are dereferenced below.
    if (imageSequence.has_value() != other.imageSequence.has_value())
        return false;
    if (imageSequence) {
        const ImageSequenceCandidate& a = *imageSequence;
        const ImageSequenceCandidate& b = *other.imageSequence;
        if (a.id != b.id || a.name != b.name || a.startFrame != b.startFrame ||
            a.endFrame != b.endFrame || a.fps != b.fps)
            return false;
    }
    return stillImages == other.stillImages && type == other.type;
}

QDebug operator<<(QDebug debug, const RequestPath& path) {
    QDebugStateSaver saver(debug);
    debug.nospace() << path.type << ":" << path.path;
    return debug;
}

QDebug operator<<(QDebug debug, const AsyncRequest& request) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<AsyncRequest " << request.paths << " in "
                    << fileSystemNameOf(request.fileSystem) << " to " << request.collection << ":"
                    << request.slot << ">";
    return debug;
}

QDebug operator<<(QDebug debug, const ImagesResult& result) {
    QDebugStateSaver saver(debug);
    debug.nospace() << "<ImageResult " << result.type << " sequences: ";
    if (result.imageSequence)
        debug << *result.imageSequence;
    else
        debug << "-";
    debug << " still images: [";
    for (qsizetype i = 0; i < result.stillImages.size(); ++i) {
        const StillImage& image = result.stillImages.at(i);
        if (i > 0)
            debug << ", ";
        debug << image.filePath << ":" << image.durationSeconds << "s";
    }
    debug << "] file system: " << fileSystemNameOf(result.fileSystem) << ">";
    return debug;
}

} // namespace tessarine::images

#include "moc_imageresults.cpp"
