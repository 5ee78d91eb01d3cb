/*
 * Keeps three lists, drives, folders and files, and presents them as one run of rows in that
 * order. A path change is checked and stored first, then announced, and then a reload resets the
 * model and fills the lists. After a reset no rows are visible: views pull them through
 * fetchMore(), which also asks for the metadata of the rows it adds. Signals from the file system
 * come back through the event loop and either reload everything or refresh a single file row. A
 * path change stays pending until a listing confirms it, so that a late report of an invalid path
 * can still undo it.
 */
#include "common/files/filesmodel.h"

#include "common/files/filesmodel_p.h"
#include "common/files/logfilesmodels.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/pathutils.h"
#include "common/shell/qmlthumbnailprovider.h"
#include "common/widgets/timeutils.h"

#include <QtCore/QLocale>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>

namespace tessarine {

namespace {

// One column per role from NameRole up to the last before RoleCount, 13 in all; data() relies on
// columns and roles running in the same order.
constexpr int kFileColumnCount = FilesModel::RoleCount - FilesModel::NameRole;
constexpr int kFilesFetchBatch = 10;
constexpr int kMountedVolumeKind = 1;
constexpr quint64 kOneDayMs = 24ULL * 60 * 60 * 1000;
const QLatin1Char kPathSeparator('/');

// Matches a path that starts by climbing above the root, such as "/.." or "/../x"; on the local
// file system such a path leads to the home page.
const QRegularExpression& upwardsFromRootPattern() {
    static const QRegularExpression expression(QStringLiteral("^\\/\\.\\.\\/?"));
    return expression;
}

QString withoutFinalSeparator(QString path) {
    if (path.endsWith(kPathSeparator))
        path.chop(1);
    return path;
}

// Compares with at most one final separator removed from each side, so "/a/b/" and "/a/b" count as
// the same folder.
bool isSameDirectoryPath(const QString& a, const QString& b) {
    return withoutFinalSeparator(normalizedPath(a)) == withoutFinalSeparator(normalizedPath(b));
}

QString localHomePath() {
    const LocalHomeLocations* home = LocalHomeLocations::instance();
    return home ? home->homePath() : QString();
}

} // namespace

// The limit keeps the value within one clock day: 86,399,999 ms still gives 23:59:59.999, while
// 86,400,000 ms gives an empty text. The factor turns milliseconds into nanoseconds.
QString formatDurationText(quint64 durationMs) {
    if (durationMs >= kOneDayMs)
        return {};
    // Below a day the clock time's text is HH:mm:ss.zzz.
    return TimeUtils::formatClockTime(static_cast<long long>(durationMs) * 1000000);
}

FilesModelPrivate::FilesModelPrivate(FilesModel* model, FileSystem* fileSystem)
    : QObject(model), model_(model), fileSystem_(fileSystem) {
    // Queued: a file system may report from inside a call the model makes to it.
    if (fileSystem) {
        connect(fileSystem, &FileSystem::invalidDirectoryPathRequest, this,
                &FilesModelPrivate::onInvalidDirectoryPathRequest, Qt::QueuedConnection);
        connect(fileSystem, &FileSystem::directoryChanged, this,
                &FilesModelPrivate::onDirectoryChanged, Qt::QueuedConnection);
        connect(fileSystem, &FileSystem::fileChanged, this, &FilesModelPrivate::onFileChanged,
                Qt::QueuedConnection);
        connect(fileSystem, &FileSystem::isReadyChanged, this,
                &FilesModelPrivate::onFileSystemReadyChanged, Qt::QueuedConnection);
        connect(fileSystem, &FileSystem::fileMetadataChanged, this,
                &FilesModelPrivate::onFileMetadataChanged, Qt::QueuedConnection);
        connect(fileSystem, &FileSystem::isLoadingChanged, this,
                &FilesModelPrivate::onFileSystemLoadingChanged, Qt::QueuedConnection);
    }
    if (LocalHomeLocations* home = LocalHomeLocations::instance())
        connect(home, &HomeLocations::homeLocationsChanged, this,
                &FilesModelPrivate::onHomeLocationsChanged);
    // Deferred because the model sets its path only after this object is built; by the time the
    // event loop runs, the first listing sees the final path.
    QTimer::singleShot(0, this, &FilesModelPrivate::reload);
}

// Counts the entries held, whether or not views have been given them; fetchedRowCount_ is the part
// handed out so far.
int FilesModelPrivate::totalSize() const {
    return static_cast<int>(homeLocations_.size() + directories_.size() + files_.size());
}

bool FilesModelPrivate::isLocalFileSystem() const {
    DefaultFileSystemProvider* provider = DefaultFileSystemProvider::instance();
    return fileSystem_ && provider && fileSystem_.data() == provider->getLocalFileSystem();
}

// The comparison is exact, so it depends on setDirectoryPath() storing the home path just as the
// provider reports it.
bool FilesModelPrivate::isHomePage() const {
    return isLocalFileSystem() && LocalHomeLocations::instance() &&
           directoryPath_ == localHomePath();
}

// Only stores the path and records the change; the caller must emit the signal and reload when
// this returns true. A false result means the path is already set or was refused, and the state is
// untouched.
bool FilesModelPrivate::setDirectoryPath(QString path) {
    if (isLocalFileSystem()) {
        const QString home = localHomePath();
        if (path == home || upwardsFromRootPattern().match(path).hasMatch()) {
            if (directoryPath_ == home)
                return false;
            // The home page skips validation, and its drives do not come from a file system
            // listing, so no earlier change may stay open to be reverted.
            pendingPathChange_.reset();
            directoryPath_ = home;
            return true;
        }
    }
    QString candidate = path.endsWith(kPathSeparator) ? path : path + kPathSeparator;
    candidate = normalizedPath(candidate);
    // Compared after normalising, so another spelling of the current folder causes no reload;
    // reload() is the way to refresh the same path.
    if (candidate == directoryPath_)
        return false;
    // A destroyed file system validates nothing: the model keeps what it shows.
    if (!fileSystem_ || !fileSystem_->isValidDirectoryPath(candidate)) {
        qCWarning(LogFilesModels) << "Tried to use invalid path" << candidate << "on source"
                                  << (fileSystem_ ? fileSystem_->metaObject()->className() : "n/a");
        return false;
    }
    // Must be recorded before directoryPath_ is overwritten, as it holds the only copy of the path
    // to go back to.
    pendingPathChange_ = PathChange{directoryPath_, candidate};
    directoryPath_ = candidate;
    return true;
}

// Rebuilds all rows from the current path. While the file system is loading, nothing is touched
// and the old rows stay; the skipped reload is made up for in onFileSystemLoadingChanged().
void FilesModelPrivate::reload() {
    qCDebug(LogFilesModels) << "Reloading files model for path" << directoryPath_ << "...";
    if (fileSystem_ && fileSystem_->isLoading()) {
        qCDebug(LogFilesModels) << "Skipping model reload since file system"
                                << fileSystem_->fileSystemName() << "is loading";
        reloadSkipped_ = true;
        return;
    }
    reloadSkipped_ = false;
    // Set before the reset begins and cleared after it ends, so that a view calling fetchMore()
    // from a reset signal is put off instead of inserting rows inside the reset.
    announcingChange_ = true;
    model_->beginResetModel();
    // Back to zero along with the lists, so views see an empty model after the reset and fetch
    // from row 0 again.
    fetchedRowCount_ = 0;
    directories_.clear();
    files_.clear();
    homeLocations_.clear();
    if (isHomePage()) {
        const QList<HomeLocation> locations = LocalHomeLocations::instance()->homeLocations();
        qCDebug(LogFilesModels) << "File model is using drives on home location. Count:"
                                << locations.size();
        for (const HomeLocation& location : locations)
            if (location.kind == kMountedVolumeKind)
                homeLocations_.append(location);
        pendingPathChange_.reset();
    } else if (fileSystem_) {
        // A true result settles the path change, and a later invalid path report is then ignored.
        // On false the change stays pending and can still be reverted.
        if (fileSystem_->getDirectories(directoryPath_, directories_))
            pendingPathChange_.reset();
        fileSystem_->getFiles(directoryPath_, files_);
    }
    metadataCache_.clear();
    qCDebug(LogFilesModels) << "File model for path" << directoryPath_ << "has"
                            << directories_.size() << "directories," << files_.size() << "files and"
                            << homeLocations_.size() << "home locations";
    model_->endResetModel();
    announcingChange_ = false;
}

// Folders and other non-file entries are passed over. When the request returns false, the row
// stays without metadata unless a fileMetadataChanged signal delivers it later.
void FilesModelPrivate::requestMetadata(QString path, int row) {
    if (!fileSystem_ || fileSystem_->getType(path) != FileSystem::File)
        return;
    FileMetadata metadata;
    if (!fileSystem_->requestMetadata(path, metadata))
        return;
    metadataCache_.insert(path, metadata);
    emitRowChanged(row);
}

void FilesModelPrivate::emitRowChanged(int row) {
    // Rows not handed out yet are no views' concern: they read the row when it is fetched.
    if (row < 0 || row >= fetchedRowCount_)
        return;
    Q_EMIT model_->dataChanged(model_->index(row, 0), model_->index(row, kFileColumnCount - 1));
}

// Goes back to the previous path if the report concerns the change still pending. The signal is
// queued, so the user may have moved on in the meantime; a report for any other folder is dropped.
void FilesModelPrivate::onInvalidDirectoryPathRequest(QString path) {
    if (!pendingPathChange_)
        return;
    if (!isSameDirectoryPath(path, directoryPath_) ||
        !isSameDirectoryPath(path, pendingPathChange_->requestedPath))
        return;
    const QString previous = pendingPathChange_->previousPath;
    // Cleared before the call below, because going back is itself a path change that records its
    // own pending entry.
    pendingPathChange_.reset();
    qCWarning(LogFilesModels) << "Requested path" << path
                              << "is not valid. Reverting back to old path" << previous;
    // Goes through the public setter so that the old path is validated again, announced and
    // listed.
    model_->setDirectoryPath(previous);
}

void FilesModelPrivate::onFileSystemLoadingChanged(bool isLoading) {
    if (!isLoading && reloadSkipped_)
        reload();
}

// Reloads for the shown folder itself and for its direct children. With "/a/" shown, "/a/b/"
// leaves "b/" and reloads, while "/a/b/c/" leaves "b/c/", with two separators, and is ignored.
void FilesModelPrivate::onDirectoryChanged(FileSystemDirectory directory) {
    const QString changed = normalizedPath(directory.fullPath);
    const QString shown = normalizedPath(directoryPath_);
    if (isSameDirectoryPath(changed, shown)) {
        reload();
        return;
    }
    if (!changed.startsWith(shown))
        return;
    const QString rest = changed.mid(shown.size());
    const qsizetype separators = rest.count(kPathSeparator);
    if (separators == 0 || (separators == 1 && rest.endsWith(kPathSeparator)))
        reload();
}

// Searches by full path and returns the model row, not the index in files_: with 3 folders, the
// file at index 2 is row 5. Drives need no offset, since reload() fills either the drives or the
// folders and files. The pointer is valid only until files_ changes.
bool FilesModelPrivate::findRow(QString filePath, int& row, FileSystemFile*& file) {
    for (qsizetype i = 0; i < files_.size(); ++i) {
        if (files_[i].fullPath() == filePath) {
            row = static_cast<int>(directories_.size() + i);
            file = &files_[i];
            return true;
        }
    }
    return false;
}

// Replaces the stored entry in place, so the row keeps its position. A file that is not listed is
// logged but not added; new files appear with a reload.
void FilesModelPrivate::onFileChanged(FileSystemFile file) {
    if (!isSameDirectoryPath(normalizedPath(file.directory.fullPath),
                             normalizedPath(directoryPath_)))
        return;
    int row = -1;
    FileSystemFile* entry = nullptr;
    if (!findRow(file.fullPath(), row, entry)) {
        qCWarning(LogFilesModels) << "File" << file.fullPath()
                                  << "changed but it wasn't part of the model data."
                                  << "Current model directory:" << normalizedPath(directoryPath_);
        return;
    }
    *entry = file;
    emitRowChanged(row);
}

void FilesModelPrivate::onFileMetadataChanged(FileSystemFile file, FileMetadata metadata) {
    // Cached before the row is announced, because views read the new metadata while handling
    // dataChanged.
    metadataCache_.insert(file.fullPath(), metadata);
    onFileChanged(file);
}

// Losing readiness leaves the rows as they are; only becoming ready triggers a new listing.
void FilesModelPrivate::onFileSystemReadyChanged(bool isReady) {
    if (!isReady)
        return;
    qCDebug(LogFilesModels) << "Files system"
                            << (fileSystem_ ? fileSystem_->metaObject()->className() : "n/a")
                            << "is ready. Reloading model...";
    reload();
}

void FilesModelPrivate::onHomeLocationsChanged() {
    LocalHomeLocations* home = LocalHomeLocations::instance();
    if (!home)
        return;
    qCDebug(LogFilesModels) << "Home locations on" << home->homePath()
                            << "has changed. Count:" << home->homeLocations().size();
    if (directoryPath_ == home->homePath())
        reload();
}

// Finds the list a row falls in and passes on the index within it. With no drives and 3 folders,
// row 5 becomes file index 2. Rows are checked against the whole content, not just the part
// fetched.
QVariant FilesModelPrivate::data(int row, FilesModel::FileModelRoles role) const {
    const int homes = static_cast<int>(homeLocations_.size());
    const int folders = static_cast<int>(directories_.size());
    if (row >= 0 && row < homes)
        return homeLocationData(row, role);
    if (row >= homes && row < homes + folders)
        return directoryData(row - homes, role);
    if (row >= homes + folders && row < totalSize())
        return fileData(row - homes - folders, role);
    qCWarning(LogFilesModels) << "Unexpected index" << row << "for role" << role
                              << "- directories:" << folders << ", files:" << files_.size()
                              << ", home locations:" << homes;
    return {};
}

// Roles without a meaning for a drive give an invalid value and no warning, as views may ask any
// role of any row.
QVariant FilesModelPrivate::homeLocationData(int index, FilesModel::FileModelRoles role) const {
    const HomeLocation& location = homeLocations_.at(index);
    switch (role) {
    case FilesModel::NameRole: return location.name;
    case FilesModel::IsDirectoryRole: return true;
    case FilesModel::AbsolutePathRole: return location.path;
    default: return {};
    }
}

QVariant FilesModelPrivate::directoryData(int index, FilesModel::FileModelRoles role) const {
    const FileSystemDirectory& directory = directories_.at(index);
    switch (role) {
    case FilesModel::NameRole: return directory.name;
    case FilesModel::IsDirectoryRole: return true;
    case FilesModel::AbsolutePathRole: return directory.fullPath;
    default: return {};
    }
}

// Answers from the file entry first and from the metadata cache second. Metadata may be absent at
// any time, so each role below has its own result for that case.
QVariant FilesModelPrivate::fileData(int index, FilesModel::FileModelRoles role) const {
    const FileSystemFile& file = files_.at(index);
    switch (role) {
    case FilesModel::NameRole: return file.name;
    // Numbers count files only and start at 1, whatever number of folders comes before them.
    case FilesModel::NumberRole: return index + 1;
    case FilesModel::IsDirectoryRole: return false;
    case FilesModel::AbsolutePathRole: return file.fullPath();
    case FilesModel::SizeRole:
        return QLocale().formattedDataSize(file.sizeBytes, 2, QLocale::DataSizeIecFormat);
    default: break;
    }
    // The full path is built and hashed only for the roles that read the metadata.
    const auto cached = metadataCache_.constFind(file.fullPath());
    const FileMetadata* metadata = cached == metadataCache_.constEnd() ? nullptr : &*cached;
    switch (role) {
    case FilesModel::ThumbnailRole:
        return metadata ? QmlThumbnailProvider::generateUniqueUrl(metadata->thumbnail) : QUrl();
    case FilesModel::DurationTextRole:
        // An empty text means the metadata has not arrived, while "-" marks an entry of unknown
        // type or an image, which has no duration to show.
        if (!metadata)
            return {};
        if (metadata->mediaType == MediaType::unknown ||
            metadata->mediaType == MediaType::imageFile)
            return QStringLiteral("-");
        return formatDurationText(metadata->durationMs);
    case FilesModel::DurationValueMsRole:
        // An invalid value keeps unknown metadata apart from a real duration of 0.
        return metadata ? QVariant(static_cast<quint64>(metadata->durationMs)) : QVariant();
    case FilesModel::DurationValueSecRole:
        return metadata ? QVariant(static_cast<double>(metadata->durationMs) / 1000.0) : QVariant();
    case FilesModel::VideoCodecRole: return metadata ? metadata->videoCodec : QString();
    case FilesModel::IsPlayableRole: return metadata ? metadata->isPlayable : false;
    case FilesModel::MediaStateRole:
        return static_cast<quint32>(metadata ? metadata->mediaState : MediaState::UnknownState);
    case FilesModel::MediaCaveatsRole:
        return metadata ? QStringList(metadata->mediaCaveats.values()) : QStringList();
    default:
        qCWarning(LogFilesModels) << "Requesting unimplemented role" << role << "for index"
                                  << index;
        qWarning() << "Unimplemented code.";
        return {};
    }
}

// Sets the path on the private object directly, so no signal is emitted and nothing is listed yet;
// the reload queued there does the listing.
FilesModel::FilesModel(FileSystem* fileSystem, QObject* parent)
    : QAbstractListModel(parent), d(new FilesModelPrivate(this, fileSystem)) {
    if (fileSystem)
        d->setDirectoryPath(fileSystem->defaultRootPath());
}

// The delegated constructor has already set the default root, so that path remains if this one is
// refused, and is the one to return to if this one is later reported invalid.
FilesModel::FilesModel(FileSystem* fileSystem, QString directoryPath, QObject* parent)
    : FilesModel(fileSystem, parent) {
    d->setDirectoryPath(std::move(directoryPath));
}

// The private object is also a child of this one; deleting it here removes it from the children,
// so QObject does not delete it again.
FilesModel::~FilesModel() { delete d; }

QString FilesModel::directoryPath() const { return d->directoryPath(); }

void FilesModel::setDirectoryPath(QString directoryPath) {
    if (!d->setDirectoryPath(directoryPath))
        return;
    qCDebug(LogFilesModels) << "Files model is using new directory:" << directoryPath;
    // Sends the stored path, which may differ from the argument after completion and normalising.
    // Listeners hear of it before the rows are reloaded.
    Q_EMIT directoryPathChanged(d->directoryPath());
    d->reload();
}

FileSystem* FilesModel::fileSystem() const { return d->fileSystem(); }

void FilesModel::reload() { d->reload(); }

// Reports only the rows handed out, which is what makes views call fetchMore() for the rest. Rows
// have no children.
int FilesModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : d->fetchedRowCount();
}

int FilesModel::columnCount(const QModelIndex& parent) const {
    Q_UNUSED(parent)
    return kFileColumnCount;
}

QVariant FilesModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    // The model's own roles start at Qt::UserRole + 1, which is 257, so this separates them from
    // Qt's built-in ones.
    if (role > 255)
        return d->data(index.row(), static_cast<FileModelRoles>(role));
    // Table views ask by column: column 0 reads NameRole and column 4 reads SizeRole.
    if (role == Qt::DisplayRole)
        return d->data(index.row(), static_cast<FileModelRoles>(NameRole + index.column()));
    qCWarning(LogFilesModels) << "Unable to handle role" << role << "request for row" << index.row()
                              << "and column" << index.column();
    return {};
}

QHash<int, QByteArray> FilesModel::roleNames() const {
    static const QHash<int, QByteArray> names{
        {NameRole, "name"},
        {NumberRole, "number"},
        {IsDirectoryRole, "isDirectory"},
        {AbsolutePathRole, "absolutePath"},
        {SizeRole, "size"},
        {ThumbnailRole, "thumbnail"},
        {DurationTextRole, "durationText"},
        {DurationValueMsRole, "durationMs"},
        {DurationValueSecRole, "durationSec"},
        {VideoCodecRole, "videoCodec"},
        {IsPlayableRole, "isPlayable"},
        {MediaStateRole, "mediaState"},
    };
    return names;
}

bool FilesModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && d->fetchedRowCount() < d->totalSize();
}

// Hands out the next batch: 23 entries arrive as 10, 10 and 3 rows.
void FilesModel::fetchMore(const QModelIndex& parent) {
    if (parent.isValid())
        return;
    // A view that fetches while it hears of a change gets its rows right after it.
    if (d->isAnnouncingChange()) {
        // With this object as the context, the queued call is dropped if the model is destroyed
        // first.
        QMetaObject::invokeMethod(
            this, [this] { fetchMore(QModelIndex()); }, Qt::QueuedConnection);
        return;
    }
    const int first = d->fetchedRowCount();
    const int count = std::min(d->totalSize() - first, kFilesFetchBatch);
    // A deferred call may run when all rows are already out, and beginInsertRows() must not be
    // given an empty range.
    if (count <= 0)
        return;
    d->setAnnouncingChange(true);
    beginInsertRows(QModelIndex(), first, first + count - 1);
    // The count has to grow between the begin and end calls, so that rowCount() agrees with the
    // insertion once views are told of it.
    d->setFetchedRowCount(first + count);
    endInsertRows();
    d->setAnnouncingChange(false);
    // Asked once the rows exist, so that metadata at hand updates rows views know.
    for (int row = first; row < first + count; ++row)
        d->requestMetadata(d->data(row, AbsolutePathRole).toString(), row);
}

} // namespace tessarine

#include "moc_filesmodel.cpp"
#include "moc_filesmodel_p.cpp"
