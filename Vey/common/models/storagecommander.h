#pragma once
// What the views ask of the actions on the server's storages and their copy jobs.
#include "common/vey_export.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QString>

namespace tessarine {

class VEY_EXPORT StorageCommander {
public:
    virtual ~StorageCommander() = default;

    virtual bool eject(int index) = 0;
    virtual bool ingest(int index, const QString& destinationDirectory,
                        const QString& overwrite) = 0;
    virtual bool cancelJob(const QString& id) = 0;
    virtual bool ackNotification(int row) = 0;
    virtual void notifyStorageJobChange(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                                        const QList<int>& roles) = 0;
};

} // namespace tessarine
