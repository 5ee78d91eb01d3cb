#pragma once
// Expands a folder of a file system into the paths found there (media drops).
#include <QtCore/QObject>
#include <QtCore/QStringList>

#include <filesystem>
#include <vector>

namespace tessarine {

class FileSystem;

class FileSystemReader {
public:
    virtual ~FileSystemReader() = default;

    virtual FileSystem* fileSystem() const = 0;
    virtual void setFileSystem(FileSystem* fileSystem) = 0;
    virtual std::vector<std::filesystem::path>
    getFileSystemPaths(const std::filesystem::path& path) = 0;
    virtual QStringList getFileSystemPaths(const QString& path) = 0;
};

} // namespace tessarine

Q_DECLARE_INTERFACE(tessarine::FileSystemReader, "FileSystemReader")
