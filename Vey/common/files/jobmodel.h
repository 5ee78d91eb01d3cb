#pragma once
// The server's jobs (ingestions and ejections of storages) as a list model, one row per job of
// the live collection in its id order, with the job's values as roles. A change of a job is
// reported on the row the job shows on at that moment, whatever rows came or went before it.
#include "common/vey_export.h"

#include <QtCore/QAbstractListModel>

#include <memory>

namespace tessarine {

class GUIJob;
class Jobs;

class VEY_EXPORT JobModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum class Role {
        TypeRole = Qt::UserRole + 1,
        ResultRole,
        ErrorRole,
        ProgressRole,
        ItemsFinishedRole,
        ItemsTotalRole,
        TimeElapsedRole,
        TimeTotalRole,
        IdRole,
        NotificationRole,
        RoleCount
    };
    Q_ENUM(Role)

    // For QML comparisons with the values of ResultRole.
    enum class JobModelResult {
        JobResultInvalid = -1,
        JobResultInProgress = 0,
        JobResultSucceeded = 1,
        JobResultCancelling = 2,
        JobResultCancelled = 3,
        JobResultFailed = 4
    };
    Q_ENUM(JobModelResult)

    explicit JobModel(QObject* parent = nullptr);
    ~JobModel() override;

    void setJobs(std::shared_ptr<Jobs> jobs);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

public Q_SLOTS:
    void onReset();

private Q_SLOTS:
    void onJobAdded(const QString& id);
    void onJobRemoved(const QString& id);

private:
    void follow(GUIJob* job);
    // The row the job shows on now; -1 when it is not in the collection.
    int rowOf(const GUIJob* job) const;
    void reportChange(const GUIJob* job, Role role);

    std::shared_ptr<Jobs> jobs_;
    // The rows views were told of: the collection also reports a job that replaced one of the
    // same id, and the removal of an id it did not hold.
    int rows_ = 0;
};

} // namespace tessarine

// The job model's roles for QML, by themselves.
class VEY_EXPORT JobModelRoles : public QObject {
    Q_OBJECT
public:
    enum class Role {
        TypeRole = Qt::UserRole + 1,
        ResultRole,
        ErrorRole,
        ProgressRole,
        ItemsFinishedRole,
        ItemsTotalRole,
        TimeElapsedRole,
        TimeTotalRole,
        IdRole,
        NotificationRole,
        RoleCount
    };
    Q_ENUM(Role)
};
