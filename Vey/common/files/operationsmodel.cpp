/*
 * Presents the queue's operations as rows of texts and keeps them current from the operations' own
 * signals. reload() rebuilds the rows whenever the queue or a filter changes and connects each
 * shown operation; its later signals refresh its row and, for a running one, the total progress.
 * Remaining time and speed take a longer way: signals store the newest values, and a timer copies
 * them once a second to the values that value() shows. Rows hold weak pointers, so an operation
 * may vanish while its row remains, and each reader has to check for that.
 */
#include "common/files/operationsmodel.h"

#include "common/files/filesystemoperations.h"
#include "common/files/logfilesmodels.h"
#include "common/files/modifyoperation.h"
#include "common/files/operationsmodel_p.h"
#include "common/files/operationtexts.h"
#include "common/files/transferoperation.h"
#include "common/filesystem/filesystem.h"
#include "common/session/session.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTimer>

#include <algorithm>
#include <cmath>

namespace tessarine {

namespace {

// The roles run from 257 to 265 and RoleCount is 266, which gives 9 columns. A new role before
// RoleCount adds a column by itself, but also needs a header text, a case in value() and an entry
// in roleNames().
constexpr int kOperationColumnCount =
    OperationsModel::RoleCount - OperationsModel::OperationTypeRole;
constexpr int kShownValuesRefreshMs = 1000;
constexpr int kTotalProgressIntervalMs = 500;

QString operationsText(const char* text) {
    return QCoreApplication::translate("OperationsModel", text);
}

// Also names roles in the warnings of value(), so it must accept unknown ones and answers "?" for
// them.
QString operationHeaderText(int role) {
    switch (role) {
    case OperationsModel::OperationTypeRole: return operationsText("Type");
    case OperationsModel::OperationStateRole: return operationsText("State");
    case OperationsModel::ProgressRole: return operationsText("Progress");
    case OperationsModel::SourceFileSystemRole: return operationsText("Source file system");
    case OperationsModel::TargetFileSystemRole: return operationsText("Target file system");
    case OperationsModel::SourcePathRole: return operationsText("Source path");
    case OperationsModel::TargetPathRole: return operationsText("Target path");
    case OperationsModel::EtaRole: return operationsText("ETA");
    case OperationsModel::TransferSpeedRole: return operationsText("Speed");
    default: return QStringLiteral("?");
    }
}

// Equal when the difference is negligible against the smaller of the two.
bool isSameProgress(double a, double b) {
    // The difference may be at most a 10^-12 part of the smaller value: 0.5 and 0.501 differ,
    // since 0.001 times 10^12 is far above 0.5. Against 0 only an exact 0 is equal, so the first
    // step away from zero counts as a change.
    return std::abs(a - b) * 1000000000000.0 <= std::min(std::abs(a), std::abs(b));
}

QString operationTypeText(const BaseOperation& operation) {
    if (const auto* transfer = qobject_cast<const TransferOperation*>(&operation)) {
        switch (transfer->transferType()) {
        case TransferOperation::Copy: return operationsText("Copy");
        case TransferOperation::Move: return operationsText("Move");
        }
    } else if (const auto* modify = qobject_cast<const ModifyOperation*>(&operation)) {
        switch (modify->modifyType()) {
        case ModifyOperation::Create: return operationsText("Create");
        case ModifyOperation::Rename: return operationsText("Rename");
        case ModifyOperation::Remove: return operationsText("Remove");
        }
    }
    return QStringLiteral("?");
}

// Position 0 is the source and 1 the destination. An operation with a single target, such as a
// ModifyOperation, therefore shows "-" as its target file system and an empty target path.
QString operationFileSystemText(const QList<FileSystemTarget>& targets, qsizetype at) {
    if (targets.size() <= at || !targets.at(at).fileSystem)
        return QStringLiteral("-");
    return targets.at(at).fileSystem->fileSystemName();
}

QString operationPathText(const QList<FileSystemTarget>& targets, qsizetype at) {
    return targets.size() <= at ? QString() : targets.at(at).fullPath;
}

} // namespace

OperationsModelPrivate::OperationsModelPrivate(OperationsModel* owner, FileSystemOperations* source)
    : QObject(owner), model(owner), operations(source) {
    // Has no parent, so the destructor has to delete it.
    refreshTimer = new QTimer();
    if (operations)
        connect(operations, &FileSystemOperations::allOperationsChanged, this,
                &OperationsModelPrivate::reload);
    connect(refreshTimer, &QTimer::timeout, this, &OperationsModelPrivate::refreshShownValues);
    refreshTimer->setSingleShot(false);
    refreshTimer->setInterval(kShownValuesRefreshMs);
    refreshTimer->start();
    // The first rows come when the event loop next runs, not inside the constructor.
    QTimer::singleShot(0, this, &OperationsModelPrivate::reload);
}

OperationsModelPrivate::~OperationsModelPrivate() { delete refreshTimer; }

// Both filters must pass. For the file systems one matching endpoint is enough: a copy from A to B
// is shown when the list holds either of them.
bool OperationsModelPrivate::isIncluded(const OperationPtr& operation) const {
    if (showOnlyTransfers && !qobject_cast<const TransferOperation*>(operation.data()))
        return false;
    if (includeFilter.isEmpty())
        return true;
    const QList<FileSystemTarget> targets = operation->targets();
    return std::any_of(targets.begin(), targets.end(), [this](const FileSystemTarget& target) {
        return includeFilter.contains(target.fileSystem);
    });
}

void OperationsModelPrivate::storeRefreshedValues(const OperationPtr& operation) {
    const auto* transfer = qobject_cast<const TransferOperation*>(operation.data());
    if (!transfer)
        return;
    // Writes only the first half of each pair; the shown half waits for refreshShownValues().
    // Operations that are not transfers get no entry here, and value() shows "-" for them.
    auto& roles = valueCache[transfer];
    roles[OperationsModel::EtaRole].first = QVariant(static_cast<int>(transfer->etaSeconds()));
    roles[OperationsModel::TransferSpeedRole].first = QVariant(transfer->transferSpeed());
}

int OperationsModelPrivate::rowOf(const OperationPtr& operation) const {
    for (int row = 0; row < rows.size(); ++row)
        if (rows.at(row) == operation)
            return row;
    return -1;
}

// Runs between beginResetModel() and endResetModel(), as views must not read rows while they are
// replaced.
void OperationsModelPrivate::reload() {
    model->beginResetModel();
    // The old rows are the only record of what was connected, so this comes before rows.clear().
    // Without it, an operation that stays in the list would be connected twice and each of its
    // signals handled twice.
    for (const QWeakPointer<BaseOperation>& row : std::as_const(rows))
        if (const OperationPtr operation = row.toStrongRef())
            disconnect(operation.data(), nullptr, this, nullptr);
    totalProgress = 0.0;
    rows.clear();
    // The keys are plain pointers; clearing them with the rows keeps values of an operation that
    // is gone from being shown for a later one at the same address.
    valueCache.clear();
    if (operations) {
        const OperationPtrList all = operations->allOperations();
        for (const OperationPtr& operation : all) {
            if (!operation || !isIncluded(operation))
                continue;
            connect(operation.data(), &BaseOperation::progressChanged, this,
                    &OperationsModelPrivate::onOperationProgressed);
            connect(operation.data(), &BaseOperation::operationStarted, this,
                    &OperationsModelPrivate::onOperationChanged);
            connect(operation.data(), &BaseOperation::operationStopped, this,
                    &OperationsModelPrivate::onOperationChanged);
            rows.append(operation.toWeakRef());
            storeRefreshedValues(operation);
        }
    }
    model->endResetModel();
    // Emitted after the reset, so that listeners who read the counts at once see the new rows.
    Q_EMIT model->unfinishedOperationCountChanged();
    Q_EMIT model->activeOperationCountChanged();
    Q_EMIT model->totalProgressChanged();
}

OperationPtr OperationsModelPrivate::refreshSenderRow() {
    // sender() is set only while a slot runs for a signal, so this works only when called from
    // such a slot; a plain call returns null.
    auto* reporter = qobject_cast<BaseOperation*>(sender());
    if (!reporter)
        return {};
    OperationPtr operation = reporter->sharedFromThis();
    if (!operation)
        return {};
    storeRefreshedValues(operation);
    const int row = rowOf(operation);
    // The range covers all columns and names no roles, so views read the whole row again.
    if (row >= 0)
        Q_EMIT model->dataChanged(model->index(row, 0),
                                  model->index(row, kOperationColumnCount - 1));
    return operation;
}

void OperationsModelPrivate::onOperationProgressed() {
    const OperationPtr operation = refreshSenderRow();
    if (!operation)
        return;
    const double progress = operation->progress();
    // An unchanged value leaves before the clock is touched and so does not start a new interval.
    // With several operations running, the last one let through sets the total.
    if (!operation->isRunning() || isSameProgress(progress, totalProgress))
        return;
    const QTime now = QTime::currentTime();
    // A last update on the day before comes out negative and lets this one through.
    if (lastProgressUpdate.isValid()) {
        // After an update at 10:00:00.000, a report at .400 is dropped and one at .600 passes;
        // exactly 500 ms is still dropped. The row itself has been refreshed in either case.
        const int elapsed = lastProgressUpdate.msecsTo(now);
        if (elapsed >= 0 && elapsed <= kTotalProgressIntervalMs)
            return;
    }
    lastProgressUpdate = now;
    totalProgress = progress;
    Q_EMIT model->totalProgressChanged();
}

// Serves both start and stop. Only a failed RunnableOperation sets the total back to 0; after any
// other end the last value stays.
void OperationsModelPrivate::onOperationChanged() {
    const OperationPtr operation = refreshSenderRow();
    if (!operation)
        return;
    const auto* runnable = qobject_cast<const RunnableOperation*>(operation.data());
    if (runnable && runnable->state() == RunnableOperation::Failed) {
        totalProgress = 0.0;
        Q_EMIT model->totalProgressChanged();
    }
}

// If reports bring 40, 39 and 38 seconds between two ticks, only 38 becomes visible. No
// dataChanged is sent here: views pick up the new text when they next read the row, for instance
// after the next progress report.
void OperationsModelPrivate::refreshShownValues() {
    for (auto& roles : valueCache)
        for (CachedPair& pair : roles)
            pair.second = pair.first;
}

QVariant OperationsModelPrivate::value(int row, int role) const {
    if (row < 0 || row >= rows.size()) {
        qCWarning(LogFilesModels) << "Unexpected index" << row << "for role"
                                  << operationHeaderText(role)
                                  << "- operation count:" << rows.size();
        return {};
    }
    // Holding the strong pointer keeps the operation alive until the text is made.
    const OperationPtr operation = rows.at(row).toStrongRef();
    if (!operation) {
        qCWarning(LogFilesModels) << "Operation on row" << row << "and role"
                                  << operationHeaderText(role) << "is null";
        return {};
    }
    switch (role) {
    case OperationsModel::OperationTypeRole: return operationTypeText(*operation);
    case OperationsModel::OperationStateRole:
        if (operation->isRunning())
            return operationsText("Running");
        return operation->hasFinished() ? operationsText("Finished") : operationsText("Idle");
    case OperationsModel::ProgressRole:
        // Rounds to the nearest whole percent: 0.456 shows as "46%", and 0.996 already as "100%".
        return QStringLiteral("%1%").arg(std::lround(operation->progress() * 100.0));
    // targets() makes a list: only the roles that read it ask for it.
    case OperationsModel::SourceFileSystemRole:
        return operationFileSystemText(operation->targets(), 0);
    case OperationsModel::TargetFileSystemRole:
        return operationFileSystemText(operation->targets(), 1);
    case OperationsModel::SourcePathRole: return operationPathText(operation->targets(), 0);
    case OperationsModel::TargetPathRole: return operationPathText(operation->targets(), 1);
    case OperationsModel::EtaRole:
    case OperationsModel::TransferSpeedRole: {
        // value() on the maps adds no entry and gives an invalid QVariant when there is none. That
        // is also the state of a transfer before its first timer tick, and it shows as "-".
        const QVariant shown = valueCache.value(operation.data())
                                   .value(static_cast<OperationsModel::OperationsModelRoles>(role))
                                   .second;
        // A finished transfer still has its last numbers in the cache, so it is tested for
        // separately.
        if (operation->hasFinished() || !shown.isValid())
            return QStringLiteral("-");
        if (role == OperationsModel::EtaRole)
            return remainingTimeText(static_cast<unsigned short>(shown.toUInt()));
        return transferSpeedText(shown.toDouble());
    }
    default:
        qCWarning(LogFilesModels) << "Requesting unimplemented role" << operationHeaderText(role)
                                  << "for index" << row;
        qWarning() << "Unimplemented code.";
        return {};
    }
}

OperationsModel::OperationsModel(FileSystemOperations* operations, QObject* parent)
    : QAbstractListModel(parent), d(new OperationsModelPrivate(this, operations)) {}

OperationsModel::OperationsModel(QObject* parent)
    : OperationsModel(Session::fileSystemOperations(), parent) {}

// Deleted here although the model is its QObject parent: the parent would do it only after the
// model's own part is destroyed. Qt takes a child deleted early off its parent, so it is not
// deleted twice.
OperationsModel::~OperationsModel() { delete d; }

double OperationsModel::totalProgress() const { return d->totalProgress; }

// Idle operations count as unfinished but not as active; rows whose operation is gone count in
// neither.
qsizetype OperationsModel::unfinishedOperationCount() const {
    return std::count_if(d->rows.begin(), d->rows.end(),
                         [](const QWeakPointer<BaseOperation>& row) {
                             const OperationPtr operation = row.toStrongRef();
                             return operation && !operation->hasFinished();
                         });
}

qsizetype OperationsModel::activeOperationCount() const {
    return std::count_if(d->rows.begin(), d->rows.end(),
                         [](const QWeakPointer<BaseOperation>& row) {
                             const OperationPtr operation = row.toStrongRef();
                             return operation && operation->isRunning();
                         });
}

bool OperationsModel::showOnlyTransfers() const { return d->showOnlyTransfers; }

void OperationsModel::setShowOnlyTransfers(bool value) {
    if (d->showOnlyTransfers == value)
        return;
    // Has to be stored before reload(), which reads it through isIncluded(). Listeners of the
    // change signal still find the old rows.
    d->showOnlyTransfers = value;
    Q_EMIT showOnlyTransfersChanged();
    d->reload();
}

QList<const FileSystem*> OperationsModel::includeFilter() const { return d->includeFilter; }

void OperationsModel::setIncludeFilter(QList<const FileSystem*> filter) {
    // Compares the lists element by element, so the same file systems in another order also cause
    // a reset.
    if (d->includeFilter == filter)
        return;
    d->includeFilter = std::move(filter);
    Q_EMIT includeFilterChanged();
    d->reload();
}

int OperationsModel::rowCount(const QModelIndex& parent) const {
    // A list has no children, so a valid parent has no rows.
    return parent.isValid() ? 0 : static_cast<int>(d->rows.size());
}

int OperationsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : kOperationColumnCount;
}

QVariant OperationsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    if (role > 255)
        return d->value(index.row(), role);
    if (role == Qt::DisplayRole)
        return d->value(index.row(), OperationTypeRole + index.column());
    // Display requests map the column to a role: column 2 becomes 257 + 2 = 259, ProgressRole.
    // Other standard roles, such as icons or colours, get nothing.
    return {};
}

QVariant OperationsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Rows are numbered from 1, so section 0 shows "1".
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString::number(section + 1)) : QVariant();
    // The range check keeps sections outside the 9 columns from showing "?"; section 7 gives role
    // 264, "ETA".
    if (role == Qt::DisplayRole && section >= 0 && section < kOperationColumnCount)
        return operationHeaderText(OperationTypeRole + section);
    return {};
}

// These are the names QML delegates use, so renaming one breaks the delegates that read it.
QHash<int, QByteArray> OperationsModel::roleNames() const {
    static const QHash<int, QByteArray> names{
        {OperationTypeRole, "type"},
        {OperationStateRole, "state"},
        {ProgressRole, "progress"},
        {SourceFileSystemRole, "sourceFileSystem"},
        {TargetFileSystemRole, "targetFileSystem"},
        {SourcePathRole, "sourcePath"},
        {TargetPathRole, "targetPath"},
        {EtaRole, "eta"},
        {TransferSpeedRole, "transferSpeed"},
    };
    return names;
}

} // namespace tessarine

#include "moc_operationsmodel.cpp"
#include "moc_operationsmodel_p.cpp"
