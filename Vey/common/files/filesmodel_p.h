#pragma once
// The state of the files model and the receiver of its file system's signals.
#include "common/files/filesmodel.h"
#include "common/filesystem/filemetadata.h"
#include "common/filesystem/filesystemitems.h"
#include "common/filesystem/homelocations.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>

#include <optional>

namespace tessarine {

class FilesModelPrivate : public QObject {
    Q_OBJECT
public:
    struct PathChange {
        QString previousPath;
        QString requestedPath;
    };

    FilesModelPrivate(FilesModel* model, FileSystem* fileSystem);

    // The path step: true when the directory path changed.
    bool setDirectoryPath(QString path);
    QString directoryPath() const { return directoryPath_; }
    const QList<FileSystemDirectory>& directories() const { return directories_; }
    const QList<FileSystemFile>& files() const { return files_; }
    int fetchedRowCount() const { return fetchedRowCount_; }
    void setFetchedRowCount(int count) { fetchedRowCount_ = count; }
    // True while views hear of a reset or of inserted rows: rows fetched then would be
    // announced inside that change.
    bool isAnnouncingChange() const { return announcingChange_; }
    void setAnnouncingChange(bool announcing) { announcingChange_ = announcing; }
    int totalSize() const;
    bool isLocalFileSystem() const;
    FileSystem* fileSystem() const { return fileSystem_; }

    QVariant data(int row, FilesModel::FileModelRoles role) const;
    QVariant homeLocationData(int index, FilesModel::FileModelRoles role) const;
    QVariant directoryData(int index, FilesModel::FileModelRoles role) const;
    QVariant fileData(int index, FilesModel::FileModelRoles role) const;

public Q_SLOTS:
    void reload();
    void requestMetadata(QString path, int row);
    void onInvalidDirectoryPathRequest(QString path);
    void onFileChanged(tessarine::FileSystemFile file);
    void onDirectoryChanged(tessarine::FileSystemDirectory directory);
    void onFileSystemReadyChanged(bool isReady);
    void onFileSystemLoadingChanged(bool isLoading);
    void onFileMetadataChanged(tessarine::FileSystemFile file, tessarine::FileMetadata metadata);
    void onHomeLocationsChanged();
    bool findRow(QString filePath, int& row, tessarine::FileSystemFile*& file);

private:
    bool isHomePage() const;
    void emitRowChanged(int row);

    FilesModel* const model_;
    QPointer<FileSystem> fileSystem_;
    QString directoryPath_;
    QList<HomeLocation> homeLocations_;
    QList<FileSystemDirectory> directories_;
    QList<FileSystemFile> files_;
    QHash<QString, FileMetadata> metadataCache_;
    int fetchedRowCount_ = 0;
    bool announcingChange_ = false;
    // A reload skipped while the file system was busy with another listing is made once it is
    // done: that listing's news name another folder.
    bool reloadSkipped_ = false;
    std::optional<PathChange> pendingPathChange_;
};

} // namespace tessarine
