#pragma once
// The storage actions for QML ("storageCommander"): eject and ingest a storage, cancel a job,
// acknowledge a job's notification, each one method invocation on the server's scene object;
// and the operator's notification when an ingestion of a storage ends.
#include "common/models/storagecommander.h"

#include <QtCore/QObject>

namespace tessarine {

class JobModel;

class VEY_EXPORT ImplStorageCommander : public QObject, public StorageCommander {
    Q_OBJECT
public:
    explicit ImplStorageCommander(QObject* parent = nullptr);

    // Each is true when the storage or job was found and its invocation handed to the session.
    Q_INVOKABLE bool eject(int index) override;
    // The overwrite text is one of "overwrite", "overwriteOld" and "skip"; any other is refused.
    Q_INVOKABLE bool ingest(int index, const QString& destinationDirectory,
                            const QString& overwrite) override;
    Q_INVOKABLE bool cancelJob(const QString& id) override;
    Q_INVOKABLE bool ackNotification(int row) override;
    // For the job model's dataChanged: rows whose notification flag changed and whose job is a
    // storage's ingestion raise the notification of its result.
    Q_INVOKABLE void notifyStorageJobChange(const QModelIndex& topLeft,
                                            const QModelIndex& bottomRight,
                                            const QList<int>& roles) override;

private:
    bool shouldNotify(const JobModel* model, const QModelIndex& index) const;
    void handleFailedJob(const JobModel* model, const QModelIndex& index, int row);
    void handleSuccessJob(const JobModel* model, const QModelIndex& index, int row);
    bool storagesContainJob(const QString& id) const;
};

} // namespace tessarine
