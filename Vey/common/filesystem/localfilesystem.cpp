/*
 * Answers questions about folders and files straight from the disk, on the calling thread, and
 * turns later changes into signals. Each folder that is listed successfully is also handed to a
 * watcher, whose notices come back through onDirectoryChanged and leave as directoryChanged of the
 * owner. The private object is at the same time the visitor that carries out file operations, and
 * its openedFiles list links the two roles: while a listed file has content, notices for the
 * folders above it are held back. Downloads announce their growth through fileChanged instead.
 */
#include "common/filesystem/localfilesystem.h"

#include "common/filesystem/homelocations.h"
#include "common/filesystem/localfilesystem_p.h"
#include "common/filesystem/logfilesystem.h"
#include "common/filesystem/mediafileextensions.h"
#include "common/filesystem/pathutils.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QFileSystemWatcher>

namespace tessarine {

namespace {

constexpr qsizetype kWatchedFolderLimit = 10;

// The instance can be null, so callers must cope with an empty path.
QString localHomePath() {
    LocalHomeLocations* locations = LocalHomeLocations::instance();
    return locations ? locations->homePath() : QString();
}

} // namespace

LocalFileSystem::LocalFileSystem(QObject* parent)
    : FileSystem(parent), d(new LocalFileSystemPrivate(this)) {}

// Deleted here although it is also a QObject child: child cleanup runs only after the
// LocalFileSystem part is destroyed, while the private object still points to it. Deleting a child
// takes it off its parent's list, so it isn't deleted twice.
LocalFileSystem::~LocalFileSystem() { delete d; }

QString LocalFileSystem::fileSystemName() const {
    return QCoreApplication::translate("tessarine::LocalFileSystem", "Local files");
}

QString LocalFileSystem::defaultRootPath() const { return QStringLiteral("/"); }

bool LocalFileSystem::isReady() const { return true; }

bool LocalFileSystem::isLoading() const { return false; }

// Appends to result, whereas getFiles replaces it. For a missing folder result stays untouched and
// invalidDirectoryPathRequest is emitted before false is returned.
bool LocalFileSystem::getDirectories(QString directoryPath, QList<FileSystemDirectory>& result) {
    const QDir directory(directoryPath);
    if (!directory.exists()) {
        qCWarning(LogFilesFileSystemLocal)
            << "Unable to read directories from invalid path:" << directoryPath;
        Q_EMIT invalidDirectoryPathRequest(directoryPath);
        return false;
    }
    const QStringList names = directory.entryList(QDir::Dirs, QDir::Name);
    QList<FileSystemDirectory> entries;
    for (const QString& name : names) {
        if (name == QLatin1String("."))
            continue;
        // For the entry ".." absoluteFilePath only joins the names, giving /a/b/.. for /a/b, so
        // the path still has to be normalized.
        QString fullPath = normalizedPath(directory.absoluteFilePath(name));
        // Going up from the root leads to the drives.
        if (name == QLatin1String("..") && directoryPath == QLatin1String("/"))
            fullPath = localHomePath();
        entries.append(FileSystemDirectory{name, fullPath});
    }
    d->watchDirectory(directoryPath);
    result.append(entries);
    return true;
}

bool LocalFileSystem::getFiles(QString directoryPath, QList<FileSystemFile>& result) {
    const QDir directory(directoryPath);
    if (!directory.exists()) {
        qCWarning(LogFilesFileSystemLocal)
            << "Unable to read files from invalid path:" << directoryPath;
        Q_EMIT invalidDirectoryPathRequest(directoryPath);
        return false;
    }
    // One description of the folder, shared by all the entries below.
    const FileSystemDirectory holder{directory.dirName(), directory.absolutePath()};
    d->watchDirectory(directoryPath);
    const QFileInfoList entries =
        directory.entryInfoList(allFileExtensions(QStringLiteral("*.")), QDir::Files, QDir::Name);
    QList<FileSystemFile> files;
    files.reserve(entries.size());
    for (const QFileInfo& entry : entries)
        files.append(FileSystemFile{entry.fileName(), entry.size(), holder});
    result = files;
    return true;
}

// Unknown covers a missing path, a link whose target is gone, and things that are neither file nor
// folder, such as devices.
FileSystem::ItemType LocalFileSystem::getType(QString path) {
    const QFileInfo info(path);
    if (!info.exists())
        return Unknown;
    if (info.isFile())
        return File;
    if (info.isDir())
        return Directory;
    return Unknown;
}

bool LocalFileSystem::requestMetadata(QString filePath, FileMetadata& result) {
    Q_UNUSED(result)
    qCDebug(LogFilesFileSystemLocal) << "Requesting metadata for file" << filePath;
    qWarning() << "Unimplemented code.";
    return false;
}

// Being readable matters too: a folder that can't be read would list as empty.
bool LocalFileSystem::isValidDirectoryPath(QString directoryPath) const {
    const QDir directory(directoryPath);
    return directory.exists() && directory.isReadable();
}

// The visitor belongs to this object, so callers must neither delete it nor use it after the file
// system is gone.
OperationVisitor* LocalFileSystem::operationVisitor() { return d; }

void LocalFileSystem::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.noquote() << "LOCAL_FS";
}

// The watcher gets no parent, which is why the destructor deletes it.
LocalFileSystemPrivate::LocalFileSystemPrivate(LocalFileSystem* owner)
    : QObject(owner), owner(owner), watcher(new QFileSystemWatcher()) {
    connect(watcher, &QFileSystemWatcher::directoryChanged, this,
            &LocalFileSystemPrivate::onDirectoryChanged);
}

LocalFileSystemPrivate::~LocalFileSystemPrivate() { delete watcher; }

void LocalFileSystemPrivate::watchDirectory(const QString& path) {
    // The drives page is no folder on disk.
    if (path == localHomePath())
        return;
    const QString normalized = normalizedPath(path);
    // The watcher doesn't add a path twice, and addPath would then be logged as a failure. A
    // folder listed again therefore keeps its old place in the order.
    if (watcher->directories().contains(normalized))
        return;
    if (watcher->addPath(normalized))
        qCDebug(LogFilesFileSystemLocal) << "Observing folder changes:" << normalized;
    else
        qCWarning(LogFilesFileSystemLocal) << "Failed to watch path" << normalized;
    // The watcher lists its folders in the order they were added: the newest ten stay.
    const QStringList watched = watcher->directories();
    // With 11 folders watched, mid(0, 1) picks the first one and that is removed.
    if (watched.size() > kWatchedFolderLimit)
        watcher->removePaths(watched.mid(0, watched.size() - kWatchedFolderLimit));
}

// One opened file with content at or below the folder is enough to drop the notice. A file that is
// still empty doesn't hold it back, so the creation of a new file can be announced.
void LocalFileSystemPrivate::onDirectoryChanged(QString path) {
    // A folder that a transfer is writing into (or reading from) changes all the time. The
    // size is read from the disk: the device belongs to the thread that moves its bytes.
    for (auto opened = openedFiles.constBegin(); opened != openedFiles.constEnd(); ++opened)
        if (isSameOrBelowPath(opened.key(), path) && QFileInfo(opened.key()).size() > 0)
            return;
    qCDebug(LogFilesFileSystemLocal) << "Local file system directory changed:" << path;
    const QDir directory(path);
    Q_EMIT owner->directoryChanged(
        FileSystemDirectory{directory.dirName(), directory.absolutePath()});
}

void LocalFileSystemPrivate::onFileChanged(QString path) {
    qCDebug(LogFilesFileSystemLocal) << "Local file system file changed:" << path;
    const QFileInfo info(path);
    const QDir directory = info.dir();
    Q_EMIT owner->fileChanged(
        FileSystemFile{info.fileName(), info.size(),
                       FileSystemDirectory{directory.dirName(), directory.absolutePath()}});
}

// The size is passed in because the bytes are still in the partial file: the destination may not
// exist yet or may still be the old file. QFileInfo serves here only to split the path into name
// and folder.
void LocalFileSystemPrivate::reportDownloadGrowth(const QString& destination, qint64 size) {
    qCDebug(LogFilesFileSystemLocal) << "Local file system file changed:" << destination;
    const QFileInfo info(destination);
    const QDir directory = info.dir();
    Q_EMIT owner->fileChanged(FileSystemFile{
        info.fileName(), size, FileSystemDirectory{directory.dirName(), directory.absolutePath()}});
}

} // namespace tessarine

#include "moc_localfilesystem.cpp"
