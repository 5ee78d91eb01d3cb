#pragma once
// The reader that answers from one listing of one folder: its sub-folders, then its files, in
// the order the file system gives them.
#include "common/filesystem/filesystemreader.h"
#include "common/vey_export.h"

namespace tessarine {

class VEY_EXPORT DefaultFileSystemReader : public QObject, public FileSystemReader {
    Q_OBJECT
    Q_INTERFACES(tessarine::FileSystemReader)
public:
    explicit DefaultFileSystemReader(QObject* parent = nullptr);

    FileSystem* fileSystem() const override;
    void setFileSystem(FileSystem* fileSystem) override;
    // Empty, with a warning, when no file system is set or a listing is not at hand.
    std::vector<std::filesystem::path>
    getFileSystemPaths(const std::filesystem::path& path) override;
    QStringList getFileSystemPaths(const QString& path) override;

private:
    FileSystem* fileSystem_ = nullptr;
};

} // namespace tessarine
