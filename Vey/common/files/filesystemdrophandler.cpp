/*
 * Checks a drop described by a MIME map and turns its JSON entries into move or copy operations.
 * The public methods pass the map to drop(), which parses it, looks for names already taken in the
 * target folder, and then queues the entries, emits replaceConfirmationRequested, or waits for the
 * folder's listing. A waiting drop is kept in waitingDrops with its two signal connections, and
 * finishWaiting() sends it through drop() once more. After a confirmation the caller is expected
 * to come back through dropMimeDataReplacing() with the same arguments.
 */
#include "common/files/filesystemdrophandler.h"

#include "common/files/dropentry.h"
#include "common/files/filesystemoperations.h"
#include "common/files/logfilesgui.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/filesystemprovider.h"
#include "common/filesystem/pathutils.h"
#include "util/mediautils.h"

#include <QtCore/QDebug>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>

namespace tessarine {

namespace {
const QString kDropPathSeparator = QStringLiteral("/");
const QString kDropJsonKey = QStringLiteral("application/json");
const QString kDropTypeKey = QStringLiteral("application/type");
const QString kDropMediaKind = QStringLiteral("media");
const QString kDropDirectoryKind = QStringLiteral("directory");

// Gives null when the variant holds no QObject or an object of another class, which drop() treats
// as a failed drop.
FileSystem* dropFileSystemOf(const QVariant& value) {
    return qobject_cast<FileSystem*>(value.value<QObject*>());
}

// Keeps a lone separator, so the root stays "/" while "/in//" becomes "/in". Both sides of a path
// comparison go through this, which makes "/in/" and "/in" count as the same folder.
QString withoutTrailingDropSeparator(QString path) {
    while (path.size() > 1 && path.endsWith(kDropPathSeparator))
        path.chop(1);
    return path;
}

// How a parsed drop goes on.
enum class DropMode {
    // Ask before anything existing is replaced; wait for the target's listing when needed.
    AskBeforeReplacing,
    // The listing was awaited once: ask without knowing the folder's content.
    AskAfterListing,
    // The operator has agreed: neither the listing nor existing names are looked at.
    Replacing,
};
} // namespace

class FileSystemDropHandlerPrivate {
public:
    // A drop whose server target folder was not listed yet.
    struct WaitingDrop {
        QVariantMap mime;
        // Guarded because the file system may be destroyed while the drop waits; finishWaiting()
        // checks it before use.
        QPointer<FileSystem> target;
        QString targetPath;
        // Exactly one of the two outcomes is expected, so finishWaiting() cuts both connections as
        // soon as either arrives.
        QMetaObject::Connection listed;
        QMetaObject::Connection refused;
    };

    FileSystemDropHandlerPrivate(FileSystemDropHandler* q, FileSystemProvider* provider,
                                 FileSystemOperations* operations)
        : q(q), provider(provider), operations(operations) {}
    // The lambdas capture this object but are bound to the public handler, which outlives it by
    // the rest of its own destruction. Cutting them here keeps a signal from reaching a destroyed
    // private object.
    ~FileSystemDropHandlerPrivate() {
        for (const WaitingDrop& waiting : std::as_const(waitingDrops)) {
            QObject::disconnect(waiting.listed);
            QObject::disconnect(waiting.refused);
        }
    }

    bool drop(const QVariantMap& mime, const QVariant& targetFileSystem, const QString& targetPath,
              DropMode mode);
    bool parseMimeData(const QVariantMap& mime, FileSystem* target, const QString& targetPath,
                       QList<DropEntry>& entries) const;
    bool handleEntries(const QList<DropEntry>& entries);
    static QString filterPath(const QString& path, FileSystem* fileSystem);
    static bool isValid(const DropEntry& entry);
    FileSystem* getFileSystem(const QString& name) const;

    static bool isSkipped(const DropEntry& entry);
    // The names in the target folder that the entries would replace; false when the folder's
    // content is not at hand yet (its listing is then being fetched).
    static bool existingTargets(const QList<DropEntry>& entries, QStringList& names);
    void waitForListing(const QVariantMap& mime, FileSystem* target, const QString& targetPath);
    void finishWaiting(FileSystem* target, const QString& path, bool listed);

    FileSystemDropHandler* q;
    FileSystemProvider* provider;
    FileSystemOperations* operations;
    QList<WaitingDrop> waitingDrops;
};

// Returns true only through handleEntries(). A false result therefore also covers a drop that now
// waits for a listing or for an answer, not just a refused one.
bool FileSystemDropHandlerPrivate::drop(const QVariantMap& mime, const QVariant& targetFileSystem,
                                        const QString& targetPath, DropMode mode) {
    qCDebug(LogFilesGui) << "Dropped file system MIME value map...";
    FileSystem* target = dropFileSystemOf(targetFileSystem);
    QList<DropEntry> entries;
    if (target && parseMimeData(mime, target, targetPath, entries)) {
        if (mode == DropMode::Replacing)
            return handleEntries(entries);
        QStringList existing;
        // A folder written to since it was listed is listed again before anything is asked or
        // queued, so that a file uploaded a moment ago is not replaced without a question.
        const bool idle = !target->isLoading();
        // The loading state was read just before this call because getFiles() inside
        // existingTargets() can itself start a fetch.
        const bool listed = existingTargets(entries, existing);
        // The folder counts as outdated when a listing was returned, yet the file system went from
        // idle to loading during the call and does not regard that listing as fresh. If it was
        // already loading beforehand, the change cannot be attributed to this folder and the
        // listing is accepted.
        const bool outdated = listed && idle && target->isLoading() &&
                              !target->hasFreshListing(entries.constFirst().targetPath);
        // Only the first pass may wait. The second one arrives as AskAfterListing and goes on with
        // what is known, so a folder that keeps being reloaded cannot hold a drop back forever.
        if ((!listed || outdated) && mode == DropMode::AskBeforeReplacing) {
            waitForListing(mime, target, entries.constFirst().targetPath);
            return false;
        }
        if (!listed) {
            // The folder could not be read: what the drop would replace is unknown.
            for (const DropEntry& entry : std::as_const(entries))
                if (!isSkipped(entry))
                    existing << fileNameFromPath(entry.sourcePath);
        }
        // Reached with an empty list also when each entry is skipped or the JSON array was empty;
        // handleEntries() then queues nothing and returns true.
        if (existing.isEmpty())
            return handleEntries(entries);
        qCDebug(LogFilesGui) << "Drop would replace" << existing << "- asking first";
        // Carries the untouched map, target and path, so the receiver can hand them straight to
        // dropMimeDataReplacing().
        Q_EMIT q->replaceConfirmationRequested(mime, QVariant::fromValue<QObject*>(target),
                                               targetPath, existing);
        return false;
    }
    qCWarning(LogFilesGui) << "Failed to process file system MIME data:" << mime;
    return false;
}

// Fills entries only when the whole map was accepted. An array element that is not an object is
// passed over, but an unknown source file system or one invalid entry refuses the complete drop,
// so no part of it gets queued.
bool FileSystemDropHandlerPrivate::parseMimeData(const QVariantMap& mime, FileSystem* target,
                                                 const QString& targetPath,
                                                 QList<DropEntry>& entries) const {
    if (!target || !target->isValidDirectoryPath(targetPath)) {
        qCWarning(LogFilesGui) << "Failed to drag MIME" << mime
                               << "to invalid file system target. Path:" << targetPath;
        return false;
    }
    qCDebug(LogFilesGui) << "Handling MIME data" << mime << "to" << target->fileSystemName()
                         << "and" << targetPath;
    if (!mime.contains(kDropJsonKey) || !mime.contains(kDropTypeKey)) {
        qCWarning(LogFilesGui) << "Unable to handle MIME map due missing values";
        return false;
    }
    // The JSON may arrive as text or as raw bytes. Text is encoded to UTF-8 explicitly, since that
    // is what QJsonDocument::fromJson() reads.
    const QVariant jsonValue = mime.value(kDropJsonKey);
    const QByteArray json = jsonValue.typeId() == QMetaType::QString
                                ? jsonValue.toString().toUtf8()
                                : jsonValue.toByteArray();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (document.isNull() || error.error != QJsonParseError::NoError) {
        qCWarning(LogFilesGui) << "MIME" << kDropJsonKey << "is empty/error" << error.errorString();
        return false;
    }
    const QString type = mime.value(kDropTypeKey).toString();
    if (type != kDropMediaKind && type != kDropDirectoryKind) {
        qCDebug(LogFilesGui) << "Unknown MIME type:" << type << "- Ignoring drop";
        return false;
    }
    if (!document.isArray()) {
        qCWarning(LogFilesGui) << "Unable to read entry array from MIME JSON:"
                               << document.toJson(QJsonDocument::Indented);
        return false;
    }
    QList<DropEntry> parsed;
    for (const QJsonValue element : document.array()) {
        if (!element.isObject()) {
            qCWarning(LogFilesGui) << "Unexpected JSON object in entry array:"
                                   << element.toVariant().toString() << "in"
                                   << document.toJson(QJsonDocument::Indented);
            continue;
        }
        const QJsonObject object = element.toObject();
        FileSystem* source = getFileSystem(object.value(QLatin1String("fileSystem")).toString());
        if (!source) {
            qCWarning(LogFilesGui) << "Failed to drag MIME" << mime
                                   << "to invalid file system source.";
            return false;
        }
        DropEntry entry;
        entry.name = object.value(QLatin1String("name")).toString();
        // A missing or non-boolean "isDirectory" reads as false and so claims a file; isValid()
        // then compares the claim with what the source file system reports.
        entry.type = object.value(QLatin1String("isDirectory")).toBool() ? FileSystem::Directory
                                                                         : FileSystem::File;
        entry.sourceFileSystem = source;
        entry.targetFileSystem = target;
        // The target is the same for each entry, which existingTargets() relies on when it fetches
        // one listing for the whole drop.
        entry.targetPath = filterPath(targetPath, target);
        entry.sourcePath = filterPath(object.value(QLatin1String("path")).toString(), source);
        if (!isValid(entry)) {
            qCWarning(LogFilesGui) << "Invalid drop entry:" << entry;
            qCDebug(LogFilesGui) << "Skipping all drop entries";
            return false;
        }
        parsed.append(entry);
    }
    entries = parsed;
    return true;
}

// Gives directories a trailing separator so later string comparisons and endsWith() tests can tell
// them from files: "/data/in" becomes "/data/in/" if the file system knows it as a directory. A
// path of any other type is returned as normalized.
QString FileSystemDropHandlerPrivate::filterPath(const QString& path, FileSystem* fileSystem) {
    QString filtered = normalizedPath(path);
    if (fileSystem->getType(filtered) == FileSystem::Directory && !filtered.endsWith(kDropPathSeparator))
        filtered += kDropPathSeparator;
    return filtered;
}

// The file systems are checked first because the type lookups below dereference them. Both paths
// must already have gone through filterPath(), or directories fail the separator tests.
bool FileSystemDropHandlerPrivate::isValid(const DropEntry& entry) {
    if (!entry.sourceFileSystem) {
        qCDebug(LogFilesGui) << "Invalid source file system";
        return false;
    }
    if (!entry.targetFileSystem) {
        qCDebug(LogFilesGui) << "Invalid target file system";
        return false;
    }
    const FileSystem::ItemType sourceType = entry.sourceFileSystem->getType(entry.sourcePath);
    if (sourceType == FileSystem::Unknown) {
        qCDebug(LogFilesGui) << "Invalid source path type:" << entry.sourcePath;
        return false;
    }
    // Catches a row that no longer matches its source, for example one dragged as a file whose
    // path is now a directory.
    if (sourceType != entry.type) {
        qCDebug(LogFilesGui) << "Mismatching entry source type for" << entry.sourcePath << ":"
                             << sourceType;
        return false;
    }
    if (sourceType == FileSystem::Directory && !entry.sourcePath.endsWith(kDropPathSeparator)) {
        qCDebug(LogFilesGui) << "Invalid source directory path:" << entry.sourcePath;
        return false;
    }
    const FileSystem::ItemType targetType = entry.targetFileSystem->getType(entry.targetPath);
    if (targetType == FileSystem::Unknown) {
        qCDebug(LogFilesGui) << "Invalid target path type:" << entry.targetPath;
        return false;
    }
    if (targetType == FileSystem::Directory && !entry.targetPath.endsWith(kDropPathSeparator)) {
        qCDebug(LogFilesGui) << "Invalid target directory path:" << entry.targetPath;
        return false;
    }
    return true;
}

// A missing provider looks the same to the caller as an unknown name: null, which refuses the
// drop.
FileSystem* FileSystemDropHandlerPrivate::getFileSystem(const QString& name) const {
    return provider ? provider->getFileSystem(name) : nullptr;
}

// Recognises a drop that would change nothing: an item onto itself or into the folder it is
// already in. Dragging "/a/x.txt" onto "/a/" is such a case. The comparison is plain text, so it
// depends on both paths having been filtered. Across two file systems equal paths mean different
// items, hence the early false.
bool FileSystemDropHandlerPrivate::isSkipped(const DropEntry& entry) {
    if (entry.sourceFileSystem != entry.targetFileSystem)
        return false;
    return entry.sourcePath == entry.targetPath ||
           parentFolderPath(entry.sourcePath) == entry.targetPath;
}

// Stops with false as soon as the listing is not available, leaving names empty. When no entry
// needs checking, no listing is requested and the result is true.
bool FileSystemDropHandlerPrivate::existingTargets(const QList<DropEntry>& entries,
                                                   QStringList& names) {
    bool listed = true;
    bool asked = false;
    for (const DropEntry& entry : entries) {
        if (isSkipped(entry) || !entry.targetPath.endsWith(kDropPathSeparator))
            continue;
        // One request is enough since the entries share their target folder. Asking per entry
        // could start further fetches.
        if (!asked) {
            // The server answers from its listing cache; this also fetches a missing listing.
            QList<FileSystemFile> files;
            listed = entry.targetFileSystem->getFiles(entry.targetPath, files);
            asked = true;
            if (!listed)
                return false;
        }
        // With target "/in/" and source "/a/x.txt" the path looked up is "/in/x.txt". Any known
        // type there counts as taken, so a folder of that name leads to the question just as a
        // file does.
        const QString destination =
            joinPath(entry.targetPath, fileNameFromPath(entry.sourcePath));
        if (entry.targetFileSystem->getType(destination) != FileSystem::Unknown)
            names << fileNameFromPath(entry.sourcePath);
    }
    return listed;
}

// Remembers the drop and returns at once. The file system later reports either a changed directory
// or an invalid path, and whichever names this folder resumes or discards the drop.
void FileSystemDropHandlerPrivate::waitForListing(const QVariantMap& mime, FileSystem* target,
                                                  const QString& targetPath) {
    qCDebug(LogFilesGui) << "Waiting for the listing of" << targetPath
                         << "before the drop is handled";
    WaitingDrop waiting{mime, target, targetPath, {}, {}};
    const QString awaited = withoutTrailingDropSeparator(targetPath);
    // Queued, so finishWaiting() runs after the file system has finished emitting and may call
    // back into it. The captured raw pointer is only compared there; the drop itself goes through
    // the guarded one.
    waiting.listed = QObject::connect(
        target, &FileSystem::directoryChanged, q,
        [this, target, awaited](const FileSystemDirectory& directory) {
            if (withoutTrailingDropSeparator(normalizedPath(directory.fullPath)) == awaited)
                finishWaiting(target, awaited, true);
        },
        Qt::QueuedConnection);
    waiting.refused = QObject::connect(
        target, &FileSystem::invalidDirectoryPathRequest, q,
        [this, target, awaited](const QString& path) {
            if (withoutTrailingDropSeparator(normalizedPath(path)) == awaited)
                finishWaiting(target, awaited, false);
        },
        Qt::QueuedConnection);
    waitingDrops.append(waiting);
}

// Settles each drop waiting for this folder in one go. If several were waiting, the first signal
// handles them together, and a further queued signal finds no match and does nothing.
void FileSystemDropHandlerPrivate::finishWaiting(FileSystem* target, const QString& path,
                                                 bool listed) {
    QList<WaitingDrop> done;
    // Runs backwards so that takeAt() does not shift the indices still to be visited, while
    // prepend() restores the order of the drops. If drops 0 and 2 of three match, 2 is taken first
    // and 0 is put before it, giving 0, 2.
    for (qsizetype i = waitingDrops.size() - 1; i >= 0; --i) {
        const WaitingDrop& waiting = waitingDrops.at(i);
        if (waiting.target == target && withoutTrailingDropSeparator(waiting.targetPath) == path) {
            // Must come before takeAt(), which removes the element that this reference points to.
            QObject::disconnect(waiting.listed);
            QObject::disconnect(waiting.refused);
            done.prepend(waitingDrops.takeAt(i));
        }
    }
    // Works on the separate list because a receiver of replaceConfirmationRequested may start
    // another drop and so change waitingDrops during the loop.
    for (const WaitingDrop& waiting : std::as_const(done)) {
        if (!listed || !waiting.target) {
            qCWarning(LogFilesGui) << "Drop target" << waiting.targetPath
                                   << "vanished before the drop was handled";
            continue;
        }
        // The result is not needed: the drop has either been queued, or a signal has asked the
        // operator.
        drop(waiting.mime, QVariant::fromValue<QObject*>(waiting.target.data()),
             waiting.targetPath, DropMode::AskAfterListing);
    }
}

// Queues the entries in their given order and gives up at the first one that yields no operation.
// Entries queued before that stay queued; skipped entries do not count as failures.
bool FileSystemDropHandlerPrivate::handleEntries(const QList<DropEntry>& entries) {
    qCDebug(LogFilesGui) << "About to handle" << entries.size() << "drop entries...";
    for (const DropEntry& entry : entries) {
        qCDebug(LogFilesGui) << "Handling entry" << entry;
        OperationPtr operation;
        // Within one file system the item is moved, and between two it is copied, so the source
        // then remains in place.
        if (entry.sourceFileSystem == entry.targetFileSystem) {
            if (entry.sourcePath == entry.targetPath) {
                qCDebug(LogFilesGui)
                    << "Dragged to the same path. Skipping it - " << entry.sourcePath;
                continue;
            }
            if (isSkipped(entry)) {
                qCDebug(LogFilesGui) << "Dragged to the same directory path. Skipping it - "
                                     << entry.sourcePath << "->" << entry.targetPath;
                continue;
            }
            operation = operations ? operations->move(entry.sourceFileSystem, entry.sourcePath,
                                                      entry.targetFileSystem, entry.targetPath)
                                   : OperationPtr();
        } else {
            operation = operations ? operations->copy(entry.sourceFileSystem, entry.sourcePath,
                                                      entry.targetFileSystem, entry.targetPath)
                                   : OperationPtr();
        }
        // Null stands both for a missing queue and for a request that the queue skipped or
        // refused.
        if (!operation)
            return false;
    }
    return true;
}

FileSystemDropHandler::FileSystemDropHandler(FileSystemProvider* provider,
                                             FileSystemOperations* operations, QObject* parent)
    : QObject(parent),
      d(std::make_unique<FileSystemDropHandlerPrivate>(this, provider, operations)) {}

FileSystemDropHandler::~FileSystemDropHandler() = default;

bool FileSystemDropHandler::dropDrag(QVariant drag, QVariant targetFileSystem,
                                     QString targetPath) {
    // A variant without an object, or an object without a "mimeData" property that converts to a
    // map, ends the drop here before anything is parsed.
    const QObject* dragObject = drag.value<QObject*>();
    if (!dragObject)
        return false;
    const QVariant mimeData = dragObject->property("mimeData");
    if (mimeData.isNull() || !mimeData.canConvert<QVariantMap>())
        return false;
    return dropMimeData(mimeData.toMap(), targetFileSystem, targetPath);
}

bool FileSystemDropHandler::dropMimeData(QVariantMap mime, QVariant targetFileSystem,
                                         QString targetPath) {
    return d->drop(mime, targetFileSystem, targetPath, DropMode::AskBeforeReplacing);
}

bool FileSystemDropHandler::dropMimeDataReplacing(QVariantMap mime, QVariant targetFileSystem,
                                                  QString targetPath) {
    // The map is parsed and validated afresh, as the files may have changed while the question was
    // open.
    return d->drop(mime, targetFileSystem, targetPath, DropMode::Replacing);
}

} // namespace tessarine

#include "moc_filesystemdrophandler.cpp"
