/*
 * Lists one folder level and has the runner remove each entry through an operation made by the
 * factory. The operation is itself the runner's creator: setRunning(true) queues the runner's
 * start, which comes back through directoryLister(), getPathList() and createSubOperation().
 * Progress and outcome return by the runner's signals and are passed on as this operation's own
 * progress and as contentIsRemoved. Stopping the operation, for whatever reason, stops the runner
 * too.
 */
#include "common/files/recursiveremoveoperation.h"

#include "common/files/abstractoperationfactory.h"
#include "common/files/logfilesoperations.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/operationvisitor.h"
#include "common/filesystem/pathutils.h"

#include <QtCore/QTimer>

namespace tessarine {

void parseDirectoryPaths(QList<FileSystemPath>& paths, const QString& base,
                         const RecursiveDirectoryLister::DirectoryItem& item) {
    // A root named "." stands for base itself, so its name must not become part of the path.
    const QString directory =
        item.name == QLatin1String(".") ? base : joinPath(base, item.name, true);
    // With base "/a/" and item "old", a file "x.txt" becomes "/a/old/x.txt" and a folder "sub"
    // becomes "/a/old/sub/". The order of the listing is kept.
    for (const auto& child : item.children) {
        switch (child.type) {
        case FileSystem::File:
            paths.append({joinPath(directory, child.name), FileSystem::File, child.size});
            break;
        case FileSystem::Directory:
            paths.append(
                {joinPath(directory, child.name, true), FileSystem::Directory, child.size});
            break;
        // Ends the program: a child whose type is neither file nor folder, such as Unknown, must
        // not get this far.
        default: qFatal("Unknown directory item type!");
        }
    }
}

// The members read this->target() because the parameter has already been moved into the base
// class. The limit of 1 keeps the lister to the folder's own entries. The runner receives this
// object before it is fully built, which works because its constructor only stores the pointer.
RecursiveRemoveOperation::RecursiveRemoveOperation(FileSystemTarget target,
                                                   AbstractOperationFactory* factory)
    : ModifyOperation(std::move(target), Remove, Directory, nullptr), factory_(factory),
      lister_(new RecursiveDirectoryLister(this->target().fileSystem, this->target().fullPath, 1)),
      runner_(new RecursiveOperationRunner(this)) {
    connect(runner_, &RecursiveOperationRunner::progressChanged, this,
            &RecursiveRemoveOperation::updateProgress);
    connect(runner_, &RecursiveOperationRunner::stateChanged, this,
            &RecursiveRemoveOperation::handleOperationRunnerStateChanged);
    connect(lister_, &RecursiveDirectoryLister::hasFinishedChanged, this,
            &RecursiveRemoveOperation::handleDirectoryListingHasFinishedChanged);
}

RecursiveRemoveOperation::~RecursiveRemoveOperation() {
    // Neither object has a QObject parent, so both are deleted by hand. The runner goes first, as
    // it uses the lister and lets go of the sub-operations it holds.
    delete runner_;
    delete lister_;
}

void RecursiveRemoveOperation::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    const FileSystemTarget removed = target();
    debug.nospace() << "<" << metaObject()->className() << ", target: " << removed.fileSystem
                    << " -> " << removed.fullPath << ", state: " << state()
                    << ", errors: " << errors().size() << ">";
}

RecursiveDirectoryLister* RecursiveRemoveOperation::directoryLister() const { return lister_; }

QList<FileSystemPath>
RecursiveRemoveOperation::getPathList(RecursiveDirectoryLister::DirectoryItem& root) {
    QList<FileSystemPath> paths;
    // The listed root carries the folder's own name, so paths are built from the folder's parent;
    // starting from the target itself would put that name in twice.
    parseDirectoryPaths(paths, parentFolderPath(target().fullPath), root);
    return paths;
}

QSharedPointer<RunnableOperation>
RecursiveRemoveOperation::createSubOperation(const FileSystemPath& path) {
    qCDebug(LogFilesOperations) << "Creating a new remove operation for"
                                << (path.type == FileSystem::Directory ? "directory" : "file")
                                << path.path;
    // The cast gives null for an operation that is not runnable, and the runner takes null as a
    // failure of the whole removal.
    return factory_->createRemoveOperation(FileSystemTarget{target().fileSystem, path.path})
        .objectCast<RunnableOperation>();
}

void RecursiveRemoveOperation::updateProgress() {
    if (runner_->progress() != progress())
        setProgress(runner_->progress());
}

// Passes on only the two end states. Neither of them ends this operation here: it stays running
// until finish() or abort() is called on it.
void RecursiveRemoveOperation::handleOperationRunnerStateChanged() {
    qCDebug(LogFilesOperations) << "Operation runner state changed to" << runner_->state()
                                << "in operation" << *this;
    if (runner_->state() == RecursiveOperationRunner::Failed)
        Q_EMIT contentIsRemoved(false);
    else if (runner_->state() == RecursiveOperationRunner::Finished)
        Q_EMIT contentIsRemoved(true);
}

void RecursiveRemoveOperation::handleDirectoryListingHasFinishedChanged() {
    qCDebug(LogFilesOperations) << "Directory listing for" << lister_->directoryPath()
                                << "has finished:" << lister_->hasFinished();
    if (lister_->hasFinished())
        Q_EMIT directoryListingFinished();
}

bool RecursiveRemoveOperation::setRunning(bool running) {
    // The base class refuses a change to the state already held, so a repeated request neither
    // starts nor stops the runner twice.
    if (!RunnableOperation::setRunning(running))
        return false;
    qCDebug(LogFilesOperations) << "Requesting sub-operations to" << (running ? "start" : "stop")
                                << "for" << *this;
    if (running) {
        if (runner_->progress() != progress())
            setProgress(runner_->progress());
        // Queued so that run() and the slots of operationStarted complete before the listing
        // begins. If the operation is stopped in between, the runner is already Failed and ignores
        // this start; if the runner is deleted, the call is dropped.
        QTimer::singleShot(0, runner_, &RecursiveOperationRunner::start);
    } else {
        // Reached from finish() as well as abort(); after a successful run the runner is already
        // Finished and returns at once.
        runner_->stop();
    }
    return true;
}

bool RecursiveRemoveOperation::accept(OperationVisitor* visitor) {
    // The operation must be held by a QSharedPointer. Otherwise self is null, the visit counts as
    // refused, and run() aborts the operation.
    QSharedPointer<RecursiveRemoveOperation> self =
        sharedFromThis().objectCast<RecursiveRemoveOperation>();
    return self && visitor->visit(self);
}

AbstractOperationFactory* RecursiveRemoveOperation::factory() const { return factory_; }

} // namespace tessarine

#include "moc_recursiveremoveoperation.cpp"
