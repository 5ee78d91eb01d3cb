#pragma once
// The private part of the server file system: the remote client, the listing cache, the paths
// whose listing failed, and its role as the visitor that turns file operations into client
// requests, with the connections each running operation holds, and the media metadata of the
// server's files as the session's media data tell it.
#include "common/filesystem/filemetadata.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/filesystem/serverlistingcache.h"
#include "common/ftp/filesystemclient.h"
#include "common/media/mediadatapointers.h"

#include <QtCore/QCache>
#include <QtCore/QHash>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QSharedPointer>
#include <QtCore/QWeakPointer>

namespace tessarine {

class MediaDataAggregator;
class RunnableOperation;
class TransferOperation;

// The directory part of a path: up to and including its last "/" that is not its final
// character; a path without one is its own directory part.
QString directoryPartOfPath(const QString& path);
// "/" stays "/"; any other path gets a final "/" and its last component as name.
FileSystemDirectory directoryFromPath(const QString& path);

class ServerFileSystemPrivate : public QObject, public OperationVisitor {
    Q_OBJECT
public:
    // What was last built for a file of the server.
    struct FileMetadataCache {
        FileSystemFile file;
        FileMetadata metadata;
    };

    ServerFileSystemPrivate(ServerFileSystem* owner, QUrl server, AbstractClientFactory* factory);
    ~ServerFileSystemPrivate() override;

    bool visit(QSharedPointer<DirectoryTransferOperation> operation) override;
    bool visit(QSharedPointer<FileTransferOperation> operation) override;
    bool visit(QSharedPointer<ModifyOperation> operation) override;
    bool visit(QSharedPointer<RecursiveRemoveOperation> operation) override;

    bool initializeLocalTransfer(QSharedPointer<FileTransferOperation>& operation);
    bool initializeLocalTransfer(QSharedPointer<DirectoryTransferOperation>& operation);
    bool initializeOutgoingTransfer(QSharedPointer<FileTransferOperation>& operation);
    bool initializeOutgoingTransfer(QSharedPointer<DirectoryTransferOperation>& operation);
    bool initializeIncomingTransfer(QSharedPointer<FileTransferOperation>& operation);
    bool initializeIncomingTransfer(QSharedPointer<DirectoryTransferOperation>& operation);
    bool initializeModification(QSharedPointer<ModifyOperation>& operation);
    bool initializeDirectoryRemoval(QSharedPointer<RecursiveRemoveOperation>& operation);

    FileSystem::ItemType getType(QString path) const;
    qint64 getFileSize(QString path) const;
    bool getDirectoryListing(QString path, QList<ClientFileSystemInfo>& result);
    QList<ClientFileSystemInfo> requestDirectoryListing(QString path, bool* cached,
                                                        bool* requested);
    QList<FileSystemDirectory> parseDirectoryList(QString path,
                                                  const QList<ClientFileSystemInfo>& list) const;
    static QList<FileSystemFile> parseFileList(QString path,
                                               const QList<ClientFileSystemInfo>& list);
    static QList<ClientFileSystemInfo> filterFiles(QList<ClientFileSystemInfo> list);
    bool isValidDirectoryPath(QString path) const;

    void disconnectOperation(const RunnableOperation* operation);
    // Adds the client's reason for the request that just failed to a running operation's
    // errors, for the notification that tells of its failure.
    void recordClientError(RunnableOperation& operation);
    // Fails the operation with "Server disconnected" when the link drops while it runs.
    QMetaObject::Connection
    observeDisconnectedConnection(const QWeakPointer<RunnableOperation>& weakOperation);

    QDateTime now() const;
    // Listings, and failed listings, are trusted for 5 whole seconds.
    bool isFresh(const QDateTime& time) const;

    ServerFileSystem* owner;
    QSharedPointer<FileSystemClient> client;
    QUrl server;
    ServerListingCache listingCache;
    // Paths whose listing failed while nothing was cached for them, with the time of failure.
    QHash<QString, QDateTime> invalidPaths;
    // The connections of the operations with a request outstanding, by operation address:
    // a deleted operation's entry goes with it.
    QMap<const RunnableOperation*, QList<QMetaObject::Connection>> operationConnections;
    ServerFileSystem::Clock clock;
    // The session's media data, followed while the link is up.
    QPointer<MediaDataAggregator> aggregator;
    // By full path; every entry costs 1, so at most 100 files are held.
    QCache<QString, FileMetadataCache> metadataCache{100};

    // Fills everything but the thumbnail, which the caller sets.
    void applyMetadata(const QUrl& mediaUrl, const MediaMetadata& metadata, FileMetadata& result);
    void cacheMetadata(const FileSystemFile& file, const FileMetadata& metadata);
    bool getCachedMetadata(const QString& path, FileMetadataCache& result) const;

private Q_SLOTS:
    void onServerConnectionChanged(bool isConnected);
    void onMediaStateChanged(QUrl mediaUrl);
    void onMetadataChanged(QUrl mediaUrl, tessarine::MediaMetadataPtr metadata);
    void onThumbnailChanged(QUrl mediaUrl, tessarine::ThumbnailPtr thumbnail);
    void onMetadataInvalidated(QUrl mediaUrl);
    void onThumbnailInvalidated(QUrl mediaUrl);
    void onListFinished(QString path, QList<tessarine::ClientFileSystemInfo> result,
                        bool succeeded);
    void onClienIsLoadingChanged(bool isLoading);
    void doLocalCopy(QWeakPointer<TransferOperation> weakOperation);
    void doLocalMove(QWeakPointer<TransferOperation> weakOperation);
    void doWriteTransfer(QWeakPointer<FileTransferOperation> weakOperation);
    void doReadTransfer(QWeakPointer<FileTransferOperation> weakOperation);
    void doRemove(QWeakPointer<ModifyOperation> weakOperation);
    void doCreate(QWeakPointer<ModifyOperation> weakOperation);
    void doRename(QWeakPointer<ModifyOperation> weakOperation);
    void finishOperation(QWeakPointer<RunnableOperation> weakOperation, bool succeeded,
                         QList<tessarine::ClientFileSystemInfo> changes);
    void finishOperation(QWeakPointer<RunnableOperation> weakOperation, bool succeeded);

private:
    // Answers from what the media data hold at once and lets them fetch the rest.
    bool requestMediaMetadata(const QString& filePath, FileMetadata& result);
    // The file value of a server path, its size from the listing cache (-1 when not listed).
    FileSystemFile fileFromPath(const QString& filePath) const;
    // Follows, or stops following, the session's media data on connection changes.
    void followMediaData(bool isConnected);

    // Stores the connections of an accepted request: replacing the operation's list, or
    // appending to it.
    void registerConnections(const QSharedPointer<RunnableOperation>& operation,
                             QList<QMetaObject::Connection> connections, bool append = false);
    // A progress signal of an upload or download.
    void reportProgress(const QWeakPointer<FileTransferOperation>& weakOperation, bool upload,
                        const QString& filePath, qint64 bytes, qint64 total);
    void localTransfer(QWeakPointer<TransferOperation> weakOperation, bool move);
    // Invalid marks go once the path is known to exist.
    void forgetInvalidPath(const QString& path);
    void dropDeletedOperation(const RunnableOperation* operation);

    friend class ServerFileSystem;
};

} // namespace tessarine
