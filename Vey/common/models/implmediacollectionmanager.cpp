/*
 * Turns collection and slot edits into commands for the session, and answers lookups straight from
 * the media library. An edit takes the library from sessionLibrary(), makes its own checks and
 * ends in execute(), which builds the command and gives it away. Several methods lead into others:
 * appendCollection() into insertCollection(), the JSON addMedia() through the slot addMedia() into
 * addMedias(), and both duration updates into sendDuration(). No state is kept between calls, so a
 * true result means that a command was handed over or wasn't needed, not that the library has
 * already changed.
 */
#include "common/models/implmediacollectionmanager.h"

#include "common/commands/collectioncommands.h"
#include "common/media/guimediaslot.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/session/session.h"
#include "util/mediautils.h"

// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QUrl>

#include <memory>

namespace tessarine {

namespace {

constexpr int kLastSlot = 255;

// Null when there is no session or no proxy yet, so callers test the result before they use it.
// The pointer is fetched anew for each operation and not stored.
MediaLibrary* sessionLibrary() {
    Session* session = Session::instance();
    if (!session || !session->mediaLibraryProxy())
        return nullptr;
    return session->mediaLibraryProxy()->mediaLibraryProvider()->mediaLibrary();
}

// The first number from 1 on that no collection has; 256 when all 255 exist.
int firstFreeCollection(const MediaLibrary& library) {
    // Counts along with the existing indexes and stops at the first gap, which relies on
    // getCollections() giving them in ascending order. With collections 1, 2 and 4 the count
    // reaches 3 when index 4 comes up, so 3 is returned.
    int number = CollectionLibrary::getCollectionIndexMin();
    for (const auto& [index, collection] : library.collections.getCollections()) {
        if (index != number)
            break;
        ++number;
    }
    // An empty library falls straight through to the lowest index. The 256 of a full one is no
    // valid number; insertCollection() and copyCollection() refuse it by their upper limit.
    return number;
}

// Initialises the command with the arguments; hands it to the session when that works and
// deletes it otherwise. True when it was handed over.
template <typename Command, typename... Arguments>
bool execute(const MediaLibrary& library, Arguments&&... arguments) {
    auto command = std::make_unique<Command>();
    if (!command->init(library, std::forward<Arguments>(arguments)...))
        return false;
    // The session needs no test here, because the library argument was itself obtained through it.
    // release() gives up ownership, so the command must not be touched afterwards.
    Session::instance()->executeCommand(command.release());
    return true;
}

// A dropped file's path as the slot URL may take it: absolute, with no "." or ".." parts, no
// doubled separators and no host part.
bool isCleanLocalPath(const QString& path) {
    // "/media/a.mov" passes, while "/media/../a.mov" and "/media//a.mov" differ from their cleaned
    // form and fail. The double slash at the start has its own test because cleanPath() can keep
    // it for network paths, and QUrl::fromLocalFile() would read "//server/a.mov" as having a
    // host.
    return QDir::isAbsolutePath(path) && !path.startsWith(QLatin1String("//")) &&
           QDir::cleanPath(path) == path;
}

} // namespace

ImplMediaCollectionManager::ImplMediaCollectionManager(QObject* parent) : QObject(parent) {}

bool ImplMediaCollectionManager::removeCollection(int collection) {
    MediaLibrary* library = sessionLibrary();
    // A missing library is reported with the same warning as an absent collection.
    if (!library || !library->collections.find(collection)) {
        qWarning() << "Collection" << collection << "removal failed since it doesn't exist";
        return false;
    }
    return execute<RemoveCollectionCommand>(*library, collection);
}

bool ImplMediaCollectionManager::appendCollection(const QString& name) {
    MediaLibrary* library = sessionLibrary();
    if (!library)
        return false;
    // May be one past the maximum when no number is free; insertCollection() then logs and refuses
    // it, so there is no test here.
    const int number = firstFreeCollection(*library);
    if (!name.isEmpty())
        return insertCollection(number, name);
    // Translated once, on the first append without a name, and kept. The number is filled in per
    // call, so an unnamed collection placed at 3 is called "My collection 3".
    static const QString defaultName = QObject::tr("My collection %1");
    return insertCollection(number, defaultName.arg(number));
}

bool ImplMediaCollectionManager::insertCollection(int collection, const QString& name) {
    if (collection > CollectionLibrary::getCollectionIndexMax()) {
        qWarning() << "Too large index for collection:" << collection;
        return false;
    }
    MediaLibrary* library = sessionLibrary();
    if (!library)
        return false;
    if (library->collections.find(collection)) {
        qWarning() << "Collection" << name << "insert to" << collection
                   << "failed since it already exists";
        return false;
    }
    return execute<InsertCollectionCommand>(*library, collection, name);
}

bool ImplMediaCollectionManager::copyCollection(int fromCollection, int toCollection) {
    MediaLibrary* library = sessionLibrary();
    if (!library)
        return false;
    // -1 is the default argument and asks for the first free number. It has to be resolved before
    // the limit is tested, since a full library yields 256 here.
    if (toCollection == -1)
        toCollection = firstFreeCollection(*library);
    if (toCollection > CollectionLibrary::getCollectionIndexMax()) {
        qWarning() << "Too large index for collection:" << toCollection;
        return false;
    }
    if (!library->collections.find(fromCollection)) {
        qWarning() << "Collection copying from" << fromCollection << "to" << toCollection
                   << "failed since the source doesn't exist";
        return false;
    }
    return execute<CopyCollectionCommand>(*library, fromCollection, toCollection);
}

bool ImplMediaCollectionManager::isSlotOccupied(int collection, int slot) const {
    const MediaLibrary* library = sessionLibrary();
    return library && MediaLibraryUtils::findSlot(library->collections, collection, slot);
}

bool ImplMediaCollectionManager::findMediaSlot(int collection, int slot,
                                               GuiMediaSlot& result) const {
    const MediaLibrary* library = sessionLibrary();
    const MediaSlot* found =
        library ? MediaLibraryUtils::findSlot(library->collections, collection, slot) : nullptr;
    // On failure the caller's result object stays as it was, so it may be read only after a true
    // answer.
    if (!found)
        return false;
    // The library's slot is combined with its collection and slot number, so the result also knows
    // its own address.
    result = GuiMediaSlot(SlotIdentifier{collection, slot}, *found);
    return true;
}

int ImplMediaCollectionManager::lastSlotInCollection() const { return kLastSlot; }

void ImplMediaCollectionManager::addMedia(int collection, int slot, const QStringList& medias) {
    if (medias.isEmpty()) {
        qWarning() << "No media to add to slot" << slot << "in collection" << collection;
        return;
    }
    // fromJson() gives a null document for malformed text, so the object test below catches parse
    // errors as well as arrays. Texts after the first are ignored.
    const QJsonDocument document = QJsonDocument::fromJson(medias.first().toUtf8());
    if (!document.isObject()) {
        qWarning() << "Media description is not a JSON object:" << medias.first();
        return;
    }
    const QJsonObject description = document.object();
    GuiMediaSlot media;
    media.setName(description.value(QLatin1String("name")).toString());
    // The path is optional: without it the slot goes on with no URL set. A "path" that isn't a
    // string reads as empty, which is not absolute, and is refused.
    if (description.contains(QLatin1String("path"))) {
        const QString path = description.value(QLatin1String("path")).toString();
        if (!isCleanLocalPath(path)) {
            qWarning() << "Media path is not an absolute, normalised local path:" << path;
            return;
        }
        media.setUrl(QUrl::fromLocalFile(path));
    }
    // Absent or wrongly typed values fall back to a duration of 0 and to not playable, without a
    // warning.
    media.setDuration(description.value(QLatin1String("duration")).toDouble());
    media.setIsPlayable(description.value(QLatin1String("isPlayable")).toBool());
    const QJsonValue sequenceValue = description.value(QLatin1String("imageSequence"));
    if (sequenceValue.isObject()) {
        const QJsonObject sequence = sequenceValue.toObject();
        // Each field is tested first, so an absent one keeps the default of GuiMediaSlot instead
        // of being overwritten with 0.
        if (sequence.contains(QLatin1String("framerate")))
            media.setFrameRate(sequence.value(QLatin1String("framerate")).toDouble());
        if (sequence.contains(QLatin1String("firstFrame")))
            media.setFirstFrameNumber(
                static_cast<size_t>(sequence.value(QLatin1String("firstFrame")).toInteger()));
        if (sequence.contains(QLatin1String("lastFrame")))
            media.setLastFrameNumber(
                static_cast<size_t>(sequence.value(QLatin1String("lastFrame")).toInteger()));
    }
    // This overload returns nothing, so the answer of the slot overload is dropped here.
    addMedia(collection, slot, media);
}

bool ImplMediaCollectionManager::addMedia(int collection, int slot, const GuiMediaSlot& mediaSlot) {
    // The list type wants non-const pointers, hence the cast. The list only borrows the slot; for
    // the JSON overload it is a local variable, so the pointer is no longer valid once that call
    // returns.
    return addMedias(collection, slot, {const_cast<GuiMediaSlot*>(&mediaSlot)});
}

bool ImplMediaCollectionManager::addMedias(int collection, int slot,
                                           const QList<GuiMediaSlot*>& mediaSlots) {
    const MediaLibrary* library = sessionLibrary();
    // The order matters: the library is dereferenced only after the null test has passed. The
    // clear, move, rename and duration operations use the same form.
    return library && execute<AddMediaToCollectionCommand>(*library, collection, slot, mediaSlots);
}

bool ImplMediaCollectionManager::clearSlot(int collection, int slot) {
    const MediaLibrary* library = sessionLibrary();
    return library && execute<ClearSlotFromCollectionCommand>(*library, collection, slot);
}

bool ImplMediaCollectionManager::moveSlot(int collection, int fromSlot, int toSlot) {
    const MediaLibrary* library = sessionLibrary();
    return library && execute<MoveSlotInCollectionCommand>(*library, collection, fromSlot, toSlot);
}

bool ImplMediaCollectionManager::renameCollection(int collection, const QString& name) {
    const MediaLibrary* library = sessionLibrary();
    return library && execute<RenameCollectionCommand>(*library, collection, name);
}

bool ImplMediaCollectionManager::sendDuration(int collection, int slot, double durationSeconds,
                                              bool isInfinite) {
    const MediaLibrary* library = sessionLibrary();
    // The duration command finds its slot by URL, unlike the other slot commands here, which take
    // the collection and slot numbers.
    const QUrl url(media::MediaUtils::toSlotUrl(collection, slot));
    return library && execute<SetDurationCommand>(*library, url, durationSeconds, isInfinite);
}

bool ImplMediaCollectionManager::updateMediaDuration(int collection, int slot,
                                                     double durationSeconds, bool isInfinite) {
    GuiMediaSlot current;
    if (!findMediaSlot(collection, slot, current))
        return false;
    const bool currentInfinite = current.getDurationType() == MediaDurationType::infinite;
    // Both parts must match to skip the command. A slot stored as 10 seconds finite and asked for
    // 10 seconds infinite has equal durations but different types, so a command is sent.
    if (durationSeconds == current.getDuration() && isInfinite == currentInfinite)
        return true;
    return sendDuration(collection, slot, durationSeconds, isInfinite);
}

bool ImplMediaCollectionManager::updateMedia(int collection, int slot,
                                             const GuiMediaSlot& newMediaSlot) {
    GuiMediaSlot current;
    if (!findMediaSlot(collection, slot, current))
        return false;
    // Duration and duration type are all that is taken from the new slot; a different name or URL
    // alone sends nothing and still answers true.
    if (current.getDuration() == newMediaSlot.getDuration() &&
        current.getDurationType() == newMediaSlot.getDurationType())
        return true;
    return sendDuration(collection, slot, newMediaSlot.getDuration(),
                        newMediaSlot.getDurationType() == MediaDurationType::infinite);
}

int ImplMediaCollectionManager::getCollectionIndexMax() const {
    return CollectionLibrary::getCollectionIndexMax();
}

} // namespace tessarine

#include "moc_implmediacollectionmanager.cpp"
