/*
 * Turns dragged data into pending MediaDrop objects aimed at a collection and a start slot. The
 * public entry points reduce their input to a map holding a type and a JSON text, and one shared
 * routine parses it either as slots to reposition or as files and folders to import. A drop that
 * parses is kept in a shared list, then announced through mediaDropCreated, and it leaves the list
 * when it reports that it was saved, was canceled or failed to save. The boolean result tells only
 * whether the data was accepted, not whether anything was stored.
 */
#include "common/mediaimport/mediaslotdrophandler.h"

#include "common/filesystem/filesystemprovider.h"
#include "common/filesystem/mediafileextensions.h"
#include "common/filesystem/pathutils.h"
#include "common/media/guimediaslot.h"
#include "common/mediaimport/mediadrop.h"
#include "common/mediaimport/mediaslotdrophandler_p.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtCore/QUrl>

namespace tessarine {

namespace {

// Both formats must be present: the first says how to read the second, "slot" for an object with a
// "slots" array, "media" for an array of file entries.
const QString kTypeFormat = QStringLiteral("application/type");
const QString kJsonFormat = QStringLiteral("application/json");

// Drag data may come from another application: a path must be absolute and may not climb
// with "..", so that it names what the operator saw and nothing outside it.
bool isAcceptablePath(const QString& path) {
    // A null character is refused as well, because C file functions would end the path there and
    // open something other than what was checked.
    if (!path.startsWith(QLatin1Char('/')) || path.contains(QChar(0)))
        return false;
    // Comparing whole components keeps names that merely contain dots: "/a/..b/c" passes,
    // "/a/../b" does not.
    const QStringList parts = path.split(QLatin1Char('/'));
    return !parts.contains(QStringLiteral(".."));
}

} // namespace

MediaSlotDropHandlerPrivate::MediaSlotDropHandlerPrivate(MediaSlotDropHandler* handler,
                                                         ImageSequenceCreator* creator,
                                                         FileSystemProvider* provider)
    : handler(handler), provider(provider), creator(creator) {}

// Gives null when there is no provider, which parseMedia treats like an unknown file system and
// refuses the drop.
FileSystem* MediaSlotDropHandlerPrivate::getFileSystem(QString name) {
    return provider ? provider->getFileSystem(name) : nullptr;
}

bool MediaSlotDropHandlerPrivate::handleMimeData(QVariantMap mime, int collection, int slot) {
    qDebug() << "Handling MIME data" << mime << "to collection" << collection << "and slot" << slot;
    if (!mime.contains(kJsonFormat) || !mime.contains(kTypeFormat)) {
        qWarning() << "Unable to handle MIME map due missing values -" << mime;
        return false;
    }
    QJsonParseError error;
    // The map may carry the JSON as bytes or as a string; the variant converts either to bytes.
    const QJsonDocument json =
        QJsonDocument::fromJson(mime.value(kJsonFormat).toByteArray(), &error);
    if (json.isNull() || error.error != QJsonParseError::NoError) {
        qWarning() << "MIME" << kJsonFormat << "is empty/error" << error.errorString();
        return false;
    }
    const QString type = mime.value(kTypeFormat).toString();
    if (type == QLatin1String("slot"))
        return parseSlot(collection, slot, json);
    if (type == QLatin1String("media"))
        return parseMedia(collection, slot, json);
    qDebug() << "Unknown MIME type:" << type << "- Ignoring drop";
    return false;
}

// A document that is an array yields an empty object here, so it fails the first check. An empty
// "slots" list counts as handled: the result is true, but no drop is created or announced.
bool MediaSlotDropHandlerPrivate::parseSlot(int collection, int slot, QJsonDocument json) {
    if (!json.object().contains(QLatin1String("slots"))) {
        qWarning().noquote() << "Unable to read target slots from MIME JSON:"
                             << json.toJson(QJsonDocument::Indented);
        return false;
    }
    QList<int> sources;
    // An entry that is not a number becomes -1 rather than being left out, so the others keep
    // their positions: [3, "x", 5] gives 3, -1, 5.
    for (const QJsonValue& value : json.object().value(QLatin1String("slots")).toArray())
        sources << (value.isDouble() ? value.toInt() : -1);
    if (sources.isEmpty()) {
        qDebug() << "Source slot array was empty in MIME data. Skipping drop(s)";
        return true;
    }
    QSharedPointer<MediaDrop> drop = createDrop(collection, slot);
    drop->setCollectionSlots(sources);
    // Stored before the signal, so that a listener that ends the drop at once still finds it in
    // the list to be removed. The list also keeps the drop alive after this function returns, as
    // listeners get only a bare pointer.
    drops << drop;
    Q_EMIT handler->mediaDropCreated(drop.get());
    return true;
}

// All or nothing: the first entry that cannot be used returns false, and the local pointer then
// releases the unannounced drop along with the entries already added. An empty array still
// produces a drop.
bool MediaSlotDropHandlerPrivate::parseMedia(int collection, int slot, QJsonDocument json) {
    if (!json.isArray()) {
        qDebug().noquote() << "Expected MIME JSON to contain an array:"
                           << json.toJson(QJsonDocument::Indented);
        return false;
    }
    const QJsonArray items = json.array();
    qDebug() << "Handling" << items.size() << "JSON item(s) in an array";
    QSharedPointer<MediaDrop> drop = createDrop(collection, slot);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        if (!item.contains(QLatin1String("path")) || !item.contains(QLatin1String("fileSystem"))) {
            qWarning().noquote() << "Unable to read media variables from MIME JSON:"
                                 << json.toJson(QJsonDocument::Indented);
            return false;
        }
        const QString name = item.value(QLatin1String("fileSystem")).toString();
        FileSystem* fileSystem = getFileSystem(name);
        if (!fileSystem) {
            qWarning().nospace() << "Unable to get file system for " << name;
            return false;
        }
        const QString given = item.value(QLatin1String("path")).toString();
        if (!isAcceptablePath(given)) {
            qWarning() << "Refusing dropped path that is not absolute or climbs with \"..\":"
                       << given;
            return false;
        }
        MediaEntry entry;
        entry.fileSystem = fileSystem;
        // A missing "isDirectory" reads as false, so the entry is taken for a file.
        entry.type = item.value(QLatin1String("isDirectory")).toBool() ? FileSystem::Directory
                                                                       : FileSystem::File;
        // Normalised only after the check, which therefore judged the path exactly as it arrived.
        entry.path = normalizedPath(given);
        entry.name = item.value(QLatin1String("name")).toString();
        entry.duration = item.value(QLatin1String("duration")).toDouble();
        // A missing "isPlayable" reads as false, and storeMediaToDrop then leaves a media file
        // out.
        entry.playable = item.value(QLatin1String("isPlayable")).toBool();
        entry.collection = collection;
        // Used for log output only; the drop itself knows just its start slot. With slot 10 the
        // third entry logs 12, even if an earlier one was ignored.
        entry.slot = slot + int(i);
        storeMediaToDrop(entry, *drop);
    }
    drops << drop;
    Q_EMIT handler->mediaDropCreated(drop.get());
    return true;
}

// Sorts an entry into one of the drop's two intakes. Playable media files are added directly;
// everything else, including a folder whose name ends like a media file, is queued for listing. An
// unplayable media file is skipped without failing the rest of the drop.
void MediaSlotDropHandlerPrivate::storeMediaToDrop(const MediaEntry& entry, MediaDrop& drop) const {
    if (entry.type == FileSystem::File && isMediaFile(entry.path)) {
        qDebug() << "Handling path" << entry.path << "(" << QUrl::fromLocalFile(entry.path)
                 << ") as a single media file add to a collection" << entry.collection << "and slot"
                 << entry.slot << "- duration " << entry.duration << "- playable "
                 << (entry.playable ? "true" : "false");
        if (!entry.playable) {
            qDebug() << "Above entry is non-playable file, ignoring it";
            return;
        }
        GuiMediaSlot media;
        media.setName(entry.name);
        media.setUrl(QUrl::fromLocalFile(entry.path));
        media.setDuration(entry.duration);
        media.setIsPlayable(true);
        // medias() returns a copy, so the longer list has to be set back to take effect.
        QList<GuiMediaSlot> medias = drop.medias();
        medias << media;
        drop.setMedias(medias);
        return;
    }
    qDebug() << "MediaDrop not a regular video file. Handling path" << entry.path
             << "as potential image(s)/folder. Collection" << entry.collection << "and slot"
             << entry.slot << "- duration" << entry.duration << "s";
    drop.requestAsynchronously(images::RequestPath{entry.path, entry.type}, entry.fileSystem);
}

// The drop gets no parent, which leaves the shared pointer as its only owner; a parent would
// delete it a second time.
QSharedPointer<MediaDrop> MediaSlotDropHandlerPrivate::createDrop(int collection, int slot) {
    // Deleted later: the drop is released while it is still emitting the signal that ends it.
    QSharedPointer<MediaDrop> drop(new MediaDrop(creator, collection, slot), &QObject::deleteLater);
    connect(drop.get(), &MediaDrop::saved, this,
            &MediaSlotDropHandlerPrivate::handleFinishedMediaDrop);
    connect(drop.get(), &MediaDrop::canceled, this,
            &MediaSlotDropHandlerPrivate::handleFinishedMediaDrop);
    // The slot takes no arguments, so the list of failed items is not passed on here.
    connect(drop.get(), &MediaDrop::saveFailed, this,
            &MediaSlotDropHandlerPrivate::handleFinishedMediaDrop);
    return drop;
}

void MediaSlotDropHandlerPrivate::handleFinishedMediaDrop() {
    // Relies on sender(), so this must run as a slot of the drop's own signal; called directly, it
    // would get null and remove nothing.
    const auto* finished = qobject_cast<MediaDrop*>(sender());
    qDebug() << "Drop has finished - Removing it";
    drops.removeIf(
        [finished](const QSharedPointer<MediaDrop>& drop) { return drop.get() == finished; });
}

MediaSlotDropHandler::MediaSlotDropHandler(ImageSequenceCreator* creator,
                                           FileSystemProvider* provider, QObject* parent)
    : QObject(parent), d_(new MediaSlotDropHandlerPrivate(this, creator, provider)) {}

// Drops still pending are released with the private part; neither save() nor cancel() is called on
// them here.
MediaSlotDropHandler::~MediaSlotDropHandler() { delete d_; }

int MediaSlotDropHandler::pendingDropCount() const { return int(d_->drops.size()); }

bool MediaSlotDropHandler::dropMimeData(const QMimeData* mimeData, int collection, int slot) {
    qDebug() << "Dropped MIME data to collection" << collection << "and slot" << slot;
    if (!mimeData || !mimeData->hasFormat(kTypeFormat) || !mimeData->hasFormat(kJsonFormat)) {
        qWarning() << "Dropped MIME data didn't have correct values - Formats:"
                   << (mimeData ? mimeData->formats() : QStringList());
        return false;
    }
    // Only the two needed formats are copied, as byte arrays, so the map does not depend on
    // mimeData afterwards.
    QVariantMap mime;
    mime.insert(kTypeFormat, mimeData->data(kTypeFormat));
    mime.insert(kJsonFormat, mimeData->data(kJsonFormat));
    return d_->handleMimeData(mime, collection, slot);
}

bool MediaSlotDropHandler::dropMimeData(QVariantMap mime, int collection, int slot) {
    qDebug() << "Dropped MIME value map to collection" << collection << "and slot" << slot
             << "- MIME:" << mime;
    return d_->handleMimeData(mime, collection, slot);
}

// Accepts any object whose "mimeData" property converts to a map. A variant without an object, or
// an object lacking that property, is refused.
bool MediaSlotDropHandler::dropDrag(QVariant drag, int collection, int slot) {
    qDebug() << "Dropped drag object to collection" << collection << "and slot" << slot;
    QObject* object = drag.value<QObject*>();
    if (!object)
        return false;
    const QVariant mimeData = object->property("mimeData");
    if (mimeData.isNull() || !mimeData.canConvert<QVariantMap>())
        return false;
    return d_->handleMimeData(mimeData.toMap(), collection, slot);
}

} // namespace tessarine

#include "moc_mediaslotdrophandler.cpp"
#include "moc_mediaslotdrophandler_p.cpp"
