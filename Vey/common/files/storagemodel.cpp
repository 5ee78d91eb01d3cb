/*
 * Presents a shared collection of storages as a flat Qt model that can be read by role or by
 * column. setStorages hooks the collection's add and remove signals to onReset, which recounts the
 * rows and has follow connect the change signals of each storage. Those signals go through
 * reportChange, which looks up the row and announces one changed role, while data reads values
 * from the storage at the time of the request. rows_ holds the count of the last reset, 0 if no
 * collection was set.
 */
#include "common/files/storagemodel.h"

#include "common/session/guistorage.h"
#include "common/session/storages.h"

#include <QtCore/QDebug>
#include <QtCore/QLocale>

namespace tessarine {

namespace {

// One column for each role from NameRole to AvailableSizeRole, so this number has to grow with the
// enum; otherwise a new role has no column.
constexpr int kStorageColumns = 9;
constexpr int kFirstStorageRole = static_cast<int>(StorageModel::Role::NameRole);

// Two decimals in powers of 1024, written for the default locale: 1536 bytes become "1.50 KiB"
// with an English one.
QString storageDataSize(qint64 bytes) {
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

} // namespace

StorageModel::StorageModel(QObject* parent) : QAbstractListModel(parent) {}

StorageModel::~StorageModel() = default;

void StorageModel::setStorages(std::shared_ptr<Storages> storages) {
    // The old collection may live on through other owners, so its signals are cut here; otherwise
    // its additions would still reset this model.
    if (storages_)
        storages_->disconnect(this);
    storages_ = std::move(storages);
    if (storages_) {
        connect(storages_.get(), &Storages::storageAdded, this, &StorageModel::onReset);
        connect(storages_.get(), &Storages::storageRemoved, this, &StorageModel::onReset);
    }
    onReset();
}

void StorageModel::onReset() {
    beginResetModel();
    rows_ = storages_ ? storages_->count() : 0;
    if (storages_)
        for (const std::shared_ptr<GUIStorage>& storage : storages_->storages())
            follow(storage.get());
    endResetModel();
}

void StorageModel::follow(GUIStorage* storage) {
    if (!storage)
        return;
    // Each reset follows the storages again, so the earlier connections are dropped first; without
    // this, a change would be reported twice after two resets.
    storage->disconnect(this);
    const auto on = [this, storage](auto signal, Role role) {
        connect(storage, signal, this, [this, storage, role] { reportChange(storage, role); });
    };
    on(&GUIStorage::devFileChanged, Role::DevFileRole);
    on(&GUIStorage::nameChanged, Role::NameRole);
    on(&GUIStorage::deviceNameChanged, Role::DeviceRole);
    on(&GUIStorage::filesystemChanged, Role::FilesystemRole);
    on(&GUIStorage::deviceTypeChanged, Role::TypeRole);
    on(&GUIStorage::availableSizeChanged, Role::AvailableSizeRole);
    on(&GUIStorage::totalSizeChanged, Role::SpaceRole);
    on(&GUIStorage::supportedChanged, Role::SupportedRole);
    on(&GUIStorage::ingestionJobChanged, Role::IngestionJobRole);
}

void StorageModel::reportChange(const GUIStorage* storage, Role role) {
    // The row is searched for at each signal because positions shift when storages come and go. A
    // storage that has left the collection but still lives finds no match, and nothing is sent.
    for (int row = 0; row < rows_; ++row) {
        if (storages_->at(row).get() != storage)
            continue;
        Q_EMIT dataChanged(index(row, 0), index(row, kStorageColumns - 1),
                           {static_cast<int>(role)});
        return;
    }
}

int StorageModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !storages_ ? 0 : rows_;
}

int StorageModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kStorageColumns;
}

QVariant StorageModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !storages_)
        return {};
    if (role == Qt::DisplayRole) {
        // The column is the offset from the first role: column 0 gives NameRole, column 4 gives
        // SupportedRole. The order of the enum therefore fixes the order of the columns.
        role = kFirstStorageRole + index.column();
    } else if (role <= 255) {
        qWarning() << "Unable to handle role" << role << "request for row" << index.row()
                   << "and column" << index.column();
        return {};
    }
    const std::shared_ptr<GUIStorage> storage = storages_->at(index.row());
    if (!storage)
        return {};
    switch (static_cast<Role>(role)) {
    case Role::NameRole: return storage->name().isEmpty() ? tr("Unnamed device") : storage->name();
    case Role::DeviceRole: return storage->deviceName();
    case Role::SpaceRole: return storageDataSize(storage->totalSize());
    case Role::TypeRole: return static_cast<int>(storage->deviceType());
    case Role::SupportedRole: return storage->supported();
    case Role::IngestionJobRole: return storage->ingestionJob();
    case Role::DevFileRole: return storage->devFile();
    case Role::FilesystemRole: return storage->filesystem();
    case Role::AvailableSizeRole: return storageDataSize(storage->availableSize());
    default:
        qWarning().nospace() << "Requesting unimplemented role " << role << " for index "
                             << index.row();
        qWarning() << "Unimplemented code.";
        return {};
    }
}

QHash<int, QByteArray> StorageModel::roleNames() const {
    return {
        {static_cast<int>(Role::NameRole), "name"},
        {static_cast<int>(Role::DeviceRole), "device"},
        {static_cast<int>(Role::SpaceRole), "space"},
        {static_cast<int>(Role::TypeRole), "type"},
        {static_cast<int>(Role::SupportedRole), "supported"},
        {static_cast<int>(Role::IngestionJobRole), "ingestionJob"},
        {static_cast<int>(Role::DevFileRole), "devFile"},
        {static_cast<int>(Role::FilesystemRole), "filesystem"},
        {static_cast<int>(Role::AvailableSizeRole), "availableSize"},
    };
}

} // namespace tessarine
