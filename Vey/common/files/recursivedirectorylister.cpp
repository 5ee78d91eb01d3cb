/*
 * Walks a directory tree breadth first, one request at a time, and later assembles the stored
 * contents into a tree of items. start() queues the root; each folder's answer comes either at
 * once from the file system or later through its signals, is stored by path and adds its
 * sub-folders to the queue. An empty queue, a lost file system, too long a wait or stop() ends the
 * run in stopRequests(). getListing() gives a result only after a run that finished without a
 * refused path.
 */
#include "common/files/recursivedirectorylister.h"

#include "common/files/logfilesoperations.h"
#include "util/mediautils.h"

#include <QtCore/QTimer>

namespace tessarine {

namespace {
// Drives the checks on a file system that is not ready; answered folders move on through
// scheduleNextRequest() without waiting for it.
constexpr int kListerTickMs = 10;
// A server that reconnects is ready again within seconds; one that never comes back must not
// keep every queued operation waiting.
constexpr int kListerNotReadyPatienceMs = 30000;

QString withTrailingSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

// Fills the item from the stored contents and calls itself for sub-folders, taking entries out of
// the maps as it goes, so callers must pass copies. Sizes add up from the bottom: files of 10 and
// 20 bytes beside a sub-folder holding 5 give 35.
bool buildItem(RecursiveDirectoryLister::DirectoryItem& item, const QString& path,
               QMap<QString, QList<FileSystemDirectory>>& directories,
               QMap<QString, QList<FileSystemFile>>& files, qint64 depth, qint64 limit) {
    // One missing folder fails the whole tree, as its parent passes the false upwards.
    if (!directories.contains(path)) {
        qCWarning(LogFilesOperations)
            << "Failed to construct listing of path" << path << "since the content doesn't exist.";
        return false;
    }
    const QList<FileSystemDirectory> subDirectories = directories.take(path);
    qint64 sum = 0;
    for (const FileSystemDirectory& directory : subDirectories) {
        RecursiveDirectoryLister::DirectoryItem child;
        child.name = directory.name;
        child.type = FileSystem::Directory;
        child.parent = &item;
        item.children.append(child);
        // The recursion has to fill the entry inside the list; filling the local child after the
        // append would leave the list's copy without contents.
        RecursiveDirectoryLister::DirectoryItem& added = item.children.last();
        // The same depth rule as in savePathContent(), so that only folders which were requested
        // are looked up. With a limit of 1, the root's sub-folders appear by name but are not
        // opened; 0 means no limit.
        if (limit == 0 || depth < limit) {
            if (!buildItem(added, directory.fullPath, directories, files, depth + 1, limit)) {
                qCWarning(LogFilesOperations)
                    << "Failed to parse sub-directory" << directory.fullPath << "content";
                return false;
            }
        }
        sum += added.size;
    }
    for (const FileSystemFile& file : files.take(path)) {
        RecursiveDirectoryLister::DirectoryItem child;
        child.name = file.name;
        child.size = file.sizeBytes;
        child.type = FileSystem::File;
        child.parent = &item;
        item.children.append(child);
        sum += file.sizeBytes;
    }
    item.size = sum;
    return true;
}
} // namespace

// The final slash on the root matters to the prefix test in onDirectoryChanged(). Nothing is
// requested until start().
RecursiveDirectoryLister::RecursiveDirectoryLister(FileSystem* fileSystem, QString path,
                                                   long long depthLimit, QObject* parent)
    : QObject(parent), fileSystem_(fileSystem), directoryPath_(withTrailingSlash(std::move(path))),
      depthLimit_(depthLimit), requestTimer_(new QTimer(this)),
      notReadyPatienceMs_(kListerNotReadyPatienceMs) {
    requestTimer_->setInterval(kListerTickMs);
    connect(requestTimer_, &QTimer::timeout, this,
            &RecursiveDirectoryLister::handleNextDirectoryRequest);
    if (fileSystem_)
        connect(fileSystem_, &FileSystem::invalidDirectoryPathRequest, this,
                &RecursiveDirectoryLister::handleInvalidDirectoryRequest);
}

// Destroying a running lister ends the run as unsuccessful and still emits the closing signals.
RecursiveDirectoryLister::~RecursiveDirectoryLister() { stop(); }

FileSystem* RecursiveDirectoryLister::fileSystem() const { return fileSystem_; }
QString RecursiveDirectoryLister::directoryPath() const { return directoryPath_; }
bool RecursiveDirectoryLister::isRunning() const { return isRunning_; }
bool RecursiveDirectoryLister::hasFinished() const { return hasFinished_; }
bool RecursiveDirectoryLister::isValid() const { return isValid_; }
qsizetype RecursiveDirectoryLister::depthLimit() const { return depthLimit_; }

// Read at each check, so a new value also applies to a wait already begun.
void RecursiveDirectoryLister::setNotReadyPatience(int milliseconds) {
    notReadyPatienceMs_ = milliseconds;
}

QString RecursiveDirectoryLister::printLister() const {
    return QStringLiteral("{") + (fileSystem_ ? fileSystem_->fileSystemName() : QString()) +
           QStringLiteral(" - ") + directoryPath_ + QStringLiteral(", running: ") +
           (isRunning_ ? QStringLiteral("true") : QStringLiteral("false")) + QStringLiteral("}");
}

// Ignored while a run is in progress. Otherwise the results of the last run are dropped and
// announced as invalid before the first request goes out.
void RecursiveDirectoryLister::start() {
    qCDebug(LogFilesOperations) << "Starting listing directories for path" << directoryPath_;
    if (isRunning_) {
        qCDebug(LogFilesOperations).noquote()
            << "Already running directory listing." << printLister();
        return;
    }
    directoriesByPath_.clear();
    filesByPath_.clear();
    pathDepths_.clear();
    invalidRequestCount_ = 0;
    hasFinished_ = false;
    isValid_ = false;
    notReadySince_.invalidate();
    Q_EMIT isValidChanged();
    Q_EMIT hasFinishedChanged();
    if (fileSystem_) {
        // Queued, so the answer is handled after the file system has returned from the code that
        // emitted it.
        connect(fileSystem_, &FileSystem::directoryChanged, this,
                &RecursiveDirectoryLister::onDirectoryChanged, Qt::QueuedConnection);
        // A file system that becomes ready or done loading gets the next request at once.
        connect(fileSystem_, &FileSystem::isLoadingChanged, this,
                &RecursiveDirectoryLister::scheduleNextRequest);
        connect(fileSystem_, &FileSystem::isReadyChanged, this,
                &RecursiveDirectoryLister::scheduleNextRequest);
    }
    requestQueue_.append(directoryPath_);
    // The root counts as depth 1, so a limit of 1 lists the root folder alone and a limit of 2
    // also opens its direct sub-folders.
    pathDepths_.insert(directoryPath_, 1);
    requestTimer_->start();
    // Must be set before scheduleNextRequest(), which does nothing for a lister that is not
    // running.
    isRunning_ = true;
    Q_EMIT isRunningChanged();
    scheduleNextRequest();
}

// The next folder is asked for as soon as the last one has answered, not on the next tick: a
// tick per folder makes a tree of a hundred folders take a second. The tick stays for the
// patience with a file system that is not ready.
void RecursiveDirectoryLister::scheduleNextRequest() {
    // Several triggers in one turn of the event loop, such as ready and loading changing together,
    // collapse into one queued call. Queuing also keeps the stack flat when the file system
    // answers at once, where direct calls would nest once per folder.
    if (nextRequestScheduled_ || !isRunning_)
        return;
    nextRequestScheduled_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the handler runs, so that the handler can schedule the following
            // request. The running check is repeated because the lister may have stopped since the
            // call was queued.
            nextRequestScheduled_ = false;
            if (isRunning_)
                handleNextDirectoryRequest();
        },
        Qt::QueuedConnection);
}

// A run ended this way counts as finished but not valid, so its partial contents cannot be read as
// a listing.
void RecursiveDirectoryLister::stop() {
    if (isRunning_)
        stopRequests(false);
}

void RecursiveDirectoryLister::handleNextDirectoryRequest() {
    if (!fileSystem_) {
        // The file system is gone: nothing can answer any more.
        qCWarning(LogFilesOperations) << "File system of listing" << directoryPath_ << "is gone";
        stopRequests(false);
        return;
    }
    // The first check that finds the file system busy starts the clock, and the first that finds
    // it available resets it. Only an unbroken wait counts: 20 seconds, a short recovery and 20
    // more do not reach the 30 second limit.
    if (!fileSystem_->isReady() || fileSystem_->isLoading()) {
        if (!notReadySince_.isValid())
            notReadySince_.start();
        else if (notReadySince_.elapsed() >= notReadyPatienceMs_) {
            qCWarning(LogFilesOperations)
                << "File system" << fileSystem_->fileSystemName()
                << "stayed unavailable; giving up listing" << directoryPath_;
            stopRequests(false);
        }
        return;
    }
    notReadySince_.invalidate();
    // A request is still unanswered; its answer or refusal schedules the next step. A null string
    // marks that none is open.
    if (!currentRequest_.isNull())
        return;
    qCDebug(LogFilesOperations) << "Handling next path in directory lister for" << directoryPath_
                                << "- Paths:" << requestQueue_.size();
    if (requestQueue_.isEmpty()) {
        // Reached only with no open request, so every queued folder has been answered or refused.
        // A single refusal makes the result invalid, even though the other folders were listed.
        stopRequests(invalidRequestCount_ == 0);
        return;
    }
    const QString path = requestQueue_.takeFirst();
    // Set before the calls below, so that a refusal emitted during them is matched to this path.
    currentRequest_ = path;
    QList<FileSystemDirectory> directories;
    QList<FileSystemFile> files;
    // When both calls succeed the contents are already there. Otherwise the path stays open until
    // directoryChanged or invalidDirectoryPathRequest names it.
    if (fileSystem_->getDirectories(path, directories) && fileSystem_->getFiles(path, files)) {
        savePathContent(path, directories, files);
        currentRequest_ = QString();
        scheduleNextRequest();
    }
}

// Stores news of any folder under the root, requested or not, but only the answer to the open
// request moves the queue on. The root's final slash keeps neighbours out: "/a/b/" accepts
// "/a/b/c" and not "/a/bc".
void RecursiveDirectoryLister::onDirectoryChanged(FileSystemDirectory directory) {
    if (!directory.fullPath.startsWith(directoryPath_) || !fileSystem_)
        return;
    qCDebug(LogFilesOperations).noquote()
        << "Directory" << directory.fullPath << "request finished for" << printLister();
    QList<FileSystemDirectory> directories;
    QList<FileSystemFile> files;
    fileSystem_->getDirectories(directory.fullPath, directories);
    fileSystem_->getFiles(directory.fullPath, files);
    savePathContent(directory.fullPath, directories, files);
    if (!currentRequest_.isNull() && currentRequest_ == directory.fullPath) {
        currentRequest_ = QString();
        scheduleNextRequest();
    }
}

// Refusals of other paths are ignored, as the file system may serve other users too. The walk goes
// on with the remaining folders, and the count decides the verdict at the end.
void RecursiveDirectoryLister::handleInvalidDirectoryRequest(QString path) {
    if (currentRequest_.isEmpty() || currentRequest_ != path)
        return;
    qCWarning(LogFilesOperations) << "Invalid path request:" << path;
    directoriesByPath_.remove(path);
    filesByPath_.remove(path);
    currentRequest_ = QString();
    ++invalidRequestCount_;
    scheduleNextRequest();
}

void RecursiveDirectoryLister::savePathContent(const QString& path,
                                               const QList<FileSystemDirectory>& directories,
                                               const QList<FileSystemFile>& files) {
    const qint64 depth = pathDepths_.value(path, 0);
    QList<FileSystemDirectory> stored;
    for (const FileSystemDirectory& directory : directories) {
        // The parent entry would lead the walk back up and out of the tree.
        if (directory.name == QLatin1String(".."))
            continue;
        stored.append(directory);
        // Sub-folders go to the end of the queue one level deeper than their parent, and one
        // already waiting is not added twice. At the depth limit they are stored but not queued:
        // with a limit of 2, folders found at depth 2 are named and left closed.
        if ((depthLimit_ == 0 || depth < depthLimit_) &&
            !requestQueue_.contains(directory.fullPath)) {
            requestQueue_.append(directory.fullPath);
            pathDepths_.insert(directory.fullPath, depth + 1);
        }
    }
    directoriesByPath_.insert(path, stored);
    filesByPath_.insert(path, files);
    qCDebug(LogFilesOperations) << "Stored" << stored.size() << "sub-directories and"
                                << files.size() << "files in" << path
                                << "- Queue size:" << requestQueue_.size();
}

// The single exit of a run. All three flags are set before the first signal, so a slot on any of
// them sees the final state.
void RecursiveDirectoryLister::stopRequests(bool success) {
    qCDebug(LogFilesOperations) << "Stopping" << directoryPath_
                                << "listing. Finished succesfully:" << success;
    requestTimer_->stop();
    if (fileSystem_)
        disconnect(fileSystem_, nullptr, this, nullptr);
    isRunning_ = false;
    hasFinished_ = true;
    isValid_ = success;
    Q_EMIT isValidChanged();
    Q_EMIT hasFinishedChanged();
    Q_EMIT isRunningChanged();
}

bool RecursiveDirectoryLister::getRootListing(DirectoryItem& item) const {
    return getListing(directoryPath_, item);
}

bool RecursiveDirectoryLister::getListing(QString path, DirectoryItem& item) const {
    // A run that is still going, was stopped or met a refused path gives no listing, and the item
    // is left untouched.
    if (!hasFinished_ || !isValid_)
        return false;
    // A folder may be asked for with or without its final "/": the local disk names its
    // sub-folders without one, the server with one.
    if (!directoriesByPath_.contains(path)) {
        const QString other = path.endsWith(QLatin1Char('/')) ? path.chopped(1)
                                                               : path + QLatin1Char('/');
        if (directoriesByPath_.contains(other))
            path = other;
    }
    // Works on copies, since buildItem() empties the maps it is given; the stored contents stay
    // whole for further calls. The prefix test may let in a neighbour with a similar name, which
    // does no harm because only folders reached from the path are used.
    QMap<QString, QList<FileSystemDirectory>> directories;
    for (auto it = directoriesByPath_.cbegin(); it != directoriesByPath_.cend(); ++it)
        if (it.key().startsWith(path))
            directories.insert(it.key(), it.value());
    QMap<QString, QList<FileSystemFile>> files;
    for (auto it = filesByPath_.cbegin(); it != filesByPath_.cend(); ++it)
        if (it.key().startsWith(path))
            files.insert(it.key(), it.value());
    item.name = fileNameFromPath(path);
    item.size = 0;
    item.type = FileSystem::Directory;
    item.parent = nullptr;
    // Lets a caller reuse an item without mixing in its old children.
    item.children.clear();
    const bool built = buildItem(item, path, directories, files, 1, depthLimit_);
    if (built)
        qCDebug(LogFilesOperations).noquote()
            << "Succesfully parsed file listing for" << printLister();
    else
        qCWarning(LogFilesOperations)
            << "Failed to parse directory content for path" << directoryPath_;
    return built;
}

} // namespace tessarine

#include "moc_recursivedirectorylister.cpp"
