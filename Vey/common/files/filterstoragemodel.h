#pragma once
// The storages of one device type (USB at first) over a StorageModel, with their number kept
// current through insertions, removals and resets.
#include "common/vey_export.h"

#include "glimvane/storage/storage_enums.h"

#include <QtCore/QSortFilterProxyModel>

namespace tessarine {

class VEY_EXPORT FilterStorageModel : public QSortFilterProxyModel {
    Q_OBJECT
    Q_PROPERTY(int filteredRowCount READ filteredRowCount NOTIFY filteredRowCountChanged)
    Q_PROPERTY(tessarine::StorageDeviceType filter READ filter WRITE setFilter NOTIFY filterChanged)
public:
    explicit FilterStorageModel(QObject* parent = nullptr);

    int filteredRowCount() const;
    tessarine::StorageDeviceType filter() const;
    // Filters again and tells of it, even when the type is the one filtered by already.
    Q_INVOKABLE void setFilter(tessarine::StorageDeviceType type);

Q_SIGNALS:
    void filteredRowCountChanged();
    void filterChanged();

public Q_SLOTS:
    void onRowsUpdate(const QModelIndex& parent, int start, int end);
    void onReset();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    void recount();

    int filteredRowCount_ = 0;
    StorageDeviceType filter_ = StorageDeviceType::usb;
};

} // namespace tessarine
