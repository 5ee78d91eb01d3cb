#pragma once
// The process-wide service locator of the framework: the shared objects of the client are
// reached through Session::instance(). It holds the configuration, the undo stack on which
// commands run, the network access managers, and the server link: the scene replica, kept in
// step with the server by the connection provider.
#include "common/vey_export.h"

#include "glimvane/core/refcounted.h"

#include <QtCore/QObject>

#include <memory>

class QFileSystemModel;
class QNetworkAccessManager;
class QUndoStack;

Q_MOC_INCLUDE("common/config/configuration.h")
Q_MOC_INCLUDE("common/session/connectionprovider.h")
Q_MOC_INCLUDE("common/files/filesystemoperations.h")
Q_MOC_INCLUDE("common/shell/serverlistmodel.h")
Q_MOC_INCLUDE("common/files/filesmodel.h")
Q_MOC_INCLUDE("common/files/pathmodel.h")
Q_MOC_INCLUDE("common/files/directorymodel.h")
Q_MOC_INCLUDE("common/files/storagemodel.h")
Q_MOC_INCLUDE("common/files/filterstoragemodel.h")
Q_MOC_INCLUDE("common/files/jobmodel.h")

namespace tessarine {

class AbstractConnectionFactory;
class CueGroupProvider;
class CueGroupRequester;
class DisconnectHandler;
class EventClient;
class MediaLibraryProvider;
class MediaStateProvider;
class MetadataEventClient;
class PlaylistProvider;
class PreviewThread;
class ServerConfigurationModel;
class SignalRelay;
class SystemProxy;
class TimecodeEventClient;
class DefaultFileSystemProvider;
class DirectoryModel;
class FilesModel;
class PathModel;
class FileSystem;
class FileSystemOperations;
class FileSystemOperationsProvider;
class FilterStorageModel;
class JobModel;
class AbstractSessionCommand;
class CompositeProxy;
class Configuration;
class GuiMediaItemFactory;
class ConnectionProvider;
class DiscoveryHeartbeatListener;
class DiscoveryProvider;
class FeedModel;
class SceneObjectProvider;
class ServerListModel;
class Hotkeys;
class MediaLibrary;
class MediaDataAggregator;
class MediaLibraryApi;
class MediaLibraryModel;
class MediaLibraryProxy;
class NetworkAccessManager;
class ObjectTreeModel;
class PlaylistEditorModel;
class PlaylistLibraryModel;
class PlaylistSelectionModel;
class Scene;
class SceneProxy;
class StorageModel;

class VEY_EXPORT Session : public QObject {
    Q_OBJECT
    Q_PROPERTY(tessarine::Configuration* configuration READ configuration CONSTANT FINAL)
    Q_PROPERTY(
        tessarine::ConnectionProvider* connectionProvider READ connectionProvider CONSTANT FINAL)
    Q_PROPERTY(tessarine::FileSystemOperations* fileSystemOperations READ fileSystemOperations
                   CONSTANT FINAL)
    Q_PROPERTY(tessarine::ServerListModel* serverListModel READ serverListModel CONSTANT FINAL)
    // The models of the FILES tab.
    Q_PROPERTY(tessarine::FilesModel* localFilesModel READ localFilesModel CONSTANT FINAL)
    Q_PROPERTY(tessarine::FilesModel* serverFilesModel READ serverFilesModel NOTIFY
                   serverFilesModelChanged FINAL)
    Q_PROPERTY(tessarine::PathModel* localFilesPathModel READ localFilesPathModel CONSTANT FINAL)
    Q_PROPERTY(tessarine::PathModel* serverFilesPathModel READ serverFilesPathModel NOTIFY
                   serverFilesPathModelChanged FINAL)
    Q_PROPERTY(tessarine::DirectoryModel* serverDirectoryModel READ serverDirectoryModel NOTIFY
                   serverDirectoryModelChanged FINAL)
    Q_PROPERTY(tessarine::StorageModel* storageModel READ storageModel CONSTANT FINAL)
    Q_PROPERTY(tessarine::FilterStorageModel* filterStorageModel READ filterStorageModel CONSTANT
                   FINAL)
    Q_PROPERTY(tessarine::JobModel* jobModel READ jobModel CONSTANT FINAL)
public:
    Session();
    // Ends the server link before the scene it serves.
    ~Session() override;

    // Null before initialize() or initializeWith().
    static Session* instance();
    static void initialize();
    // Installs a session made by the caller (possibly of a derived class) and initialises it.
    static void initializeWith(Session* session);

    // The local disks, rooted at "/".
    virtual QFileSystemModel* localFileSystemModel();
    // Always null: the server's files are reached through the files models.
    virtual QFileSystemModel* remoteFileSystemModel();
    virtual Configuration* configuration();
    // Start and end the preview stream of host; nothing without a preview thread.
    virtual void subscribePreview(const QString& host) const;
    virtual void unsubscribePreview() const;
    // Pushes the command on the undo stack, which runs it at once and owns it from then on.
    // The connection is not tested first.
    virtual void executeCommand(AbstractSessionCommand* command);
    virtual QUndoStack* getQUndoStack();

    QNetworkAccessManager* getQNetworkAccessManager() const;
    NetworkAccessManager* getNetworkAccessManager() const;
    // The replica of the server's scene, kept for the life of the session.
    Scene* getScene();
    ConnectionProvider* connectionProvider() const;
    // The program's one way from a scene path to its object; follows the scene replica.
    ObjectTreeModel* objectTreeModel() const;
    bool isConnected() const;
    // The replica of the server's media library, kept for the life of the session; written by
    // the media library client alone.
    MediaLibrary* getMediaLibrary() const;
    // The media library client over the replica: no host and no network access manager until a
    // connection sets them (MediaLibraryApi::setConnection). Null before initialisation.
    MediaLibraryApi* getMediaLibraryApi() const;
    // The providers of the replica (collections and slots, playlists and entries), made with
    // the client. Null before initialisation.
    MediaLibraryProxy* mediaLibraryProxy() const;
    // The scene object provider's owner, and the owner of the media state provider and the
    // media data aggregator; made after the media library proxy. Null before initialisation.
    SceneProxy* sceneProxy() const;
    CompositeProxy* compositeProxy() const;
    // The one source of per-media data for views and models; null before initialisation.
    MediaDataAggregator* mediaDataAggregator() const;
    MediaLibraryProvider* mediaLibraryProvider() const;
    PlaylistProvider* playlistProvider() const;
    MediaStateProvider* mediaStateProvider() const;
    // Gives the media library model the media data aggregator and the media state provider.
    void initMediaLibraryHelpers();

    PreviewThread* preview() const;
    SignalRelay* signalRelay() const;
    SystemProxy* systemProxy() const;
    CueGroupProvider* timecodeCueGroupProvider() const;
    CueGroupRequester* timecodeCueGroupRequester() const;
    std::shared_ptr<ServerConfigurationModel> serverConfigurationModel() const;

    // The server's well-known scene objects (feeds, storages, jobs, ...) and the models of its
    // storages and jobs over them, kept for the life of the session.
    SceneObjectProvider* sceneObjectProvider() const;
    StorageModel* storageModel() const;
    FilterStorageModel* filterStorageModel() const;
    JobModel* jobModel() const;
    // The item models of the library's collections and slots and of its playlists, following
    // the providers of the current connection.
    MediaLibraryModel* mediaLibraryModel() const;
    PlaylistLibraryModel* playlistLibraryModel() const;
    // The playlist editors' models: the preview one keeps its playlist, the program one follows
    // the playlist on air in program.
    PlaylistEditorModel* previewPlaylistEditorModel() const;
    PlaylistEditorModel* programPlaylistEditorModel() const;
    // The selection of the preview playlist table, kept by the preview editor model: the
    // preview playlist editor registers its own at construction.
    PlaylistSelectionModel* playlistSelection() const;
    void setPlaylistSelection(PlaylistSelectionModel* selection);
    // The state of the player's preview and program feeds, kept for the life of the session.
    FeedModel* previewFeedModel() const;
    FeedModel* programFeedModel() const;

    Hotkeys* hotkeys() const;
    void setHotkeys(Hotkeys* hotkeys);

    // The process-wide file systems and operations queue; null once destroyed at exit.
    static DefaultFileSystemProvider* fileSystemProvider();
    static FileSystemOperationsProvider* fileSystemOperationsProvider();
    static FileSystemOperations* fileSystemOperations();
    // The file system of the connected server, as "ftp://<host>:21" with the configured
    // storage login; null while no server is connected.
    FileSystem* serverFileSystem() const;

    // The local browser's models, made on first use. The local files model opens at the first
    // path of the path model.
    FilesModel* localFilesModel();
    PathModel* localFilesPathModel();
    // The current connection's models; null (the path model: an empty one without file
    // system) while no server is connected.
    FilesModel* serverFilesModel() const;
    DirectoryModel* serverDirectoryModel() const;
    PathModel* serverFilesPathModel();

    // The connected server's discovery settings.
    DiscoveryProvider* discoveryProvider() const;
    // The servers heard on the network; fed by the heartbeat listener once it is started.
    ServerListModel* serverListModel() const;
    // Opens the heartbeat listener on the NETWORK_DISCOVERY_PORT option and starts its thread;
    // the program does so once at start-up. Apart from initialisation, so that programs (tests)
    // that make a session outside a network of their own join no multicast group. A second
    // call does nothing.
    void startHeartbeatListener();
    // Null until startHeartbeatListener().
    DiscoveryHeartbeatListener* heartbeatListener() const;

Q_SIGNALS:
    // After the session's per-connection objects are made, and after they are released.
    void connected(QString host);
    void disconnected(QString host);
    void serverFilesModelChanged();
    void serverDirectoryModelChanged();
    void serverFilesPathModelChanged();

protected:
    // Makes the per-process objects.
    virtual void doInit();

protected Q_SLOTS:
    void onConnect();
    void onDisconnect(const QString& host, bool manual);

private:
    void releaseEventClients();
    // Aborts the HTTP requests still running on the network access manager.
    void endRunningRequests();

    std::unique_ptr<QFileSystemModel> m_localFileSystemModel;
    Configuration* m_configuration = nullptr;
    QUndoStack* m_undoStack = nullptr;
    Hotkeys* m_hotkeys = nullptr;
    QNetworkAccessManager* m_qNetworkAccessManager = nullptr;
    std::unique_ptr<NetworkAccessManager> m_networkAccessManager;
    std::unique_ptr<AbstractConnectionFactory> m_connectionFactory;
    Ref<Scene> m_scene;
    ConnectionProvider* m_connectionProvider = nullptr;
    ObjectTreeModel* m_objectTreeModel = nullptr;
    FeedModel* m_previewFeedModel = nullptr;
    FeedModel* m_programFeedModel = nullptr;
    Ref<MediaLibrary> m_mediaLibrary;
    MediaLibraryApi* m_mediaLibraryApi = nullptr;
    std::unique_ptr<MediaLibraryProxy> m_mediaLibraryProxy;
    std::unique_ptr<SceneProxy> m_sceneProxy;
    std::unique_ptr<CompositeProxy> m_compositeProxy;
    // Fills the creators of dropped media items before any view exists.
    std::unique_ptr<GuiMediaItemFactory> m_mediaItemFactory;
    FileSystem* m_serverFileSystem = nullptr;
    DiscoveryProvider* m_discoveryProvider = nullptr;
    ServerListModel* m_serverListModel = nullptr;
    std::unique_ptr<DiscoveryHeartbeatListener> m_heartbeatListener;
    std::unique_ptr<StorageModel> m_storageModel;
    std::unique_ptr<FilterStorageModel> m_filterStorageModel;
    std::unique_ptr<JobModel> m_jobModel;
    MediaLibraryModel* m_mediaLibraryModel = nullptr;
    PlaylistLibraryModel* m_playlistLibraryModel = nullptr;
    CueGroupProvider* m_cueGroupProvider = nullptr;
    CueGroupRequester* m_cueGroupRequester = nullptr;
    std::unique_ptr<SystemProxy> m_systemProxy;
    std::unique_ptr<PreviewThread> m_previewThread;
    std::unique_ptr<SignalRelay> m_signalRelay;
    // Owned while it has no parent; a main window may adopt it.
    DisconnectHandler* m_disconnectHandler = nullptr;
    std::shared_ptr<ServerConfigurationModel> m_serverConfigurationModel;
    // Made per connection, released on disconnection.
    EventClient* m_eventClient = nullptr;
    MetadataEventClient* m_metadataEventClient = nullptr;
    TimecodeEventClient* m_timecodeEventClient = nullptr;
    PlaylistEditorModel* m_previewPlaylistEditorModel = nullptr;
    PlaylistEditorModel* m_programPlaylistEditorModel = nullptr;
    // Released with deleteLater(): QML may still hold them during the current event.
    FilesModel* m_localFilesModel = nullptr;
    PathModel* m_localFilesPathModel = nullptr;
    FilesModel* m_serverFilesModel = nullptr;
    DirectoryModel* m_serverDirectoryModel = nullptr;
    PathModel* m_serverFilesPathModel = nullptr;
};

} // namespace tessarine
