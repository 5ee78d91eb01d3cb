/*
 * Shows a shared collection of jobs as a table, one row per job in the collection's order and one
 * column per role. The collection changes first and signals afterwards, so rows_ keeps the count
 * the views were last told; comparing the two counts tells the handlers whether a row came, went
 * or was merely replaced. Value changes arrive through the connections made by follow() and leave
 * as dataChanged for the job's current row.
 */
#include "common/files/jobmodel.h"

#include "common/session/guijob.h"
#include "common/session/jobs.h"

#include <QtCore/QDebug>

namespace tessarine {

namespace {

constexpr int kJobColumns = 10;
// Column 0 shows this role and each further column the next role value, so the order of the Role
// values is also the column order.
constexpr int kFirstJobRole = static_cast<int>(JobModel::Role::TypeRole);

} // namespace

JobModel::JobModel(QObject* parent) : QAbstractListModel(parent) {}

JobModel::~JobModel() = default;

// Only the old collection is disconnected here. A late signal from one of its jobs finds no row in
// rowOf() and is dropped, unless the new collection holds that job too.
void JobModel::setJobs(std::shared_ptr<Jobs> jobs) {
    if (jobs_)
        jobs_->disconnect(this);
    jobs_ = std::move(jobs);
    onReset();
    if (!jobs_)
        return;
    connect(jobs_.get(), &Jobs::jobAdded, this, &JobModel::onJobAdded);
    connect(jobs_.get(), &Jobs::jobRemoved, this, &JobModel::onJobRemoved);
}

void JobModel::onReset() {
    beginResetModel();
    rows_ = jobs_ ? jobs_->count() : 0;
    if (jobs_)
        for (const std::shared_ptr<GUIJob>& job : jobs_->jobs())
            follow(job.get());
    endResetModel();
}

void JobModel::onJobAdded(const QString& id) {
    const std::shared_ptr<GUIJob> job = jobs_ ? jobs_->job(id) : nullptr;
    if (!job)
        return;
    const int row = rowOf(job.get());
    follow(job.get());
    // With three rows shown, a count of 3 means the job took the place of another, while a count
    // of 4 means a row must be inserted.
    if (jobs_->count() == rows_) {
        // A new wrapper of a job that was there: its values may all differ.
        Q_EMIT dataChanged(index(row, 0), index(row, kJobColumns - 1));
        return;
    }
    beginInsertRows(QModelIndex(), row, row);
    // Changed only between the begin and end calls, so that rowCount() gives the old number until
    // the insertion is under way, although the collection has already grown.
    rows_ = jobs_->count();
    endInsertRows();
}

void JobModel::onJobRemoved(const QString& id) {
    if (!jobs_ || jobs_->count() == rows_)
        return;
    // The job is gone from the collection: it showed after every id that sorts before it.
    int row = 0;
    // Relies on the collection being sorted by id. With "a", "c" and "d" left after "b" was
    // removed, the loop stops at "c" and yields row 1, where "b" was shown.
    while (row < jobs_->count() && jobs_->id(row) < id)
        ++row;
    beginRemoveRows(QModelIndex(), row, row);
    rows_ = jobs_->count();
    endRemoveRows();
}

void JobModel::follow(GUIJob* job) {
    if (!job)
        return;
    // Drops earlier connections first, so a job followed again after a reset does not report each
    // change twice.
    job->disconnect(this);
    const auto on = [this, job](auto signal, Role role) {
        connect(job, signal, this, [this, job, role] { reportChange(job, role); });
    };
    on(&GUIJob::typeChanged, Role::TypeRole);
    on(&GUIJob::resultChanged, Role::ResultRole);
    on(&GUIJob::progressChanged, Role::ProgressRole);
    on(&GUIJob::itemsFinishedChanged, Role::ItemsFinishedRole);
    on(&GUIJob::itemsTotalChanged, Role::ItemsTotalRole);
    on(&GUIJob::timeElapsedChanged, Role::TimeElapsedRole);
    on(&GUIJob::timeTotalChanged, Role::TimeTotalRole);
    on(&GUIJob::notificationRequiredChanged, Role::NotificationRole);
}

// Searches by address on every call, since a job's row shifts as others come and go; a job no
// longer in the collection gives -1.
int JobModel::rowOf(const GUIJob* job) const {
    if (!jobs_)
        return -1;
    for (int row = 0; row < jobs_->count(); ++row)
        if (jobs_->at(row).get() == job)
            return row;
    return -1;
}

void JobModel::reportChange(const GUIJob* job, Role role) {
    const int row = rowOf(job);
    // The collection may already hold a job whose row has not been announced: with rows_ at 3, a
    // change at row 3 is dropped, as the views do not know that row yet.
    if (row < 0 || row >= rows_)
        return;
    Q_EMIT dataChanged(index(row, 0), index(row, kJobColumns - 1), {static_cast<int>(role)});
}

int JobModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() || !jobs_ ? 0 : rows_;
}

int JobModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kJobColumns;
}

QVariant JobModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !jobs_)
        return {};
    if (role == Qt::DisplayRole) {
        // Turns a display request into the role of its column, so the switch below serves both
        // kinds of request.
        role = kFirstJobRole + index.column();
    } else if (role <= 255) {
        qWarning() << "Unable to handle role" << role << "request for row" << index.row()
                   << "and column" << index.column();
        return {};
    }
    const std::shared_ptr<GUIJob> job = jobs_->at(index.row());
    if (!job)
        return {};
    switch (static_cast<Role>(role)) {
    case Role::TypeRole: return static_cast<int>(job->type());
    case Role::ResultRole: return QVariant::fromValue(job->result());
    case Role::ErrorRole: return QVariant::fromValue(job->error());
    case Role::ProgressRole: return job->progress();
    case Role::ItemsFinishedRole: return job->itemsFinished();
    case Role::ItemsTotalRole: return job->itemsTotal();
    case Role::TimeElapsedRole: return job->timeElapsed();
    case Role::TimeTotalRole: return job->timeTotal();
    case Role::IdRole: return jobs_->id(index.row());
    case Role::NotificationRole: return job->notificationRequired();
    default:
        qWarning().nospace() << "Requesting unimplemented role " << role << " for index "
                             << index.row();
        qWarning() << "Unimplemented code.";
        return {};
    }
}

// QML delegates bind to these names, so renaming one breaks them.
QHash<int, QByteArray> JobModel::roleNames() const {
    return {
        {static_cast<int>(Role::TypeRole), "type"},
        {static_cast<int>(Role::ResultRole), "result"},
        {static_cast<int>(Role::ProgressRole), "progress"},
        {static_cast<int>(Role::ItemsFinishedRole), "itemsFinished"},
        {static_cast<int>(Role::ItemsTotalRole), "itemsTotal"},
        {static_cast<int>(Role::TimeElapsedRole), "timeElapsed"},
        {static_cast<int>(Role::TimeTotalRole), "timeTotal"},
        {static_cast<int>(Role::IdRole), "id"},
        {static_cast<int>(Role::NotificationRole), "notification"},
    };
}

} // namespace tessarine
