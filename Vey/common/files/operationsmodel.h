#pragma once
// The file operations of the process-wide queue as a list model: one row per operation with
// its kind, state, progress, endpoints, remaining time and speed as texts, narrowed to
// transfers and to operations touching given file systems when asked, with summary counts and
// the progress of the running operation for a progress bar.
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

namespace tessarine {

class FileSystem;
class FileSystemOperations;
class OperationsModelPrivate;

class VEY_EXPORT OperationsModel : public QAbstractListModel {
    Q_OBJECT
    Q_PROPERTY(double totalProgress READ totalProgress NOTIFY totalProgressChanged FINAL)
    Q_PROPERTY(qsizetype unfinishedOperationCount READ unfinishedOperationCount NOTIFY
                   unfinishedOperationCountChanged FINAL)
    Q_PROPERTY(qsizetype activeOperationCount READ activeOperationCount NOTIFY
                   activeOperationCountChanged FINAL)
    Q_PROPERTY(bool showOnlyTransfers READ showOnlyTransfers WRITE setShowOnlyTransfers NOTIFY
                   showOnlyTransfersChanged FINAL)
    Q_PROPERTY(QList<const tessarine::FileSystem*> includeFilter READ includeFilter WRITE
                   setIncludeFilter NOTIFY includeFilterChanged FINAL)
public:
    enum OperationsModelRoles {
        OperationTypeRole = Qt::UserRole + 1,
        OperationStateRole,
        ProgressRole,
        SourceFileSystemRole,
        TargetFileSystemRole,
        SourcePathRole,
        TargetPathRole,
        EtaRole,
        TransferSpeedRole,
        RoleCount
    };
    Q_ENUM(OperationsModelRoles)

    // operations must outlive the model.
    OperationsModel(FileSystemOperations* operations, QObject* parent);
    // Over the session's operations queue.
    explicit OperationsModel(QObject* parent = nullptr);
    ~OperationsModel() override;

    // The progress of the running operation that reported last, at most every 500 ms.
    double totalProgress() const;
    qsizetype unfinishedOperationCount() const;
    qsizetype activeOperationCount() const;
    bool showOnlyTransfers() const;
    void setShowOnlyTransfers(bool value);
    // Empty: every file system. A list holding only null matches nothing.
    QList<const FileSystem*> includeFilter() const;
    void setIncludeFilter(QList<const FileSystem*> filter);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void totalProgressChanged();
    void includeFilterChanged();
    void showOnlyTransfersChanged();
    void unfinishedOperationCountChanged();
    void activeOperationCountChanged();

private:
    friend class OperationsModelPrivate;
    OperationsModelPrivate* d;
};

} // namespace tessarine
