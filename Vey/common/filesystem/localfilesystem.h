#pragma once
// The disk of the computer the program runs on: folders and media files listed at once, shown
// folders watched for changes, and file operations carried out synchronously (or, for
// transfers with the server, the local end of them).
#include "common/filesystem/filesystem.h"

namespace tessarine {

class LocalFileSystemPrivate;

class VEY_EXPORT LocalFileSystem : public FileSystem {
    Q_OBJECT
public:
    explicit LocalFileSystem(QObject* parent = nullptr);
    ~LocalFileSystem() override;

    // "Local files".
    QString fileSystemName() const override;
    QString defaultRootPath() const override;
    // Always ready, never loading.
    bool isReady() const override;
    bool isLoading() const override;
    // The sub-folders with "..", which at "/" leads to the drives page.
    bool getDirectories(QString directoryPath, QList<FileSystemDirectory>& result) override;
    // The media and image files.
    bool getFiles(QString directoryPath, QList<FileSystemFile>& result) override;
    ItemType getType(QString path) override;
    // Never known for local files.
    bool requestMetadata(QString filePath, FileMetadata& result) override;
    bool isValidDirectoryPath(QString directoryPath) const override;
    OperationVisitor* operationVisitor() override;
    // "LOCAL_FS".
    void print(QDebug& debug) const override;

private:
    LocalFileSystemPrivate* d;
};

} // namespace tessarine
