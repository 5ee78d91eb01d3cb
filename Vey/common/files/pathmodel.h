#pragma once
// The preset and last visited directory paths of one file system, newest last and at most 10,
// for the editable path box of a file browser; its first row is where a browser opens.
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

namespace tessarine {

class FileSystem;
class PathModelPrivate;

class VEY_EXPORT PathModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum PathModelRoles { PathRole = Qt::UserRole + 1, RoleCount };
    Q_ENUM(PathModelRoles)

    // The local disk starts with the home directory and the drives page; any other file
    // system with its default root path.
    explicit PathModel(FileSystem* fileSystem, QObject* parent = nullptr);
    ~PathModel() override;

    // Adds a directory of the file system as the newest row; files, unknown paths and rows
    // already listed are skipped.
    Q_INVOKABLE void append(QString path);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    friend class PathModelPrivate;
    PathModelPrivate* d;
};

} // namespace tessarine
