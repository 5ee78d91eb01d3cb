#include "common/session/session.h"

#include "common/commands/abstractsessioncommand.h"
#include "common/config/configuration.h"
#include "common/config/serverconfigurationmodel.h"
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
#include "common/media/cuegroupprovider.h"
#include "common/media/cuegrouprequester.h"
#include "common/media/guimediaitemfactory.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataeventclient.h"
#include "common/media/playlistprovider.h"
#include "common/media/timecodeeventclient.h"
#include "common/models/feedmodel.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/objecttreemodel.h"
#include "common/models/playlisteditormodel.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/network/networkaccessmanager.h"
#include "common/player/playbackcontrolsprovider.h"
#include "common/session/connectionfactory.h"
#include "common/session/connectionprovider.h"
#include "common/session/disconnecthandler.h"
#include "common/session/eventclient.h"
#include "common/session/previewthread.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/sceneproxy.h"
#include "common/session/signalrelay.h"
#include "common/session/systemproxy.h"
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
#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtGui/QFileSystemModel>

// The timecode panel's QML and icons are resources of this library (Q_INIT_RESOURCE names a
// function outside any namespace).
static void initTimecodeViewResources() { Q_INIT_RESOURCE(timecodeview); }

namespace tessarine {

namespace {
Session* g_session = nullptr;

// A channel to the server ended or was given up: the operator hears of it once. The details are
// rich text; the host, which the network gave, is escaped.
void tellChannelTrouble(Notification::MessageType type, const QString& title,
                        const QString& details) {
    if (NotificationManagerImpl* notifications = NotificationManagerImpl::instance())
        notifications->createNotification(type, title, details);
}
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

Session::Session() : m_mediaItemFactory(std::make_unique<GuiMediaItemFactory>()) {
    initTimecodeViewResources();
}

Session::~Session() {
    if (g_session == this)
        g_session = nullptr;
    // The listener's heartbeats are queued to the server list, which goes with the session.
    m_heartbeatListener.reset();
    m_previewThread.reset();
    // The per-connection clients and the cue objects read the proxies and the replica.
    releaseEventClients();
    delete m_cueGroupRequester;
    m_cueGroupRequester = nullptr;
    delete m_cueGroupProvider;
    m_cueGroupProvider = nullptr;
    // The handler and the system proxy follow the connection provider.
    if (m_disconnectHandler && !m_disconnectHandler->parent())
        delete m_disconnectHandler;
    m_disconnectHandler = nullptr;
    m_systemProxy.reset();
    m_signalRelay.reset();
    m_serverConfigurationModel.reset();
    // The wrappers follow the rows of the object tree model.
    delete m_discoveryProvider;
    m_discoveryProvider = nullptr;
    // The models read the providers, which go with the proxies below.
    delete m_programPlaylistEditorModel;
    m_programPlaylistEditorModel = nullptr;
    delete m_previewPlaylistEditorModel;
    m_previewPlaylistEditorModel = nullptr;
    delete m_programFeedModel;
    m_programFeedModel = nullptr;
    delete m_previewFeedModel;
    m_previewFeedModel = nullptr;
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
    // The session hears of a connection, and of its end, before anyone connected later.
    connect(m_connectionProvider, &ConnectionProvider::serverConnected, this, &Session::onConnect);
    connect(m_connectionProvider, &ConnectionProvider::serverDisconnected, this,
            &Session::onDisconnect);
    m_mediaLibrary = new MediaLibrary();
    m_objectTreeModel = new ObjectTreeModel(this);
    m_objectTreeModel->setScene(m_scene.get());
    m_mediaLibraryApi = new MediaLibraryApi(QString(), nullptr, m_mediaLibrary.get(), this);
    m_mediaLibraryProxy = std::make_unique<MediaLibraryProxy>(m_mediaLibrary, m_mediaLibraryApi);
    connect(m_mediaLibraryApi, &MediaLibraryApi::changeStreamGivenUp, this, [this] {
        tellChannelTrouble(
            Notification::MessageType::ErrorMessage, tr("Media library changes not followed"),
            tr("The server %1 sent a media library change stream over its size limit again; "
               "the library shown is not kept up to date until the next connection.")
                .arg(Notification::plainText(m_connectionProvider->hostAddress())));
    });
    connect(m_mediaLibraryApi, &MediaLibraryApi::mediaLibraryRequestFailed, this, [this] {
        // Without a link nothing was asked of a server.
        if (m_connectionProvider->connectionStatus() !=
            ConnectionProvider::ConnectionStatus::Connected)
            return;
        tellChannelTrouble(Notification::MessageType::ErrorMessage, tr("Media library not loaded"),
                           tr("The media library of the server %1 could not be read.")
                               .arg(Notification::plainText(m_connectionProvider->hostAddress())));
    });
    m_sceneProxy =
        std::make_unique<SceneProxy>(m_scene.get(), m_mediaLibraryProxy.get(), m_objectTreeModel);
    m_compositeProxy =
        std::make_unique<CompositeProxy>(m_mediaLibraryProxy.get(), m_sceneProxy.get());

    m_mediaLibraryModel = new MediaLibraryModel(this);
    m_mediaLibraryModel->setMediaLibaryProvider(mediaLibraryProvider());
    initMediaLibraryHelpers();
    m_playlistLibraryModel = new PlaylistLibraryModel(playlistProvider(), this);
    m_previewPlaylistEditorModel = new PlaylistEditorModel(
        playlistProvider(), mediaDataAggregator(), sceneObjectProvider()->previewFeed(),
        sceneObjectProvider()->programFeed(), {PlaybackViewMode::Preview}, mediaStateProvider(),
        this);
    m_programPlaylistEditorModel = new PlaylistEditorModel(
        playlistProvider(), mediaDataAggregator(), sceneObjectProvider()->previewFeed(),
        sceneObjectProvider()->programFeed(), {PlaybackViewMode::Program}, mediaStateProvider(),
        this);

    m_localFileSystemModel = std::make_unique<QFileSystemModel>();
    m_localFileSystemModel->setRootPath(QStringLiteral("/"));
    m_storageModel = std::make_unique<StorageModel>();
    m_storageModel->setStorages(sceneObjectProvider()->storages());
    m_filterStorageModel = std::make_unique<FilterStorageModel>();
    m_filterStorageModel->setSourceModel(m_storageModel.get());
    m_previewFeedModel = new FeedModel(sceneObjectProvider()->previewFeed(),
                                       m_mediaLibraryProxy->playlistProvider(), this);
    m_programFeedModel = new FeedModel(sceneObjectProvider()->programFeed(),
                                       m_mediaLibraryProxy->playlistProvider(), this);
    // A slot that a feed plays may change without a playlist entry changing.
    for (FeedModel* feedModel : {m_previewFeedModel, m_programFeedModel})
        feedModel->followMediaLibrary(m_mediaLibraryProxy->mediaLibraryProvider());
    m_jobModel = std::make_unique<JobModel>();
    m_jobModel->setJobs(sceneObjectProvider()->jobs());
    m_previewThread = std::make_unique<PreviewThread>();
    connect(m_previewThread.get(), &PreviewThread::streamDropped, this, [](const QString& host) {
        tellChannelTrouble(Notification::MessageType::WarningMessage, tr("Preview stream lost"),
                           tr("The preview stream of the server %1 ended; it is being opened "
                              "again.")
                               .arg(Notification::plainText(host)));
    });
    m_signalRelay = std::make_unique<SignalRelay>();
    m_systemProxy = std::make_unique<SystemProxy>();
    m_systemProxy->setSession(this);
    // No main window exists yet at start-up; one may adopt the handler later.
    m_disconnectHandler = new DisconnectHandler(m_connectionProvider, nullptr);
    m_cueGroupProvider = new CueGroupProvider(
        m_mediaLibraryApi, m_mediaLibrary, m_mediaLibraryProxy.get(), sceneObjectProvider(), this);
    m_cueGroupRequester = new CueGroupRequester(m_mediaLibrary.get(), this);
    m_serverConfigurationModel = std::make_shared<ServerConfigurationModel>();
    m_serverConfigurationModel->setShowConfiguration(sceneObjectProvider()->showConfiguration());

    m_discoveryProvider = new DiscoveryProvider(sceneObjectProvider(), this);
    m_serverListModel = new ServerListModel(this);
    connect(m_connectionProvider, &ConnectionProvider::serverConnected, m_serverListModel,
            &ServerListModel::onServerConnected);
    connect(m_connectionProvider, &ConnectionProvider::serverDisconnected, m_serverListModel,
            &ServerListModel::onServerDisconnected);

    // Library edits made by the provider are undoable like any other command.
    connect(mediaLibraryProvider(), &AbstractMediaLibraryProvider::libraryCommandExec, this,
            &Session::executeCommand);
    // Direct plays go out through the undo stack like every other command; unheard, the
    // provider would drop them.
    m_compositeProxy->playbackControls()->handCommandsTo(this);
}

MediaLibraryProxy* Session::mediaLibraryProxy() const { return m_mediaLibraryProxy.get(); }

SceneProxy* Session::sceneProxy() const { return m_sceneProxy.get(); }

CompositeProxy* Session::compositeProxy() const { return m_compositeProxy.get(); }

MediaDataAggregator* Session::mediaDataAggregator() const {
    return m_compositeProxy ? m_compositeProxy->mediaDataAggregator() : nullptr;
}

MediaLibraryProvider* Session::mediaLibraryProvider() const {
    return m_mediaLibraryProxy ? m_mediaLibraryProxy->mediaLibraryProvider() : nullptr;
}

PlaylistProvider* Session::playlistProvider() const {
    return m_mediaLibraryProxy ? m_mediaLibraryProxy->playlistProvider() : nullptr;
}

MediaStateProvider* Session::mediaStateProvider() const {
    return m_compositeProxy ? m_compositeProxy->mediaStateProvider() : nullptr;
}

void Session::initMediaLibraryHelpers() {
    m_mediaLibraryModel->setMediaDataAggregator(mediaDataAggregator());
    m_mediaLibraryModel->setMediaStateProvider(mediaStateProvider());
}

PreviewThread* Session::preview() const { return m_previewThread.get(); }

SignalRelay* Session::signalRelay() const { return m_signalRelay.get(); }

SystemProxy* Session::systemProxy() const { return m_systemProxy.get(); }

CueGroupProvider* Session::timecodeCueGroupProvider() const { return m_cueGroupProvider; }

CueGroupRequester* Session::timecodeCueGroupRequester() const { return m_cueGroupRequester; }

std::shared_ptr<ServerConfigurationModel> Session::serverConfigurationModel() const {
    return m_serverConfigurationModel;
}

QFileSystemModel* Session::localFileSystemModel() { return m_localFileSystemModel.get(); }

QFileSystemModel* Session::remoteFileSystemModel() { return nullptr; }

void Session::subscribePreview(const QString& host) const {
    if (m_previewThread)
        m_previewThread->subscribe(host);
}

void Session::unsubscribePreview() const {
    if (m_previewThread)
        m_previewThread->unsubscribe();
}

SceneObjectProvider* Session::sceneObjectProvider() const {
    return m_sceneProxy ? m_sceneProxy->sceneObjectProvider() : nullptr;
}

StorageModel* Session::storageModel() const { return m_storageModel.get(); }

FilterStorageModel* Session::filterStorageModel() const { return m_filterStorageModel.get(); }

JobModel* Session::jobModel() const { return m_jobModel.get(); }

MediaLibraryModel* Session::mediaLibraryModel() const { return m_mediaLibraryModel; }

PlaylistLibraryModel* Session::playlistLibraryModel() const { return m_playlistLibraryModel; }

PlaylistSelectionModel* Session::playlistSelection() const {
    return m_previewPlaylistEditorModel ? m_previewPlaylistEditorModel->selectionModel() : nullptr;
}

void Session::setPlaylistSelection(PlaylistSelectionModel* selection) {
    if (m_previewPlaylistEditorModel)
        m_previewPlaylistEditorModel->setSelectionModel(selection);
}

PlaylistEditorModel* Session::previewPlaylistEditorModel() const {
    return m_previewPlaylistEditorModel;
}

PlaylistEditorModel* Session::programPlaylistEditorModel() const {
    return m_programPlaylistEditorModel;
}

FeedModel* Session::previewFeedModel() const { return m_previewFeedModel; }

FeedModel* Session::programFeedModel() const { return m_programFeedModel; }

ObjectTreeModel* Session::objectTreeModel() const { return m_objectTreeModel; }

void Session::onConnect() {
    const QString host = m_connectionProvider->hostAddress();
    qInfo("Session connected to: %s", qUtf8Printable(host));
    m_mediaLibraryApi->setConnection(host, m_qNetworkAccessManager);
    // Thumbnails and metadata come from the connected server.
    m_mediaLibraryProxy->setConnection(host, m_networkAccessManager.get());
    // The models keep their providers, which live as long as the session: only what they show
    // starts again.
    m_mediaLibraryModel->reset();
    m_playlistLibraryModel->reset();
    // Each connection browses the server with fresh models.
    releaseLater(m_serverFilesModel);
    releaseLater(m_serverDirectoryModel);
    m_mediaLibraryApi->listenChanges();
    m_mediaLibraryApi->requestMediaLibrary();
    initMediaLibraryHelpers();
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
    // A connection that was never reported ended leaves no second set of listeners behind.
    releaseEventClients();
    m_eventClient = new EventClient(host, m_qNetworkAccessManager, this);
    m_metadataEventClient = new MetadataEventClient(m_eventClient, mediaDataAggregator(), this);
    m_timecodeEventClient = new TimecodeEventClient(m_eventClient, this);
    m_cueGroupProvider->setEventClient(m_timecodeEventClient);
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
    m_mediaLibrary->clear();
    m_mediaLibraryApi->reset();
    releaseEventClients();
    endRunningRequests();
    m_qNetworkAccessManager->clearAccessCache();
    Q_EMIT disconnected(host);
}

void Session::endRunningRequests() {
    // Clearing the access cache ends the manager's HTTP thread, and a request still running
    // there would never finish: whoever waits for its answer (the line of library edits) would
    // wait for good. Each belongs to the connection that ended and ends now, as aborted.
    QList<QPointer<QNetworkReply>> running;
    for (QNetworkReply* reply : m_qNetworkAccessManager->findChildren<QNetworkReply*>())
        if (reply->isRunning())
            running.append(reply);
    // A handler of one reply's end may delete another.
    for (const QPointer<QNetworkReply>& reply : running)
        if (reply && reply->isRunning())
            reply->abort();
}

void Session::releaseEventClients() {
    delete m_metadataEventClient;
    m_metadataEventClient = nullptr;
    // The provider lets go of the client before it goes.
    if (m_timecodeEventClient) {
        if (m_cueGroupProvider)
            m_cueGroupProvider->setEventClient(nullptr);
        delete m_timecodeEventClient;
        m_timecodeEventClient = nullptr;
    }
    delete m_eventClient;
    m_eventClient = nullptr;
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
