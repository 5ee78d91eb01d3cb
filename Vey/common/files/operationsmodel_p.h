#pragma once
// The state of the operations model and the receiver of the operations' signals.
#include "common/files/baseoperation.h"
#include "common/files/operationsmodel.h"

#include <QtCore/QMap>
#include <QtCore/QPair>
#include <QtCore/QPointer>
#include <QtCore/QTime>
#include <QtCore/QVariant>
#include <QtCore/QWeakPointer>

class QTimer;

namespace tessarine {

class FileSystemOperations;

class OperationsModelPrivate : public QObject {
    Q_OBJECT
public:
    OperationsModelPrivate(OperationsModel* model, FileSystemOperations* operations);
    ~OperationsModelPrivate() override;

    bool isIncluded(const OperationPtr& operation) const;
    // Takes the current remaining time and speed of a transfer as its next shown values.
    void storeRefreshedValues(const OperationPtr& operation);
    int rowOf(const OperationPtr& operation) const;
    // The reporting operation, its values refreshed and its row announced as changed; null
    // when it is gone.
    OperationPtr refreshSenderRow();
    QVariant value(int row, int role) const;

public Q_SLOTS:
    void reload();
    void onOperationChanged();
    void onOperationProgressed();
    void refreshShownValues();

public:
    // The refreshed value, then the shown one.
    using CachedPair = QPair<QVariant, QVariant>;

    OperationsModel* const model;
    QPointer<FileSystemOperations> operations;
    QList<QWeakPointer<BaseOperation>> rows;
    QMap<const BaseOperation*, QMap<OperationsModel::OperationsModelRoles, CachedPair>> valueCache;
    QTimer* refreshTimer = nullptr;
    QTime lastProgressUpdate;
    double totalProgress = 0.0;
    QList<const FileSystem*> includeFilter;
    bool showOnlyTransfers = false;
};

} // namespace tessarine
