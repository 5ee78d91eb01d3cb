#pragma once
// The server's storages (internal disks and USB devices) as a list model, one row per storage
// of the live collection in its order, with the storage's values as roles (sizes as data-size
// texts). Every addition or removal of a storage resets the model.
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

#include <memory>

namespace tessarine {

class GUIStorage;
class Storages;

class VEY_EXPORT StorageModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Role {
        NameRole = Qt::UserRole + 1,
        DeviceRole,
        SpaceRole,
        TypeRole,
        SupportedRole,
        IngestionJobRole,
        DevFileRole,
        FilesystemRole,
        AvailableSizeRole,
        RoleCount
    };
    Q_ENUM(Role)

    explicit StorageModel(QObject* parent = nullptr);
    ~StorageModel() override;

    void setStorages(std::shared_ptr<Storages> storages);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public Q_SLOTS:
    void onReset();

private:
    void follow(GUIStorage* storage);
    void reportChange(const GUIStorage* storage, Role role);

    std::shared_ptr<Storages> storages_;
    int rows_ = 0;
};

} // namespace tessarine

// The storage model's roles for QML, by themselves.
class VEY_EXPORT StorageModelRoles : public QObject {
    Q_OBJECT
public:
    enum class Role {
        NameRole = Qt::UserRole + 1,
        DeviceRole,
        SpaceRole,
        TypeRole,
        SupportedRole,
        IngestionJobRole,
        DevFileRole,
        FilesystemRole,
        AvailableSizeRole,
        RoleCount
    };
    Q_ENUM(Role)
};
