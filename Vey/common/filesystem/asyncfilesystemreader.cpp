/*
 * Lists a set of folders ahead of time and then answers path queries from the stored listings.
 * addCachePaths collects the folders with their depths, startCaching builds listers for those that
 * no other folder covers, and a timer starts them one after another. Finished listers are sorted
 * into succeeded and failed; after the last one the timer stops, and getFileSystemPaths gives
 * answers if at least one succeeded and none failed. During a run, and after a successful one, the
 * paths, depth and file system are locked until reset.
 */
#include "common/filesystem/asyncfilesystemreader.h"

#include "common/files/recursivedirectorylister.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/logfilesystem.h"
#include "common/filesystem/pathutils.h"

#include <QtCore/QDebug>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace tessarine {

namespace {

// A tick only looks whether the previous lister is done, so up to about this much time passes
// between the end of one and the start of the next.
constexpr int kListerStartIntervalMs = 50;

// The closing slash makes prefix tests stop at folder borders: "/data/" is not a prefix of
// "/database/", while "/data" would be.
QString withFinalSlash(QString path) {
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString fileSystemNameOr(FileSystem* fileSystem, const QString& fallback) {
    return fileSystem ? fileSystem->fileSystemName() : fallback;
}

// The folder that holds p: p up to its last "/" that is not its final character.
QString parentFolderOf(const QString& p) {
    // Starting at the second last character skips a closing slash: "/a/b/" and "/a/b" both give
    // "/a/". For "/" the start is -1, which Qt takes as the last character, so the root is its own
    // parent.
    const qsizetype last = p.lastIndexOf(QLatin1Char('/'), p.size() - 2);
    return last < 0 ? p : p.left(last + 1);
}

// Appends the folder itself, then its children in their stored order, with each subfolder expanded
// before the next child. An item named "." or "/" stands for parentFolder and adds no level of its
// own. A child that is neither file nor folder ends the program through qFatal.
void collect(const RecursiveDirectoryLister::DirectoryItem& item, const QString& parentFolder,
             QStringList& out) {
    const QString folder = item.name == QLatin1String(".") || item.name == QLatin1String("/")
                               ? parentFolder
                               : joinPath(parentFolder, item.name, true);
    out << folder;
    for (const RecursiveDirectoryLister::DirectoryItem& child : item.children) {
        if (child.type == FileSystem::File)
            out << joinPath(folder, child.name);
        else if (child.type == FileSystem::Directory)
            collect(child, folder, out);
        else
            qFatal("Unknown directory item type!");
    }
}

} // namespace

// The timer has no parent and is deleted in the destructor. It stays idle until startCaching,
// which matters because isCaching is read from it.
AsyncFileSystemReader::AsyncFileSystemReader(QObject* parent)
    : DefaultFileSystemReader(parent), timer_(new QTimer) {
    timer_->setInterval(kListerStartIntervalMs);
    connect(timer_, &QTimer::timeout, this, &AsyncFileSystemReader::startNextDirectoryLister);
}

AsyncFileSystemReader::~AsyncFileSystemReader() {
    // The connection is cut first so that a lister still at work cannot call a slot of this reader
    // while both are being torn down.
    if (currentLister_)
        currentLister_->disconnect(this);
    currentLister_.reset();
    waitingListers_.clear();
    succeededListers_.clear();
    failedListers_.clear();
    delete timer_;
}

QStringList AsyncFileSystemReader::cachePaths() const { return cachePaths_.keys(); }

qsizetype AsyncFileSystemReader::searchDepth() const { return searchDepth_; }

// Stays true after the last lister has ended until the next tick, because that tick is what stops
// the timer.
bool AsyncFileSystemReader::isCaching() const { return timer_->isActive(); }

// One failed lister is enough to make this false, so a partly failed run gives no answers at all.
bool AsyncFileSystemReader::isReady() const {
    return !timer_->isActive() && !currentLister_ && waitingListers_.isEmpty() &&
           !succeededListers_.isEmpty() && failedListers_.isEmpty();
}

bool AsyncFileSystemReader::addCachePath(const QString& path) {
    return addCachePaths(QStringList{path});
}

bool AsyncFileSystemReader::addCachePaths(const QStringList& paths) {
    if (isCaching()) {
        qCWarning(LogFilesFileSystem) << "Unable to add path" << paths
                                      << "to file system reader because it's already running";
        return false;
    }
    if (isReady()) {
        qCWarning(LogFilesFileSystem) << "Unable to add path" << paths
                                      << "to file system reader because it's already finished";
        return false;
    }
    // Paths are gathered here and stored only after the loop, so one empty entry rejects the whole
    // call without leaving half of it behind.
    QStringList taken;
    for (const QString& given : paths) {
        if (given.isEmpty())
            return false;
        const QString path = withFinalSlash(given);
        if (taken.contains(path))
            continue;
        if (cachePaths_.contains(path)) {
            qCDebug(LogFilesFileSystem)
                << "Path" << path << "is already part in search paths:" << cachePaths();
            continue;
        }
        taken << path;
    }
    // Each path keeps the depth in force now; a later setSearchDepth applies only to paths added
    // after it. A path that was already present keeps its old depth, and the call still returns
    // true.
    for (const QString& path : std::as_const(taken))
        cachePaths_.insert(path, searchDepth_);
    Q_EMIT cachePathsChanged();
    return true;
}

void AsyncFileSystemReader::setSearchDepth(qsizetype depth) {
    if (depth == searchDepth_)
        return;
    if (isCaching()) {
        qCWarning(LogFilesFileSystem) << "Unable to set search depth" << depth
                                      << "to file system reader because it's already running";
        return;
    }
    if (isReady()) {
        qCWarning(LogFilesFileSystem) << "Unable to set search depth" << depth
                                      << "to file system reader because it's already finished";
        return;
    }
    for (const qsizetype pathDepth : std::as_const(cachePaths_)) {
        if (pathDepth != depth) {
            qCWarning(LogFilesFileSystem)
                << "File system reader already contains paths that have different search depth";
            break;
        }
    }
    searchDepth_ = depth;
    Q_EMIT searchDepthChanged();
}

void AsyncFileSystemReader::setFileSystem(FileSystem* fileSystem) {
    if (isCaching()) {
        qCWarning(LogFilesFileSystem)
            << "Unable to set" << fileSystemNameOr(fileSystem, QStringLiteral("-"))
            << "to file system reader because it's already running";
        return;
    }
    if (isReady()) {
        qCWarning(LogFilesFileSystem)
            << "Unable to set" << fileSystemNameOr(fileSystem, QStringLiteral("-"))
            << "to file system reader because it's already finished";
        return;
    }
    if (fileSystem == this->fileSystem())
        return;
    if (!waitingListers_.isEmpty())
        qCWarning(LogFilesFileSystem)
            << "Applying a new" << fileSystemNameOr(fileSystem, QStringLiteral("empty"))
            << "file system when cache paths were set:" << cachePaths();
    // The base has to take the new file system first, because resetDirectoryListers builds its
    // listers on what fileSystem() returns.
    DefaultFileSystemReader::setFileSystem(fileSystem);
    resetDirectoryListers();
}

bool AsyncFileSystemReader::startCaching() {
    qCDebug(LogFilesFileSystem) << "Requesting directory caching for paths" << cachePaths()
                                << "with depth" << searchDepth_;
    if (cachePaths_.isEmpty()) {
        qCDebug(LogFilesFileSystem) << "Aborting due empty cache directory";
        return false;
    }
    if (!fileSystem()) {
        qCDebug(LogFilesFileSystem) << "Aborting due missing file system";
        return false;
    }
    // A successful run has to be cleared with reset before another can start, while a run with
    // failures may be started again directly.
    if (isCaching() || isReady()) {
        qCDebug(LogFilesFileSystem)
            << "Directory caching was already running/not valid. Skipping request";
        return false;
    }
    // Rebuilds the queue, since paths may have been added after the listers were last made;
    // addCachePaths itself creates none.
    resetDirectoryListers();
    timer_->start();
    Q_EMIT isCachingChanged();
    Q_EMIT isReadyChanged();
    return true;
}

void AsyncFileSystemReader::reset() {
    qCDebug(LogFilesFileSystem) << "Resetting file system reader";
    // With the paths cleared first, the call below stops after its cleanup and queues nothing. The
    // file system and the search depth are kept, and a run in progress is given up.
    cachePaths_.clear();
    resetDirectoryListers();
}

// Picks the paths that need a lister of their own. A path is compared only with those picked
// before it, so a folder has to be visited before the ones inside it for them to be dropped. Depth
// 0 means no limit: such a path covers whatever lies below it, and can itself be covered only by
// another with depth 0.
QMap<QString, qsizetype> AsyncFileSystemReader::pathsToList() const {
    QMap<QString, qsizetype> selected;
    for (auto path = cachePaths_.cbegin(); path != cachePaths_.cend(); ++path) {
        const QString& below = path.key();
        const qsizetype depth = path.value();
        bool dropped = false;
        for (auto above = selected.cbegin(); above != selected.cend() && !dropped; ++above) {
            if (!below.startsWith(above.key()))
                continue;
            if (above.value() == 0) {
                dropped = true;
            } else if (depth != 0) {
                // Dropped only when the listing above reaches as deep as this path's own
                // would: the answer for a folder inside needs depth left over there.
                const qsizetype levels = below.mid(above.key().size()).count(QLatin1Char('/'));
                // Levels are counted by slashes. With "/a/" at depth 5, "/a/b/c/" lies 2 levels
                // down and has 3 left, so it is dropped at depth 3 but kept at depth 4.
                dropped = above.value() - levels >= depth;
            }
        }
        if (!dropped)
            selected.insert(below, depth);
    }
    return selected;
}

void AsyncFileSystemReader::resetDirectoryListers() {
    qCDebug(LogFilesFileSystem) << "Reseting directory listers for paths:" << cachePaths();
    timer_->stop();
    succeededListers_.clear();
    failedListers_.clear();
    if (currentLister_)
        currentLister_->disconnect(this);
    currentLister_.reset();
    // Listers queued by an earlier run would list paths or a file system no longer asked for.
    waitingListers_.clear();
    if (!fileSystem() || cachePaths_.isEmpty())
        return;
    const QMap<QString, qsizetype> selected = pathsToList();
    qCDebug(LogFilesFileSystem) << "Optimized search paths:" << cachePaths() << "to"
                                << selected.keys();
    for (auto path = selected.cbegin(); path != selected.cend(); ++path) {
        // No QObject parent is given because the shared pointer owns the lister; a parent would
        // delete it a second time.
        Lister lister(new RecursiveDirectoryLister(fileSystem(), path.key(), path.value(), nullptr));
        connect(lister.get(), &RecursiveDirectoryLister::hasFinishedChanged, this,
                &AsyncFileSystemReader::handleDirectoryListerFinishing);
        connect(lister.get(), &RecursiveDirectoryLister::isRunningChanged, this,
                &AsyncFileSystemReader::hanldeDirectoryListerRunningChanged);
        waitingListers_.append(lister);
    }
}

void AsyncFileSystemReader::startNextDirectoryLister() {
    if (currentLister_)
        return;
    if (!waitingListers_.isEmpty()) {
        // currentLister_ is set before the start, so the finish handler finds it even if the
        // lister ends within the call.
        currentLister_ = waitingListers_.takeFirst();
        currentLister_->start();
        return;
    }
    // Reached on the first tick that finds no lister at work and none waiting. The timer stops
    // before the signals go out, so a receiver that asks isCaching or isReady gets the final
    // state.
    timer_->stop();
    qCDebug(LogFilesFileSystem) << "Directory listing has finished. Paths:" << cachePaths()
                                << ", succeeded:" << succeededListers_.size()
                                << ", failed:" << failedListers_.size();
    Q_EMIT isCachingChanged();
    Q_EMIT isReadyChanged();
}

void AsyncFileSystemReader::handleDirectoryListerFinishing() {
    if (const auto* sender = qobject_cast<RecursiveDirectoryLister*>(QObject::sender()))
        qCDebug(LogFilesFileSystem)
            << "Asynchronous directory lister has" << (sender->hasFinished() ? "finished" : "started")
            << "for path" << sender->directoryPath();
    // The signal alone does not prove an end, so the state of the current lister decides; until it
    // has finished, the queue keeps waiting.
    if (!currentLister_ || !currentLister_->hasFinished())
        return;
    // The lister goes into a result list before currentLister_ lets go of it; the other way round,
    // its last reference could vanish while its own signal is still being delivered.
    if (currentLister_->isValid())
        succeededListers_.append(currentLister_);
    else
        failedListers_.append(currentLister_);
    currentLister_.reset();
}

// Only writes to the log; the progress of the queue depends on handleDirectoryListerFinishing
// alone.
void AsyncFileSystemReader::hanldeDirectoryListerRunningChanged() {
    if (const auto* sender = qobject_cast<RecursiveDirectoryLister*>(QObject::sender()))
        qCDebug(LogFilesFileSystem)
            << "Asynchronous directory lister for path" << sender->directoryPath() << "is"
            << (sender->isRunning() ? "running" : "stopped");
}

std::vector<std::filesystem::path>
AsyncFileSystemReader::getFileSystemPaths(const std::filesystem::path& path) {
    QString p = QString::fromStdString(path.string());
    // A name without an extension is taken for a folder and gets the closing slash that the cache
    // paths have, so "/a/b" matches "/a/b/". A name such as "/a/b.txt" stays as given.
    if (!p.endsWith(QLatin1Char('/')) && !path.has_extension())
        p += QLatin1Char('/');
    if (isCaching() || !isReady()) {
        qCDebug(LogFilesFileSystem)
            << "Failed to return" << p << "content since the file system reader is not ready";
        return {};
    }
    Lister chosen;
    // Starting at 0 keeps out a lister whose depth is used up by the time it reaches p.
    qsizetype best = 0;
    for (const Lister& lister : std::as_const(succeededListers_)) {
        const QString listed = lister->directoryPath();
        if (listed == p) {
            chosen = lister;
            break;
        }
        if (!p.startsWith(listed))
            continue;
        if (lister->depthLimit() == 0) {
            chosen = lister;
            break;
        }
        // The lister with the most depth left at p wins. For "/a/b/c/", "/a/" with depth 3 has 3 -
        // 2 = 1 left and "/a/b/" with depth 4 has 4 - 1 = 3, so the second is used. An exact match
        // or a lister without a limit ends the search at once.
        const qsizetype remaining =
            lister->depthLimit() - p.mid(listed.size()).count(QLatin1Char('/'));
        if (remaining > best) {
            best = remaining;
            chosen = lister;
        }
    }
    if (!chosen) {
        qCWarning(LogFilesFileSystem) << "Unable to find paths for" << p;
        return {};
    }
    qDebug() << "Using lister" << chosen->directoryPath() << "with depth" << chosen->depthLimit()
             << "for finding path" << p << "content";
    RecursiveDirectoryLister::DirectoryItem item;
    if (!chosen->getListing(p, item)) {
        qCWarning(LogFilesFileSystem)
            << "Failed to read" << p << "content from mismatching cache paths" << cachePaths();
        qCWarning(LogFilesFileSystem) << "Unable to find paths for" << p;
        return {};
    }
    QStringList collected;
    // collect writes at least the folder itself, so an empty result from this method means that
    // there was no answer, not that the folder is empty.
    collect(item, parentFolderOf(p), collected);
    qCDebug(LogFilesFileSystem) << "Path" << p << "has" << collected.size() << "items";
    std::vector<std::filesystem::path> result;
    result.reserve(static_cast<size_t>(collected.size()));
    for (const QString& found : std::as_const(collected))
        result.emplace_back(found.toStdString());
    return result;
}

// Declaring the overload above hides the base's QString version from callers of this class;
// forwarding it keeps both reachable.
QStringList AsyncFileSystemReader::getFileSystemPaths(const QString& path) {
    return DefaultFileSystemReader::getFileSystemPaths(path);
}

} // namespace tessarine

#include "moc_asyncfilesystemreader.cpp"
