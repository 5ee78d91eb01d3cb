#pragma once
// The one interface over the local disk and the media server's storage: listings, item types,
// media metadata, change signals, and the visitor that carries out file operations.
#include "common/filesystem/filemetadata.h"
#include "common/filesystem/filesystemitems.h"
#include "common/vey_export.h"

#include <QtCore/QDebug>
#include <QtCore/QList>
#include <QtCore/QObject>

namespace tessarine {

class OperationVisitor;

class VEY_EXPORT FileSystem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString fileSystemName READ fileSystemName CONSTANT FINAL)
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged FINAL)
    Q_PROPERTY(bool isLoading READ isLoading NOTIFY isLoadingChanged FINAL)
public:
    enum ItemType { Unknown = 0, File = 1, Directory = 2 };
    Q_ENUM(ItemType)

    using QObject::QObject;

    virtual QString fileSystemName() const = 0;
    virtual QString defaultRootPath() const = 0;
    virtual bool isReady() const = 0;
    virtual bool isLoading() const = 0;
    // True when the listing is at hand; false leaves the caller to wait for directoryChanged
    // or invalidDirectoryPathRequest.
    Q_INVOKABLE virtual bool getDirectories(QString directoryPath,
                                            QList<tessarine::FileSystemDirectory>& result) = 0;
    Q_INVOKABLE virtual bool getFiles(QString directoryPath,
                                      QList<tessarine::FileSystemFile>& result) = 0;
    Q_INVOKABLE virtual tessarine::FileSystem::ItemType getType(QString path) = 0;
    // True only when result was filled at once; otherwise fileMetadataChanged may follow.
    Q_INVOKABLE virtual bool requestMetadata(QString filePath, tessarine::FileMetadata& result) = 0;
    Q_INVOKABLE virtual bool isValidDirectoryPath(QString directoryPath) const = 0;
    // False when the listing at hand may miss recent changes (a copy kept from an earlier
    // answer); a file system read directly is always current.
    virtual bool hasFreshListing(const QString& directoryPath) const {
        Q_UNUSED(directoryPath)
        return true;
    }
    // Owned by the file system; null for one that performs no operations.
    virtual OperationVisitor* operationVisitor() = 0;
    virtual void print(QDebug& debug) const = 0;

Q_SIGNALS:
    void isReadyChanged(bool isReady);
    void isLoadingChanged(bool isLoading);
    void directoryChanged(tessarine::FileSystemDirectory directory);
    void fileChanged(tessarine::FileSystemFile file);
    void invalidDirectoryPathRequest(QString path);
    void fileMetadataChanged(tessarine::FileSystemFile file, tessarine::FileMetadata metadata);
};

// "UNKNOWN", "FILE", "DIR", and "?" for any other value.
VEY_EXPORT QDebug operator<<(QDebug debug, FileSystem::ItemType type);
// The file system's own print, or "n/a" for null.
VEY_EXPORT QDebug operator<<(QDebug debug, const FileSystem* fileSystem);

} // namespace tessarine
