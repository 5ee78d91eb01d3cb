#pragma once
// One directory of one file system as a list model for the file browsers: the drives on the
// local home page, then the sub-directories, then the files with their media metadata. Rows
// reach views in batches of 10, and each file row handed out asks for its metadata. A new
// path is completed with "/", normalised and validated; a path the file system later reports
// invalid goes back to the previous one.
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

namespace tessarine {

class FileSystem;
class FilesModelPrivate;

class VEY_EXPORT FilesModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(QString directoryPath READ directoryPath WRITE setDirectoryPath NOTIFY
                   directoryPathChanged FINAL)
    Q_PROPERTY(tessarine::FileSystem* fileSystem READ fileSystem CONSTANT FINAL)
    Q_MOC_INCLUDE("common/filesystem/filesystem.h")
public:
    enum FileModelRoles {
        NameRole = Qt::UserRole + 1,
        NumberRole,
        IsDirectoryRole,
        AbsolutePathRole,
        SizeRole,
        ThumbnailRole,
        DurationTextRole,
        DurationValueMsRole,
        DurationValueSecRole,
        VideoCodecRole,
        IsPlayableRole,
        MediaStateRole,
        MediaCaveatsRole,
        RoleCount
    };
    Q_ENUM(FileModelRoles)

    // Starts at the file system's default root path; the first listing comes when the event
    // loop next runs.
    FilesModel(FileSystem* fileSystem, QObject* parent = nullptr);
    FilesModel(FileSystem* fileSystem, QString directoryPath, QObject* parent = nullptr);
    ~FilesModel() override;

    QString directoryPath() const;
    // An invalid path is refused and changes nothing.
    void setDirectoryPath(QString directoryPath);
    // Null once the file system is destroyed.
    FileSystem* fileSystem() const;
    Q_INVOKABLE void reload();

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

Q_SIGNALS:
    void directoryPathChanged(QString directoryPath);

private:
    friend class FilesModelPrivate;
    FilesModelPrivate* d;
};

// The duration as "HH:mm:ss.zzz"; empty from 24 hours on.
VEY_EXPORT QString formatDurationText(quint64 durationMs);

} // namespace tessarine
