/*
 * Turns one folder into a flat list of paths by asking the file system for its sub-folders and
 * then its files. The path overload does the work and the QString overload converts to and from
 * it. The answer is all or nothing: if either listing is not at hand, the result is empty.
 */
#include "common/filesystem/defaultfilesystemreader.h"

#include "common/filesystem/filesystem.h"
#include "common/filesystem/logfilesystem.h"

namespace tessarine {

namespace {

std::filesystem::path readerPathFromQString(const QString& text) {
    return std::filesystem::path(text.toStdU16String());
}

// Needs a platform whose native path characters are plain char, read here as UTF-8.
QString readerQStringFromPath(const std::filesystem::path& path) {
    return QString::fromUtf8(path.native().c_str());
}

} // namespace

DefaultFileSystemReader::DefaultFileSystemReader(QObject* parent) : QObject(parent) {}

FileSystem* DefaultFileSystemReader::fileSystem() const { return fileSystem_; }

// The pointer is borrowed and never deleted here, so it must stay valid until it is replaced.
void DefaultFileSystemReader::setFileSystem(FileSystem* fileSystem) { fileSystem_ = fileSystem; }

std::vector<std::filesystem::path>
DefaultFileSystemReader::getFileSystemPaths(const std::filesystem::path& path) {
    if (!fileSystem_) {
        qCWarning(LogFilesFileSystem) << "Unable to get paths from an empty file system.";
        return {};
    }
    // Normalised as text, without touching the disk, then closed with one slash:
    // "/media/./a/../clips" becomes "/media/clips/".
    QString folder = readerQStringFromPath(path.lexically_normal());
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');

    QList<FileSystemDirectory> directories;
    if (!fileSystem_->getDirectories(folder, directories)) {
        qCWarning(LogFilesFileSystem)
            << "Failed to get directories for" << folder << "in" << fileSystem_->fileSystemName();
        return {};
    }
    std::vector<std::filesystem::path> paths;
    for (const FileSystemDirectory& directory : directories) {
        // These entries name the folder itself and its parent; kept, they would lead a caller that
        // descends back up the tree.
        if (directory.name == QLatin1String(".") || directory.name == QLatin1String(".."))
            continue;
        paths.push_back(readerPathFromQString(directory.fullPath));
    }

    QList<FileSystemFile> files;
    // A failure here also discards the sub-folders already collected, so a partial listing is
    // never returned.
    if (!fileSystem_->getFiles(folder, files)) {
        qCWarning(LogFilesFileSystem)
            << "Failed to get files for" << folder << "in" << fileSystem_->fileSystemName();
        return {};
    }
    for (const FileSystemFile& file : files)
        paths.push_back(readerPathFromQString(file.fullPath()));
    return paths;
}

QStringList DefaultFileSystemReader::getFileSystemPaths(const QString& path) {
    QStringList result;
    // The call is virtual, so a subclass that overrides the path overload changes this answer as
    // well.
    for (const std::filesystem::path& found : getFileSystemPaths(readerPathFromQString(path)))
        result << readerQStringFromPath(found);
    return result;
}

} // namespace tessarine

#include "moc_defaultfilesystemreader.cpp"
