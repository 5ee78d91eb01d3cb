/*
 * Hands out file systems by URL, host or name and ties the server ones to the session's life.
 * getServerFileSystem() fills a registry that the lookups and slots share, and the signals
 * connected in the constructor then drive connecting and idle clean-up over it. The set of
 * reported storages is shared in the same way: a notified failure adds a URL, a later connection
 * takes it out. Session and its operations runner have to exist before the first instance() call,
 * because the constructor connects to them once and skips whichever is null.
 */
#include "common/filesystem/defaultfilesystemprovider.h"

#include "common/files/filesystemoperations.h"
#include "common/files/filesystemoperationsprovider.h"
#include "common/filesystem/localfilesystem.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/ftp/clientfactory.h"
#include "common/ftp/filesystemclient.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include <QtCore/QGlobalStatic>
#include <QtCore/QMap>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QTimer>

namespace tessarine {

namespace {
// Q_GLOBAL_STATIC builds each object on first use and yields null once it is destroyed at exit,
// which is why the factory pointer is checked before use.
Q_GLOBAL_STATIC(FileSystemProviderWrapper, g_provider)
Q_GLOBAL_STATIC(LocalFileSystem, g_localFileSystem)
Q_GLOBAL_STATIC(ClientFactory, g_clientFactory)

// Server file systems live until the process ends; the registry never loses an entry.
QMap<QUrl, ServerFileSystem*>& registry() {
    // The key is the whole URL, so two URLs of one host that differ in port are separate entries,
    // each with its own file system.
    static QMap<QUrl, ServerFileSystem*> servers;
    return servers;
}

FileSystemOperations* operations() {
    FileSystemOperationsProvider* provider = Session::fileSystemOperationsProvider();
    return provider ? provider->getFileSystemOperations() : nullptr;
}

ConnectionProvider* sessionConnection() {
    Session* session = Session::instance();
    return session ? session->connectionProvider() : nullptr;
}

// True while the session is connected to the host of that URL.
bool servesSession(const QUrl& url) {
    // Only the host is compared, so each URL on the session's host counts as the session's server,
    // whatever its port. Without a session or a connection the answer is false.
    const ConnectionProvider* connection = sessionConnection();
    return connection && connection->isServerConnected() && connection->hostAddress() == url.host();
}

// The storages whose failure the operator was told of since the session last connected to
// them (or since they last logged in): one notification per cause, not one per retry.
QSet<QUrl>& toldUnreachable() {
    static QSet<QUrl> told;
    return told;
}

// Tells the operator that the session's server has no usable storage: without it the server
// side of the file views stays empty, which alone says nothing.
void tellStorageFailed(ServerFileSystem* fileSystem, bool loginRefused) {
    const QUrl url = fileSystem->server();
    // Storages of other hosts fail silently here, since only the session's own server matters to
    // the operator.
    if (!servesSession(url) || toldUnreachable().contains(url))
        return;
    NotificationManagerImpl* notifications = NotificationManagerImpl::instance();
    if (!notifications)
        return;
    // Marked only after a notification manager was found: a failure met without one stays unmarked
    // and can still be told on the next retry.
    toldUnreachable().insert(url);
    // The details are shown as styled text: the host is the operator's, escaped all the same.
    const QString host = url.host().toHtmlEscaped();
    const int port = url.port(21);
    const QString title =
        loginRefused ? DefaultFileSystemProvider::tr("Server storage login refused")
                     : DefaultFileSystemProvider::tr("Server storage unreachable");
    const QString details =
        loginRefused
            ? DefaultFileSystemProvider::tr(
                  "The storage of %1 (FTP, port %2) refused the storage login of the settings: "
                  "the server's files cannot be shown or changed. The login is tried again.")
            : DefaultFileSystemProvider::tr(
                  "The storage of %1 does not answer on FTP port %2: the server's files cannot be "
                  "shown or changed until it does. It is tried again.");
    qInfo().noquote() << title << "-" << url.host() << "FTP port" << port;
    notifications->createNotification(Notification::MessageType::WarningMessage, title,
                                      details.arg(host).arg(port));
}

// The zero timer defers the connection to the event loop, so the caller first finishes registering
// and announcing the file system. The call is dropped if the context is destroyed before then.
void connectLater(ServerFileSystem* fileSystem, QObject* context) {
    QTimer::singleShot(0, context, [fileSystem] { fileSystem->connectToServer(); });
}

// A file system that is logged in keeps the login it made: the new credentials go to its client
// at once, and it is disconnected and connected again so that they are used.
void applyCredentials(ServerFileSystem* fileSystem, const QString& username,
                      const QString& password, QObject* context) {
    const QSharedPointer<FileSystemClient> client = fileSystem->client();
    // Unchanged credentials must end here, or each repeated request for the same URL would break a
    // working login.
    if (!client ||
        (client->credentials().username == username && client->credentials().password == password))
        return;
    // With no login in place there is nothing to redo: the setters are enough, and no connection
    // is started from here.
    if (!fileSystem->isConnectedToServer()) {
        fileSystem->setUsername(username);
        fileSystem->setPassword(password);
        return;
    }
    // Working on a copy of the client's credentials keeps whatever else they hold; only the name
    // and password are replaced.
    ClientCredentials credentials = client->credentials();
    credentials.username = username;
    credentials.password = password;
    client->setCredentials(credentials);
    // The setters are bypassed on this path, so the change signals are emitted by hand.
    Q_EMIT fileSystem->usernameChanged();
    Q_EMIT fileSystem->passwordChanged();
    if (!fileSystem->disconnectServer())
        return;
    // A throwaway object serves as context for a one-shot connection. The first change to false
    // ends that connection and logs in again; a change to true is ignored, so the handler keeps
    // waiting. deleteLater() is used because the handler is still running in that object's
    // context.
    auto* once = new QObject(context);
    QObject::connect(fileSystem, &ServerFileSystem::isConnectedToServerChanged, once,
                     [fileSystem, once](bool connected) {
                         if (connected)
                             return;
                         QObject::disconnect(fileSystem, nullptr, once, nullptr);
                         once->deleteLater();
                         fileSystem->connectToServer();
                     });
}
} // namespace

DefaultFileSystemProvider* DefaultFileSystemProvider::instance() { return g_provider(); }

DefaultFileSystemProvider::DefaultFileSystemProvider() {
    if (FileSystemOperations* runner = operations())
        connect(runner, &FileSystemOperations::allOperationsChanged, this,
                &DefaultFileSystemProvider::handleOperationFinished);
    if (Session* session = Session::instance()) {
        connect(session, &Session::connected, this,
                &DefaultFileSystemProvider::handleServerConnect);
        connect(session, &Session::disconnected, this,
                &DefaultFileSystemProvider::handleServerDisconnect);
    }
}

DefaultFileSystemProvider::~DefaultFileSystemProvider() = default;

FileSystem* DefaultFileSystemProvider::getServerFileSystem(QUrl url, QString username,
                                                           QString password) {
    QMap<QUrl, ServerFileSystem*>& servers = registry();
    // value() yields null for an unknown URL without inserting an entry, so a failed creation
    // below leaves the registry untouched.
    if (ServerFileSystem* existing = servers.value(url)) {
        applyCredentials(existing, username, password, this);
        return existing;
    }
    ClientFactory* factory = g_clientFactory();
    if (!factory)
        return nullptr;
    auto* fileSystem = new ServerFileSystem(url, factory, nullptr);
    fileSystem->setUsername(username);
    fileSystem->setPassword(password);
    if (const QSharedPointer<FileSystemClient> client = fileSystem->client()) {
        // Both client signals are connected before any connection attempt is scheduled, so the
        // outcome of the first one is already seen.
        connect(client.data(), &FileSystemClient::connectionFailed, this,
                [fileSystem](bool loginRefused) { tellStorageFailed(fileSystem, loginRefused); });
        connect(client.data(), &FileSystemClient::isServerConnectedChanged, this,
                [url](bool connected) {
                    if (connected)
                        toldUnreachable().remove(url);
                });
    }
    // For any other host the file system stays unconnected for now; handleServerConnect() can pick
    // it up when the session reaches that host.
    if (servesSession(url))
        connectLater(fileSystem, this);
    // Registered before the signal goes out: a listener that asks for the same URL gets this
    // object instead of creating a second one.
    servers.insert(url, fileSystem);
    Q_EMIT serverFileSystemCreated(fileSystem);
    return servers.value(url);
}

ServerFileSystem* DefaultFileSystemProvider::findServerFileSystem(const QString& host) const {
    for (ServerFileSystem* fileSystem : std::as_const(registry()))
        if (fileSystem->server().host() == host)
            return fileSystem;
    return nullptr;
}

FileSystem* DefaultFileSystemProvider::getConnectedServerFileSystem(QString host) {
    ServerFileSystem* fileSystem = findServerFileSystem(host);
    return fileSystem && fileSystem->isConnectedToServer() ? fileSystem : nullptr;
}

FileSystem* DefaultFileSystemProvider::getLocalFileSystem() { return g_localFileSystem(); }

FileSystem* DefaultFileSystemProvider::getFileSystem(QString name) {
    if (name.compare(QLatin1String("local"), Qt::CaseInsensitive) == 0)
        return getLocalFileSystem();
    if (name.compare(QLatin1String("server"), Qt::CaseInsensitive) == 0) {
        // The name "server" means the file system the session itself holds, not a lookup in the
        // registry, and is null without a session.
        Session* session = Session::instance();
        return session ? session->serverFileSystem() : nullptr;
    }
    return nullptr;
}

// Sweeps the whole registry. With three entries, one on the session's host, one idle and
// connected, one idle and already disconnected, disconnectServer() is called on the last two and
// the result is 1.
qint64 DefaultFileSystemProvider::disconnectInactiveServerConnections() const {
    const FileSystemOperations* runner = operations();
    qint64 count = 0;
    for (ServerFileSystem* fileSystem : std::as_const(registry())) {
        // Read before disconnectServer() can change it, since the count depends on the earlier
        // state.
        const bool wasConnected = fileSystem->isConnectedToServer();
        if (servesSession(fileSystem->server()))
            continue;
        // Idle until an operation proves otherwise: one that waits without running has not
        // finished either, so it keeps the connection. Without a runner, each server outside the
        // session counts as idle.
        bool idle = true;
        if (runner)
            for (const OperationPtr& operation : runner->findOperations(fileSystem))
                if (operation->isRunning() || !operation->hasFinished())
                    idle = false;
        if (!idle)
            continue;
        qDebug() << "Disconnecting server" << fileSystem->server() << "due inactivity...";
        fileSystem->disconnectServer();
        if (wasConnected)
            ++count;
    }
    return count;
}

void DefaultFileSystemProvider::handleServerConnect(QString host) {
    // The marks of all URLs on this host are cleared before connecting, so that a failure of the
    // new attempt is told again.
    for (ServerFileSystem* fileSystem : std::as_const(registry()))
        if (fileSystem->server().host() == host)
            toldUnreachable().remove(fileSystem->server());
    if (ServerFileSystem* fileSystem = findServerFileSystem(host))
        fileSystem->connectToServer();
}

// The session's own server is spared by the sweep only while servesSession() holds; once the
// connection reports itself as down, that server is disconnected too if idle.
void DefaultFileSystemProvider::handleServerDisconnect(QString host) {
    if (!findServerFileSystem(host))
        return;
    const qint64 count = disconnectInactiveServerConnections();
    qDebug() << "Disconnected" << count << "servers due session disconnect on" << host;
}

// Runs on each allOperationsChanged, whatever the change was; the sweep itself passes over servers
// with unfinished operations.
void DefaultFileSystemProvider::handleOperationFinished() const {
    const qint64 count = disconnectInactiveServerConnections();
    qDebug() << "Disconnected" << count << "servers due finished file transfer operations";
}

} // namespace tessarine

FileSystemProviderWrapper::~FileSystemProviderWrapper() = default;

#include "moc_defaultfilesystemprovider.cpp"
