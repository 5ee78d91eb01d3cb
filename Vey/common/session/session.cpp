#include "common/session/session.h"

#include "common/commands/abstractsessioncommand.h"
#include "common/config/configuration.h"
#include "common/files/directorymodel.h"
#include "common/files/filesmodel.h"
#include "common/files/filesystemoperationsprovider.h"
#include "common/files/pathmodel.h"
#include "common/files/filterstoragemodel.h"
#include "common/files/jobmodel.h"
#include "common/files/storagemodel.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/filesystem.h"
#include "common/hotkeys/hotkeys.h"
#include "common/media/compositeproxy.h"
#include "common/media/guimediaitemfactory.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryproxy.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/media/mediastateprovider.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/objecttreemodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/network/networkaccessmanager.h"
#include "common/session/connectionfactory.h"
#include "common/session/connectionprovider.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/sceneproxy.h"
#include "common/shell/discoveryheartbeatlistener.h"
#include "common/shell/discoveryport.h"
#include "common/shell/discoveryprovider.h"
#include "common/shell/serverlistmodel.h"

#include "glimvane/object/scene.h"
// The SDK's media collection has a member named "slots", which Qt's keyword macro would eat.
#undef slots
#include "glimvane/media/media_library.h"

#include <QtCore/QGlobalStatic>
#include <QtCore/QLoggingCategory>
#include <QtCore/QUrl>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>

namespace tessarine {

namespace {
Session* g_session = nullptr;
Q_GLOBAL_STATIC(FileSystemOperationsProvider, g_operationsProvider)
// The server's storage is reached over FTP on its standard port. The host goes in through
// QUrl, which puts an IPv6 literal in brackets.
QUrl serverFilesUrl(const QString& host) {
    QUrl url;
    url.setScheme(QStringLiteral("ftp"));
    url.setHost(host);
    url.setPort(21);
    return url;
}

// QML may still hold a released model during the current event.
template <typename Model> void releaseLater(Model*& model) {
    if (model)
        model->deleteLater();
    model = nullptr;
}
} // namespace

Session::Session() : m_mediaItemFactory(std::make_unique<GuiMediaItemFactory>()) {}

Session::~Session() {
    if (g_session == this)
        g_session = nullptr;
    // The listener's heartbeats are queued to the server list, which goes with the session.
    m_heartbeatListener.reset();
    // The wrappers follow the rows of the object tree model.
    delete m_discoveryProvider;
    m_discoveryProvider = nullptr;
    // The models read the providers, which go with the proxies below.
    delete m_playlistLibraryModel;
    m_playlistLibraryModel = nullptr;
    delete m_mediaLibraryModel;
    m_mediaLibraryModel = nullptr;
    // The file models follow the process-wide file systems, which outlive the session.
    delete m_serverDirectoryModel;
    delete m_serverFilesModel;
    delete m_serverFilesPathModel;
    delete m_localFilesModel;
    delete m_localFilesPathModel;
    // The models follow the scene object provider's collections.
    m_jobModel.reset();
    m_filterStorageModel.reset();
    m_storageModel.reset();
    // The proxies go in the reverse order of their making, the scene proxy while the model
    // it reads is still there.
    m_compositeProxy.reset();
    m_sceneProxy.reset();
    // The model follows the scene through its change callback, which goes with it.
    delete m_objectTreeModel;
    m_objectTreeModel = nullptr;
    // The scene connection takes its change callback off the scene when it goes, so it goes
    // while the scene is still there.
    delete m_connectionProvider;
    m_connectionProvider = nullptr;
    m_connectionFactory.reset();
    m_scene.reset();
    // The providers follow the client, and the client holds the replica.
    m_mediaLibraryProxy.reset();
    delete m_mediaLibraryApi;
    m_mediaLibraryApi = nullptr;
    m_mediaLibrary.reset();
}

Session* Session::instance() { return g_session; }

void Session::initialize() { initializeWith(new Session()); }

void Session::initializeWith(Session* session) {
    g_session = session;
    session->doInit();
}

void Session::doInit() {
    m_undoStack = new QUndoStack(this);
    m_configuration = new Configuration(this);
    m_qNetworkAccessManager = new QNetworkAccessManager(this);
    m_networkAccessManager = std::make_unique<NetworkAccessManager>(m_qNetworkAccessManager);
    m_connectionFactory = std::make_unique<ConnectionFactory>();
    m_scene = new Scene();
    m_connectionProvider = new ConnectionProvider(m_scene.get(), m_connectionFactory.get(), this);
    m_objectTreeModel = new ObjectTreeModel(this);
    m_objectTreeModel->setScene(m_scene.get());
    m_mediaLibrary = new MediaLibrary();
    m_mediaLibraryApi = new MediaLibraryApi(QString(), nullptr, m_mediaLibrary.get(), this);
    m_mediaLibraryProxy = std::make_unique<MediaLibraryProxy>(m_mediaLibrary, m_mediaLibraryApi);
    m_sceneProxy =
        std::make_unique<SceneProxy>(m_scene.get(), m_mediaLibraryProxy.get(), m_objectTreeModel);
    m_compositeProxy =
        std::make_unique<CompositeProxy>(m_mediaLibraryProxy.get(), m_sceneProxy.get());
    m_storageModel = std::make_unique<StorageModel>();
    m_storageModel->setStorages(sceneObjectProvider()->storages());
    m_filterStorageModel = std::make_unique<FilterStorageModel>();
    m_filterStorageModel->setSourceModel(m_storageModel.get());
    m_jobModel = std::make_unique<JobModel>();
    m_jobModel->setJobs(sceneObjectProvider()->jobs());
    m_mediaLibraryModel = new MediaLibraryModel(this);
    m_mediaLibraryModel->setMediaLibaryProvider(m_mediaLibraryProxy->mediaLibraryProvider());
    m_mediaLibraryModel->setMediaDataAggregator(mediaDataAggregator());
    m_mediaLibraryModel->setMediaStateProvider(m_compositeProxy->mediaStateProvider());
    m_playlistLibraryModel =
        new PlaylistLibraryModel(m_mediaLibraryProxy->playlistProvider(), this);
    connect(m_connectionProvider, &ConnectionProvider::serverConnected, this, &Session::onConnect);
    m_discoveryProvider = new DiscoveryProvider(sceneObjectProvider(), this);
    m_serverListModel = new ServerListModel(this);
    connect(m_connectionProvider, &ConnectionProvider::serverConnected, m_serverListModel,
            &ServerListModel::onServerConnected);
    connect(m_connectionProvider, &ConnectionProvider::serverDisconnected, m_serverListModel,
            &ServerListModel::onServerDisconnected);
    connect(m_connectionProvider, &ConnectionProvider::serverDisconnected, this,
            &Session::onDisconnect);
}

MediaLibraryProxy* Session::mediaLibraryProxy() const { return m_mediaLibraryProxy.get(); }

SceneProxy* Session::sceneProxy() const { return m_sceneProxy.get(); }

CompositeProxy* Session::compositeProxy() const { return m_compositeProxy.get(); }

MediaDataAggregator* Session::mediaDataAggregator() const {
    return m_compositeProxy ? m_compositeProxy->mediaDataAggregator() : nullptr;
}

SceneObjectProvider* Session::sceneObjectProvider() const {
    return m_sceneProxy ? m_sceneProxy->sceneObjectProvider() : nullptr;
}

StorageModel* Session::storageModel() const { return m_storageModel.get(); }

FilterStorageModel* Session::filterStorageModel() const { return m_filterStorageModel.get(); }

JobModel* Session::jobModel() const { return m_jobModel.get(); }

MediaLibraryModel* Session::mediaLibraryModel() const { return m_mediaLibraryModel; }

PlaylistLibraryModel* Session::playlistLibraryModel() const { return m_playlistLibraryModel; }

ObjectTreeModel* Session::objectTreeModel() const { return m_objectTreeModel; }

void Session::onConnect() {
    const QString host = m_connectionProvider->hostAddress();
    qInfo("Session connected to: %s", qUtf8Printable(host));
    // Thumbnails and metadata come from the connected server.
    m_mediaLibraryProxy->setConnection(host, m_networkAccessManager.get());
    m_mediaLibraryModel->setMediaDataAggregator(mediaDataAggregator());
    m_mediaLibraryModel->setMediaLibaryProvider(m_mediaLibraryProxy->mediaLibraryProvider());
    m_mediaLibraryModel->setMediaStateProvider(m_compositeProxy->mediaStateProvider());
    m_mediaLibraryModel->reset();
    m_playlistLibraryModel->setProvider(m_mediaLibraryProxy->playlistProvider());
    // Each connection browses the server with fresh models.
    releaseLater(m_serverFilesModel);
    releaseLater(m_serverDirectoryModel);
    if (!m_serverFileSystem && !host.isEmpty()) {
        const QString username = m_configuration->value(SERVER_CREDENTIALS_USERNAME).toString();
        const QString password = m_configuration->value(SERVER_CREDENTIALS_PASSWORD).toString();
        if (DefaultFileSystemProvider* provider = fileSystemProvider())
            m_serverFileSystem =
                provider->getServerFileSystem(serverFilesUrl(host), username, password);
    }
    if (!m_serverFilesModel && m_serverFileSystem) {
        m_serverFilesModel = new FilesModel(m_serverFileSystem);
        Q_EMIT serverFilesModelChanged();
        releaseLater(m_serverFilesPathModel);
        m_serverFilesPathModel = new PathModel(m_serverFileSystem);
        Q_EMIT serverFilesPathModelChanged();
    }
    if (!m_serverDirectoryModel && m_serverFilesModel) {
        m_serverDirectoryModel = new DirectoryModel();
        m_serverDirectoryModel->setSourceModel(m_serverFilesModel);
        Q_EMIT serverDirectoryModelChanged();
    }
    Q_EMIT connected(host);
}

void Session::onDisconnect(const QString& host, bool manual) {
    Q_UNUSED(manual)
    if (m_serverDirectoryModel) {
        releaseLater(m_serverDirectoryModel);
        Q_EMIT serverDirectoryModelChanged();
    }
    if (m_serverFilesModel) {
        releaseLater(m_serverFilesModel);
        Q_EMIT serverFilesModelChanged();
    }
    if (m_serverFilesPathModel) {
        releaseLater(m_serverFilesPathModel);
        Q_EMIT serverFilesPathModelChanged();
    }
    m_serverFileSystem = nullptr;
    Q_EMIT disconnected(host);
}

DefaultFileSystemProvider* Session::fileSystemProvider() {
    return DefaultFileSystemProvider::instance();
}

FileSystemOperationsProvider* Session::fileSystemOperationsProvider() {
    return g_operationsProvider();
}

FileSystemOperations* Session::fileSystemOperations() {
    FileSystemOperationsProvider* provider = fileSystemOperationsProvider();
    return provider ? provider->getFileSystemOperations() : nullptr;
}

FileSystem* Session::serverFileSystem() const { return m_serverFileSystem; }

PathModel* Session::localFilesPathModel() {
    if (!m_localFilesPathModel)
        if (DefaultFileSystemProvider* provider = fileSystemProvider())
            m_localFilesPathModel = new PathModel(provider->getLocalFileSystem());
    return m_localFilesPathModel;
}

FilesModel* Session::localFilesModel() {
    if (m_localFilesModel)
        return m_localFilesModel;
    DefaultFileSystemProvider* provider = fileSystemProvider();
    if (!provider)
        return nullptr;
    FileSystem* local = provider->getLocalFileSystem();
    QString startPath = local->defaultRootPath();
    if (PathModel* paths = localFilesPathModel(); paths && paths->rowCount() > 0)
        startPath = paths->index(0, 0).data(PathModel::PathRole).toString();
    m_localFilesModel = new FilesModel(local, startPath);
    return m_localFilesModel;
}

FilesModel* Session::serverFilesModel() const { return m_serverFilesModel; }

DirectoryModel* Session::serverDirectoryModel() const { return m_serverDirectoryModel; }

PathModel* Session::serverFilesPathModel() {
    if (!m_serverFilesPathModel)
        m_serverFilesPathModel = new PathModel(nullptr);
    return m_serverFilesPathModel;
}

DiscoveryProvider* Session::discoveryProvider() const { return m_discoveryProvider; }

ServerListModel* Session::serverListModel() const { return m_serverListModel; }

void Session::startHeartbeatListener() {
    if (m_heartbeatListener || !m_serverListModel)
        return;
    const quint16 port = discoveryPortFromSetting(m_configuration->value(NETWORK_DISCOVERY_PORT));
    m_heartbeatListener = std::make_unique<DiscoveryHeartbeatListener>(port);
    connect(m_heartbeatListener.get(), &DiscoveryHeartbeatListener::heartbeatReceived,
            m_serverListModel, &ServerListModel::onHeartbeatReceived);
    m_heartbeatListener->start(QThread::InheritPriority);
}

DiscoveryHeartbeatListener* Session::heartbeatListener() const { return m_heartbeatListener.get(); }

Configuration* Session::configuration() { return m_configuration; }

void Session::executeCommand(AbstractSessionCommand* command) { m_undoStack->push(command); }

QUndoStack* Session::getQUndoStack() { return m_undoStack; }

QNetworkAccessManager* Session::getQNetworkAccessManager() const { return m_qNetworkAccessManager; }

NetworkAccessManager* Session::getNetworkAccessManager() const {
    return m_networkAccessManager.get();
}

Scene* Session::getScene() { return m_scene.get(); }

ConnectionProvider* Session::connectionProvider() const { return m_connectionProvider; }

bool Session::isConnected() const {
    return m_connectionProvider && m_connectionProvider->isServerConnected();
}

MediaLibrary* Session::getMediaLibrary() const { return m_mediaLibrary.get(); }

MediaLibraryApi* Session::getMediaLibraryApi() const { return m_mediaLibraryApi; }

Hotkeys* Session::hotkeys() const { return m_hotkeys; }

void Session::setHotkeys(Hotkeys* hotkeys) { m_hotkeys = hotkeys; }

} // namespace tessarine

#include "moc_session.cpp"
