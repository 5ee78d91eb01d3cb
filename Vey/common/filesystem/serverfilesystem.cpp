/*
 * Presents a remote FTP server as a browsable file system, answering from a cache of directory
 * listings that the client's asynchronous replies fill. A query for a path with no cached listing
 * sends a request and returns false; when the reply arrives it is filtered and stored, and
 * directoryChanged tells callers to ask again. An old listing is still handed out while a new one
 * is fetched. The public class checks the connection and converts entries, while its private part
 * owns the cache, the recent failures and the client signals. Without a client, which needs an ftp
 * URL and a factory, listing requests fail.
 */
#include "common/filesystem/serverfilesystem.h"

#include "common/filesystem/logfilesystem.h"
#include "common/filesystem/mediafileextensions.h"
#include "common/filesystem/pathutils.h"
#include "common/filesystem/serverfilesystem_p.h"
#include "util/mediautils.h"

#include <QtCore/QCoreApplication>

namespace tessarine {

namespace {

// Age limit in seconds for two things: a cached listing that is served without asking the server
// again, and a failed path that is refused without trying.
constexpr qint64 kListingFreshSeconds = 5;

// Types other than file and directory collapse to Unknown, which getType then logs.
FileSystem::ItemType serverItemType(ClientFileSystemType type) {
    switch (type) {
    case ClientFileSystemType::File: return FileSystem::File;
    case ClientFileSystemType::Directory: return FileSystem::Directory;
    default: return FileSystem::Unknown;
    }
}

} // namespace

// Gives the parent with its final slash: "/a/b.mp3" and "/a/b/" both give "/a/", and "/a" gives
// "/". A path with no earlier slash, such as "name", comes back unchanged, as does "/" itself.
QString directoryPartOfPath(const QString& path) {
    // A final "/" is skipped when looking for the last one.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'), path.size() >= 2 ? -2 : -1);
    if (slash < 0 || (path.size() < 2 && path.endsWith(QLatin1Char('/'))))
        return path;
    return path.left(slash + 1);
}

// The stored path always ends in a slash, so "/music" and "/music/" yield the same directory. The
// root is handled apart and is its own name.
FileSystemDirectory directoryFromPath(const QString& path) {
    if (path == QLatin1String("/"))
        return FileSystemDirectory{QStringLiteral("/"), QStringLiteral("/")};
    const QString fullPath = path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
    return FileSystemDirectory{fileNameFromPath(fullPath), fullPath};
}

// Leaves client null when the scheme is not ftp, the factory is missing or it creates nothing, so
// every later use of client has to test it first. The body reads this->server because the
// parameter of the same name has already been moved from.
ServerFileSystemPrivate::ServerFileSystemPrivate(ServerFileSystem* owner, QUrl server,
                                                 AbstractClientFactory* factory)
    : QObject(owner), owner(owner), server(std::move(server)) {
    // A URL given with a password never has it written to a log.
    const QString address = this->server.toString(QUrl::RemovePassword);
    if (this->server.scheme() != QLatin1String("ftp") || !factory) {
        qCCritical(LogFilesFileSystemServer) << "Failed to create a client for address" << address;
        qCWarning(LogFilesFileSystemServer)
            << "Server file system for" << address << "refuses every request";
        return;
    }
    client = factory->createFtpClient();
    if (!client) {
        qCCritical(LogFilesFileSystemServer) << "Failed to create a client for address" << address;
        return;
    }
    connect(client.data(), &FileSystemClient::listFinished, this,
            &ServerFileSystemPrivate::onListFinished);
    connect(client.data(), &FileSystemClient::isServerConnectedChanged, this,
            &ServerFileSystemPrivate::onServerConnectionChanged);
}

ServerFileSystemPrivate::~ServerFileSystemPrivate() {
    // Operations that outlive the file system keep no handler of it.
    for (const QList<QMetaObject::Connection>& connections : std::as_const(operationConnections))
        for (const QMetaObject::Connection& connection : connections)
            QObject::disconnect(connection);
    // Whatever the client says while it goes reaches neither part, half destroyed by then.
    if (client) {
        // The client is shared through ServerFileSystem::client(), so it may outlive this object;
        // the reset below only drops this reference, which is why the signals have to be cut
        // explicitly.
        client->disconnect(this);
        client->disconnect(owner);
    }
    client.reset();
}

// An empty clock means system time. Stored times and the ages computed from them all come through
// here, so they stay comparable.
QDateTime ServerFileSystemPrivate::now() const {
    return clock ? clock() : QDateTime::currentDateTime();
}

// The limit is inclusive: an age of 5 seconds is fresh and 6 is not. A time later than now gives a
// negative age and also counts as fresh, while an invalid time never does.
bool ServerFileSystemPrivate::isFresh(const QDateTime& time) const {
    return time.isValid() && time.secsTo(now()) <= kListingFreshSeconds;
}

void ServerFileSystemPrivate::onServerConnectionChanged(bool isConnected) {
    qCDebug(LogFilesFileSystemServer)
        << "Server is now" << (isConnected ? "connected" : "disconnected");
    // A new link may see folders that failed before (an outage, or made meanwhile).
    if (isConnected)
        invalidPaths.clear();
    followMediaData(isConnected);
}

// Sends on the value of owner->isLoading() rather than the argument, so listeners see exactly what
// the getter returns.
void ServerFileSystemPrivate::onClienIsLoadingChanged(bool isLoading) {
    Q_UNUSED(isLoading)
    Q_EMIT owner->isLoadingChanged(owner->isLoading());
}

// Failures are keyed by the exact string, so both spellings are removed: for "/a/" the bare form
// is "/a", and "/a" and "/a/" both go. The root is not shortened, as that would leave an empty
// path.
void ServerFileSystemPrivate::forgetInvalidPath(const QString& path) {
    if (invalidPaths.isEmpty())
        return;
    const QString bare =
        path.size() > 1 && path.endsWith(QLatin1Char('/')) ? path.chopped(1) : path;
    invalidPaths.remove(bare);
    invalidPaths.remove(bare + QLatin1Char('/'));
}

// Returns what the cache holds and asks the server only if that is missing or stale. Either flag
// pointer may be null; cached says the entries came from the cache, requested says a listing was
// really sent for. Both can be true, when stale entries are returned while their replacement is on
// its way.
QList<ClientFileSystemInfo>
ServerFileSystemPrivate::requestDirectoryListing(QString path, bool* cached, bool* requested) {
    if (cached)
        *cached = false;
    if (requested)
        *requested = false;
    QList<ClientFileSystemInfo> result;
    // This check has to come before the failure is removed below. The other way round, a recent
    // failure would be erased before it could block the request.
    if (!isValidDirectoryPath(path)) {
        qCDebug(LogFilesFileSystemServer)
            << "Path" << path << "is not valid in" << owner->fileSystemName() << "- Skipping it";
        return result;
    }
    // A failure older than the freshness window is asked again.
    invalidPaths.remove(path);
    if (const DirectoryListingCache* listing = listingCache.find(path)) {
        // Copied before the freshness test so that a stale listing is still returned after the new
        // request goes out.
        result = listing->entries;
        if (cached)
            *cached = true;
        if (isFresh(listing->requestTime)) {
            qCDebug(LogFilesFileSystemServer)
                << "Already requested directory" << path << "at"
                << listing->requestTime.time().toString(QStringLiteral("hh:mm:ss.zzz"))
                << "- Skipping this request. Cache count:" << listing->entries.size();
            return result;
        }
    } else {
        // The empty entry records when the path was asked for, so a repeated call within the
        // window finds it fresh and sends nothing more. The cached flag stays false for this first
        // call, which makes getDirectoryListing report that there is nothing to show yet.
        listingCache.store(path, now(), {});
    }
    if (client && client->list(path)) {
        qCDebug(LogFilesFileSystemServer) << "Requested server directory listing for path" << path;
        if (requested)
            *requested = true;
    } else {
        qCWarning(LogFilesFileSystemServer) << "Failed to request directory list from a server";
    }
    return result;
}

// Returns false and leaves result untouched when no cached entry existed before the call; the
// caller should then wait for directoryChanged. An empty list with true is a valid answer.
bool ServerFileSystemPrivate::getDirectoryListing(QString path,
                                                  QList<ClientFileSystemInfo>& result) {
    // While the client is busy no further request is started, and a cached listing is used
    // whatever its age.
    if (owner->isLoading()) {
        const DirectoryListingCache* listing = listingCache.find(path);
        if (!listing)
            return false;
        result = listing->entries;
        return true;
    }
    bool cached = false;
    QList<ClientFileSystemInfo> entries = requestDirectoryListing(path, &cached, nullptr);
    if (!cached)
        return false;
    result = std::move(entries);
    return true;
}

// Keeps directories whose path begins with the requested one and makes sure that every directory
// but the root offers a way up.
QList<FileSystemDirectory>
ServerFileSystemPrivate::parseDirectoryList(QString path,
                                            const QList<ClientFileSystemInfo>& list) const {
    QList<FileSystemDirectory> result;
    bool hasParent = false;
    for (const ClientFileSystemInfo& entry : list) {
        if (entry.type != ClientFileSystemType::Directory || !entry.path.startsWith(path))
            continue;
        hasParent = hasParent || entry.name == QLatin1String("..");
        result.append(FileSystemDirectory{entry.name, entry.path});
    }
    // filterFiles drops the server's own ".." because its name starts with a dot, so for filtered
    // listings the parent entry is added here, at the front.
    if (!hasParent && path != QLatin1String("/"))
        result.prepend(FileSystemDirectory{QStringLiteral(".."), joinPath(path, "..", true)});
    return result;
}

QList<FileSystemFile>
ServerFileSystemPrivate::parseFileList(QString path, const QList<ClientFileSystemInfo>& list) {
    QList<FileSystemFile> result;
    if (list.isEmpty())
        return result;
    // Built once, as all files of a listing share the same directory.
    const FileSystemDirectory directory = directoryFromPath(path);
    for (const ClientFileSystemInfo& entry : list)
        if (entry.type == ClientFileSystemType::File && entry.path.startsWith(path))
            result.append(FileSystemFile{entry.name, entry.size, directory});
    return result;
}

// Decides what enters the cache: directories and media files whose names do not start with a dot.
// Whatever is dropped here is unknown to later lookups; getFileSize, for one, answers -1 for it.
// Takes the list by value so entries can be moved out of it.
QList<ClientFileSystemInfo> ServerFileSystemPrivate::filterFiles(QList<ClientFileSystemInfo> list) {
    // Built on the first call and reused for every later listing.
    static const QStringList extensions = allFileExtensions(QStringLiteral("."));
    QList<ClientFileSystemInfo> kept;
    kept.reserve(list.size());
    for (ClientFileSystemInfo& entry : list) {
        if (entry.name.startsWith(QLatin1Char('.')))
            continue;
        if (entry.type == ClientFileSystemType::Directory) {
            kept.append(std::move(entry));
        } else if (entry.type == ClientFileSystemType::File) {
            const bool media =
                std::any_of(extensions.cbegin(), extensions.cend(), [&](const QString& extension) {
                    // Case is ignored, so "SONG.MP3" matches if the list holds ".mp3".
                    return entry.name.endsWith(extension, Qt::CaseInsensitive);
                });
            if (media)
                kept.append(std::move(entry));
        }
    }
    return kept;
}

void ServerFileSystemPrivate::onListFinished(QString path, QList<ClientFileSystemInfo> result,
                                             bool succeeded) {
    if (succeeded) {
        // Stored before directoryChanged is emitted, so a slot that calls getFiles or
        // getDirectories at once already gets the new entries.
        listingCache.store(path, now(), filterFiles(std::move(result)));
        forgetInvalidPath(path);
        Q_EMIT owner->directoryChanged(directoryFromPath(path));
        return;
    }
    if (!listingCache.contains(path))
        invalidPaths.insert(path, now());
    else
        qCWarning(LogFilesFileSystemServer)
            << "Received invalid directory listing for a path that was requested earlier:" << path;
    Q_EMIT owner->invalidDirectoryPathRequest(path);
}

// Answers from cached listings without contacting the server, so Unknown can simply mean that the
// path has not been listed yet. The root is a directory even with an empty cache.
FileSystem::ItemType ServerFileSystemPrivate::getType(QString path) const {
    if (path == owner->defaultRootPath())
        return FileSystem::Directory;
    const QString normal = normalizedPath(path);
    ClientFileSystemType type = ClientFileSystemType::Unknown;
    if (!listingCache.findType(normal, &type))
        return FileSystem::Unknown;
    const FileSystem::ItemType result = serverItemType(type);
    if (result == FileSystem::Unknown)
        qCWarning(LogFilesFileSystemServer) << "Unknown type for file system path" << normal;
    return result;
}

// Looks in the cached listing of the parent: for "/a/b.mp3" that is "/a/". Gives -1, never 0, when
// the parent is not cached or the path is not a file in it, since 0 is a real size.
qint64 ServerFileSystemPrivate::getFileSize(QString path) const {
    const DirectoryListingCache* listing = listingCache.find(directoryPartOfPath(path));
    if (!listing)
        return -1;
    for (const ClientFileSystemInfo& entry : listing->entries)
        if (entry.path == path && entry.type == ClientFileSystemType::File)
            return entry.size;
    return -1;
}

bool ServerFileSystemPrivate::isValidDirectoryPath(QString path) const {
    // A recent failure outranks everything below, even a cached entry that calls the path a
    // directory. Once older than the window it is ignored here.
    const auto invalid = invalidPaths.constFind(path);
    if (invalid != invalidPaths.constEnd() && isFresh(invalid.value()))
        return false;
    if (normalizedPath(path) == QLatin1String("/"))
        return true;
    if (getType(path) == FileSystem::Directory)
        return true;
    qWarning() << "Unimplemented code.";
    return path.startsWith(QLatin1Char('/'));
}

// The private part connects to the client first, so on a new connection its failed paths are
// cleared before isConnectedToServerChanged reaches outside listeners, who may ask for listings
// straight away.
ServerFileSystem::ServerFileSystem(QUrl server, AbstractClientFactory* factory, QObject* parent)
    : FileSystem(parent), d(new ServerFileSystemPrivate(this, std::move(server), factory)) {
    if (d->client) {
        connect(d->client.data(), &FileSystemClient::isServerConnectedChanged, this,
                &ServerFileSystem::isConnectedToServerChanged);
        connect(d->client.data(), &FileSystemClient::isLoadingChanged, d,
                &ServerFileSystemPrivate::onClienIsLoadingChanged);
    }
    // Being ready is the same as being connected here, so one signal drives the other.
    connect(this, &ServerFileSystem::isConnectedToServerChanged, this, &FileSystem::isReadyChanged);
}

ServerFileSystem::~ServerFileSystem() {
    // As a QObject child d would be deleted anyway, but only by the base destructor. Deleting it
    // here lets it detach while its owner is still whole, and the null afterwards is what the d
    // tests in isLoading and isConnectedToServer look for.
    delete d;
    d = nullptr;
}

QSharedPointer<FileSystemClient> ServerFileSystem::client() const { return d->client; }

QUrl ServerFileSystem::server() const { return d->server; }

bool ServerFileSystem::connectToServer() {
    if (!d->client)
        return false;
    return d->client->connectToServer(d->server.host(), d->server.port(d->client->defaultPort()));
}

bool ServerFileSystem::disconnectServer() { return d->client && d->client->disconnectServer(); }

bool ServerFileSystem::isConnectedToServer() const {
    return d && d->client && d->client->isServerConnected();
}

QString ServerFileSystem::username() const {
    return d->client ? d->client->credentials().username : QString();
}

QString ServerFileSystem::password() const {
    return d->client ? d->client->credentials().password : QString();
}

// Returns false if there is no client, the name is unchanged, the server is connected or the
// client rejects it; the signal is sent only for a change that took effect.
bool ServerFileSystem::setUsername(const QString& username) {
    if (!d->client || username == d->client->credentials().username)
        return false;
    if (d->client->isServerConnected()) {
        qCDebug(LogFilesFileSystemServer) << "Unable to set username when server is connected";
        return false;
    }
    // Name and password are set as one value, so the current pair is read first to keep the other
    // half.
    ClientCredentials credentials = d->client->credentials();
    credentials.username = username;
    if (!d->client->setCredentials(credentials))
        return false;
    Q_EMIT usernameChanged();
    return true;
}

// Follows the same rules as setUsername and preserves the username.
bool ServerFileSystem::setPassword(const QString& password) {
    if (!d->client || password == d->client->credentials().password)
        return false;
    if (d->client->isServerConnected()) {
        qCDebug(LogFilesFileSystemServer) << "Unable to set password when server is connected";
        return false;
    }
    ClientCredentials credentials = d->client->credentials();
    credentials.password = password;
    if (!d->client->setCredentials(credentials))
        return false;
    Q_EMIT passwordChanged();
    return true;
}

QString ServerFileSystem::fileSystemName() const {
    return QCoreApplication::translate("tessarine::ServerFileSystem", "Server files");
}

QString ServerFileSystem::defaultRootPath() const { return QStringLiteral("/"); }

bool ServerFileSystem::isReady() const { return isConnectedToServer(); }

bool ServerFileSystem::isLoading() const { return d && d->client && d->client->isLoading(); }

// A false return leaves result untouched. It may mean that a request has just been sent, not that
// the directory is missing.
bool ServerFileSystem::getDirectories(QString directoryPath, QList<FileSystemDirectory>& result) {
    qCDebug(LogFilesFileSystemServer) << "Requesting directories from" << directoryPath;
    if (!isConnectedToServer()) {
        qCDebug(LogFilesFileSystemServer)
            << "Unable to get server directories when it's not connected.";
        return false;
    }
    QList<ClientFileSystemInfo> listing;
    if (!d->getDirectoryListing(directoryPath, listing)) {
        qCDebug(LogFilesFileSystemServer)
            << "Unable to get server directories from" << directoryPath
            << "while it's loading and/or no cache is available.";
        return false;
    }
    result = d->parseDirectoryList(directoryPath, listing);
    return true;
}

// Only looks at the cache and sends nothing. A first request still awaiting its reply counts as
// fresh too, because its empty entry carries the time of asking.
bool ServerFileSystem::hasFreshListing(const QString& directoryPath) const {
    const DirectoryListingCache* listing = d ? d->listingCache.find(directoryPath) : nullptr;
    return listing && d->isFresh(listing->requestTime);
}

bool ServerFileSystem::getFiles(QString directoryPath, QList<FileSystemFile>& result) {
    qCDebug(LogFilesFileSystemServer) << "Requesting files from" << directoryPath;
    if (!isConnectedToServer()) {
        qCDebug(LogFilesFileSystemServer) << "Unable to get server files when it's not connected.";
        return false;
    }
    QList<ClientFileSystemInfo> listing;
    if (!d->getDirectoryListing(directoryPath, listing)) {
        qCDebug(LogFilesFileSystemServer) << "Unable to get server files from" << directoryPath
                                          << "while it's loading and/or no cache is available.";
        return false;
    }
    result = d->parseFileList(directoryPath, listing);
    return true;
}

FileSystem::ItemType ServerFileSystem::getType(QString path) { return d->getType(path); }

bool ServerFileSystem::requestMetadata(QString filePath, FileMetadata& result) {
    return d->requestMediaMetadata(filePath, result);
}

bool ServerFileSystem::isValidDirectoryPath(QString directoryPath) const {
    return d->isValidDirectoryPath(directoryPath);
}

// The private part is itself the visitor, so the pointer is valid only as long as this file system
// and must not be deleted by the caller.
OperationVisitor* ServerFileSystem::operationVisitor() { return d; }

// Prints the host alone, which keeps any user name or password in the URL out of the output. The
// saver restores the stream's spacing afterwards.
void ServerFileSystem::print(QDebug& debug) const {
    QDebugStateSaver saver(debug);
    debug.nospace() << "SERVER_FS[" << d->server.host().toUtf8() << "]";
}

// Replaces the time source for all freshness checks; an empty clock goes back to system time.
// Times already stored are then measured against the new clock.
void ServerFileSystem::setClock(Clock clock) { d->clock = std::move(clock); }

// Counts operations, not connections: each entry holds the list of connections for one operation.
qsizetype ServerFileSystem::activeOperationCount() const { return d->operationConnections.size(); }

} // namespace tessarine

#include "moc_serverfilesystem.cpp"
#include "moc_serverfilesystem_p.cpp"
