/*
 * Builds a QML engine and everything QML finds in it. The process-wide steps, the style and the
 * type registration, run once behind two flags; the steps for an engine run whenever initialize is
 * called while there is none. The root context holds plain pointers to objects kept by
 * QMLManagerPrivate or by singletons, so the engine has to go before the objects kept here. The
 * overlay state has no field of its own: it is stored as a root context property, which C++ and
 * QML both read.
 */
#include "common/shell/qmlmanager.h"

#include "common/files/filesmodel.h"
#include "common/files/filesystemoperations.h"
#include "common/files/jobmodel.h"
#include "common/files/operationsmodel.h"
#include "common/files/pathmodel.h"
#include "common/files/progressionobserver.h"
#include "common/files/qmlfilesystemoperations.h"
#include "common/files/storagemodel.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/homelocations.h"
#include "common/media/fontproperty.h"
#include "common/media/geometryadjustment.h"
#include "common/media/guimediainformation.h"
#include "common/media/guimediaslot.h"
#include "common/media/guitimecodecue.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/models/implstoragecommander.h"
#include "common/models/mediapropertiesmodel.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/selectionmodel.h"
#include "common/models/singlemediamodel.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/notifications/notificationmodel.h"
#include "common/notifications/notificationstatusmodel.h"
#include "common/notifications/pendingnotificationmodel.h"
#include "common/notifications/sortednotificationmodel.h"
#include "common/session/connectionstatus.h"
#include "common/media/medialibraryprovider.h"
#include "common/mediaimport/imageresults.h"
#include "common/mediaimport/imagesequencecandidatemodel.h"
#include "common/mediaimport/stillimagecandidatemodel.h"
#include "common/mediaimport/mediadrop.h"
#include "common/media/playlistprovider.h"
#include "common/session/guifeed.h"
#include "common/session/guitimecodesource.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/shell/discoverystatus.h"
#include "common/shell/playerlistmodel.h"
#include "common/shell/boundedpicturenetwork.h"
#include "common/shell/qmlthumbnailprovider.h"
#include "common/shell/serverlistmodel.h"
#include "common/shell/slicedincubationcontroller.h"
#include "common/shell/storagedevicetypeqml.h"
#include "common/shell/tintediconprovider.h"
#include "common/shell/uimessagefactory.h"
#include "common/timecode/cueactionediting.h"
#include "common/timecode/internalsourcemodel.h"
#include "common/timecode/sortabletimecodecuemodel.h"
#include "common/timecode/timecodecuegroupmanager.h"
#include "common/timecode/timecodecuegroupmodel.h"
#include "common/timecode/timecodecuemodel.h"
#include "common/timecode/timecodemodel.h"
#include "common/widgets/windowtranslucency.h"
#include "common/widgets/colors.h"
#include "common/widgets/zvdialog.h"
#include "util/mediautils.h"

#include "glimvane/storage/storage_enums.h"

#include <QtCore/QGlobalStatic>
#include <QtCore/QSharedPointer>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>

#include <memory>

namespace tessarine {

// QML compares against the values of storageDeviceTypes while the C++ code uses StorageDeviceType.
// Should the two drift apart, QML would take one kind of device for another, so the build stops
// instead.
static_assert(storageDeviceTypes::Internal == static_cast<int>(StorageDeviceType::internal));
static_assert(storageDeviceTypes::Usb == static_cast<int>(StorageDeviceType::usb));

namespace {

// A path into the program's own resources, so these modules are found without files on disk.
const char* const kQmlImportPath = "qrc:/QmlModules";
// initialize, isOverlayVisible and setIsOverlayVisible all use this name, and QML has to spell it
// the same way.
const char* const kOverlayProperty = "isOverlayVisible";
const QString kOnlyEnums = QStringLiteral("Error: only enums");
const QString kUncreatableType = QStringLiteral("Uncreatable type");

// The Qt Quick Controls style is read when the first control is made.
bool g_qmlStyleSet = false;
// Type registration holds for the whole process and not for one engine, so it is not repeated when
// deinitialize is followed by another initialize.
bool g_qmlTypesRegistered = false;

// The QML types, in the order of the application's table; a new type joins at its row.
void registerQmlTypes() {
    // Module, version and name form the contract with the import lines and type names in QML;
    // changing one here breaks the documents that use it. Types registered as uncreatable can
    // still be named, for their enumerations and for objects made in C++, but an attempt to create
    // one fails with the given text.
    qmlRegisterType<colors::ColorHelper>("Vey.Utils", 1, 0, "ColorHelper");
    // A namespace has no class to register, so its meta-object is registered, which gives QML the
    // enumerations declared in it.
    qmlRegisterUncreatableMetaObject(media::staticMetaObject, "Vey.Utils", 1, 0, "Media",
                                     kOnlyEnums);
    qmlRegisterUncreatableMetaObject(colors::staticMetaObject, "Vey.Utils", 1, 0, "Tessarine",
                                     kOnlyEnums);
    qmlRegisterUncreatableMetaObject(images::staticMetaObject, "Vey.Utils", 1, 0, "Images",
                                     kOnlyEnums);
    qmlRegisterUncreatableType<ZvDialog>("Vey.Utils", 1, 0, "ZvWidgetDialog", kUncreatableType);
    qmlRegisterType<SelectionModel>("Vey.Models", 1, 0, "ZvSelectionModel");
    qmlRegisterUncreatableType<NotificationManager>("Vey", 1, 0, "NotificationManager",
                                                    kUncreatableType);
    qmlRegisterType<Notification>("Vey", 1, 0, "Notification");
    qmlRegisterType<NotificationModel>("Vey.Models", 1, 0, "NotificationModel");
    // The QML name can differ from the class name: QML knows this class as AllNotificationModel,
    // so a search for the C++ name in QML files finds nothing.
    qmlRegisterType<SortedNotificationModel>("Vey.Models", 1, 0, "AllNotificationModel");
    qmlRegisterType<PendingNotificationModel>("Vey.Models", 1, 0, "PendingNotificationModel");
    qmlRegisterType<NotificationStatusModel>("Vey.Models", 1, 0, "NotificationStatusModel");
    qmlRegisterType<GUIMediaInformation>("Vey.Models", 1, 0, "MediaInformation");
    qmlRegisterUncreatableType<GeometryAdjustment>("Vey.Models", 1, 0, "GeometryAdjustment",
                                                   kOnlyEnums);
    qmlRegisterType<ImageSequenceCandidateModel>("Vey.Models", 1, 0, "ImageSequenceModel");
    qmlRegisterType<StillImageCandidateModel>("Vey.Models", 1, 0, "StillImageModel");
    qmlRegisterUncreatableType<MediaDrop>("Vey.Models", 1, 0, "MediaDrop", kUncreatableType);
    qmlRegisterUncreatableType<MediaLibraryModel>("Vey.Models", 1, 0, "MediaLibraryModel",
                                                  QStringLiteral("Uncreatable"));
    qmlRegisterType<CollectionSelectorModel>("Vey.Models", 1, 0, "CollectionModel");
    qmlRegisterType<GuiMediaSlot>("Vey", 1, 0, "GuiMediaSlot");
    qmlRegisterUncreatableType<FilesModel>("Vey.Models", 1, 0, "FilesModel", kUncreatableType);
    qmlRegisterUncreatableType<PathModel>("Vey.Models", 1, 0, "PathModel", kUncreatableType);
    qmlRegisterUncreatableType<FileSystem>("Vey.Models", 1, 0, "FileSystem", kUncreatableType);
    qmlRegisterUncreatableType<JobModel>("Vey.Models", 1, 0, "JobModel", kUncreatableType);
    qmlRegisterUncreatableType<StorageModel>("Vey.Models", 1, 0, "StorageModel", kUncreatableType);
    // The library's enumeration is plain; QML reads the values through this meta-object.
    qmlRegisterUncreatableMetaObject(storageDeviceTypes::staticMetaObject, "Vey.Models", 1, 0,
                                     "StorageDeviceType", kUncreatableType);
    qmlRegisterType<ProgressionObserver>("Vey.Utils", 1, 0, "FileSystemProgression");
    qmlRegisterUncreatableType<FileSystemOperations>("Vey.Models", 1, 0, "FileSystemOperations",
                                                     kUncreatableType);
    qmlRegisterType<OperationsModel>("Vey.Models", 1, 0, "FileSystemOperationsModel");
    qmlRegisterType<QmlFileSystemOperations>("Vey.Models", 1, 0, "FileSystemOperationsWrapper");
    // Player lists are made by the server list, never by QML.
    qmlRegisterType<PlayerListModel>("Vey.Models", 1, 0, "PlayerListModel");
    qmlRegisterType<ServerListModel>("Vey.Models", 1, 0, "ServerListModel");
    // Here too the names differ: the namespaces sessionConnection, sessionDisconnecting and
    // sessionDiscovery appear in QML as ConnectionStatus, DisconnectReason and DiscoveryStatus.
    qmlRegisterUncreatableMetaObject(sessionConnection::staticMetaObject, "Vey.Utils", 1, 0,
                                     "ConnectionStatus", kOnlyEnums);
    qmlRegisterUncreatableMetaObject(sessionDisconnecting::staticMetaObject, "Vey.Utils", 1, 0,
                                     "DisconnectReason", kOnlyEnums);
    qmlRegisterUncreatableMetaObject(sessionDiscovery::staticMetaObject, "Vey.Utils", 1, 0,
                                     "DiscoveryStatus", kOnlyEnums);
    qmlRegisterType<InternalSourceModel>("Vey.Models", 1, 0, "InternalSourceModel");
    qmlRegisterType<TimecodeModel>("Vey.Models", 1, 0, "TimecodeModel");
    qmlRegisterType<TimecodeCueGroupManager>("Vey.Models", 1, 0, "TimecodeCueGroupManager");
    qmlRegisterType<TimecodeCueGroupModel>("Vey.Models", 1, 0, "TimecodeCueGroupModel");
    qmlRegisterType<TimecodeCueModel>("Vey.Models", 1, 0, "TimecodeCueModel");
    qmlRegisterType<SortableTimecodeCueModel>("Vey.Models", 1, 0, "SortableTimecodeCueModel");
    qmlRegisterUncreatableType<GuiTimecodeCue>(
        "Vey.Models", 1, 0, "TimecodeCue", QStringLiteral("Not creatable as it is an enum type"));
    qmlRegisterUncreatableType<GUITimecodeSource>(
        "Vey.Models", 1, 0, "TimecodeSource",
        QStringLiteral("Not creatable as it is an enum type"));
}

} // namespace

class QMLManagerPrivate {
public:
    explicit QMLManagerPrivate(QMLManager* owner) : owner_(owner) {}
    // The objects with the manager as Qt parent go first, before QObject would delete them.
    virtual ~QMLManagerPrivate() {
        // The engine goes first, because its root context and the bindings in it point at the
        // objects released after it, and the incubation controller is still set on it.
        engine_.reset();
        incubation_.reset();
        // Goes before singleMedia_, since it was built on a plain pointer to that model.
        mediaProperties_.reset();
        singleMedia_.reset();
        uiMessages_.reset();
        storageCommander_.reset();
        commandCenter_.reset();
        fontSizes_.reset();
        colorHelper_.reset();
    }

    // Serves as Qt parent for the models that initMediaProperties makes outside the class.
    QMLManager* const owner_;
    std::unique_ptr<colors::ColorHelper> colorHelper_;
    std::unique_ptr<FontProperty> fontSizes_;
    std::unique_ptr<ImplMediaCollectionManager> commandCenter_;
    std::unique_ptr<ImplStorageCommander> storageCommander_;
    QSharedPointer<UIMessageFactory> uiMessages_;
    // The media loaded in the preview feed, described for the single-media side panel.
    std::unique_ptr<SingleMediaModel> singleMedia_;
    std::unique_ptr<MediaPropertiesModel> mediaProperties_;
    // Outlives the engine that uses it.
    std::unique_ptr<BoundedPictureNetworkFactory> pictureNetwork_ =
        std::make_unique<BoundedPictureNetworkFactory>();
    // Null before initialize and after deinitialize; the manager's methods test this field to
    // learn whether there is an engine.
    std::unique_ptr<QQmlEngine> engine_;
    // Set on the engine, which does not own it; goes after it.
    std::unique_ptr<SlicedIncubationController> incubation_;
};

namespace {

class QMLManagerWrapper : public QMLManager {};
Q_GLOBAL_STATIC(QMLManagerWrapper, g_qmlManager)

} // namespace

// The manager is made on the first call and destroyed with the program's statics; a call after
// that gives null.
QMLManager* QMLManager::instance() { return g_qmlManager(); }

namespace {

// "mediaPropertiesModel" describes the media loaded in the preview feed, and follows it.
void initMediaProperties(QMLManagerPrivate* d, QQmlContext* root) {
    Session* session = Session::instance();
    // Without a session the model is still made, with null sources, so that the properties model
    // below has something to stand on.
    d->singleMedia_ = std::make_unique<SingleMediaModel>(
        session ? session->mediaDataAggregator() : nullptr,
        session ? session->playlistProvider() : nullptr,
        session ? session->mediaLibraryProvider() : nullptr, d->owner_);
    d->mediaProperties_ = std::make_unique<MediaPropertiesModel>(d->singleMedia_.get(), d->owner_);
    // Set ahead of the test for a feed, so QML finds the name even when there is no preview feed
    // to follow.
    root->setContextProperty(QStringLiteral("mediaPropertiesModel"), d->mediaProperties_.get());
    SceneObjectProvider* scene = session ? session->sceneObjectProvider() : nullptr;
    const QPointer<GUIFeed> feed = scene ? scene->previewFeed() : QPointer<GUIFeed>();
    if (!feed)
        return;
    MediaPropertiesModel* properties = d->mediaProperties_.get();
    // Both pointers are captured by value. The QPointer turns null when the feed is destroyed, and
    // properties is also the context object of the connection, which therefore ends with it.
    auto follow = [properties, feed] {
        if (feed)
            properties->setMediaId(feed->mediaId());
    };
    QObject::connect(feed, &GUIFeed::mediaChanged, properties, follow);
    // The signal tells only of later changes; this call picks up the media that is loaded already.
    follow();
}

} // namespace

QMLManager::QMLManager(QObject* parent) : QObject(parent), d(new QMLManagerPrivate(this)) {}

// Runs before the QObject base deletes its children. Each object released by the private part
// takes itself off the list of children, so none is deleted a second time.
QMLManager::~QMLManager() { delete d; }

void QMLManager::initialize() {
    qDebug() << "Initializing QML manager...";
    if (!g_qmlStyleSet) {
        g_qmlStyleSet = true;
        // qputenv replaces a value already in the environment, so a style chosen outside the
        // program has no effect.
        qputenv("QT_QUICK_CONTROLS_STYLE", "Material");
        qputenv("QT_QUICK_CONTROLS_MATERIAL_THEME", "Dark");
    }
    if (!g_qmlTypesRegistered) {
        g_qmlTypesRegistered = true;
        registerQmlTypes();
    }
    // What follows belongs to a single engine. A repeated call while the engine lives ends here,
    // so the objects QML is already using are not replaced under it.
    if (d->engine_)
        return;

    // The engine has both a Qt parent and a unique_ptr. The unique_ptr releases it in either case,
    // in deinitialize or in the private part's destructor, before the parent would.
    d->engine_ = std::make_unique<QQmlEngine>(this);
    QQmlEngine* engine = d->engine_.get();
    engine->addImportPath(QLatin1String(kQmlImportPath));
    // Set before any QML asks for a picture over the network.
    engine->setNetworkAccessManagerFactory(d->pictureNetwork_.get());
    // Set before the first QQuickWidget: a widget's window, drawn through a render control,
    // gives the engine no controller, and without one every delegate a list makes ahead of
    // need is made at once.
    if (!d->incubation_)
        d->incubation_ = std::make_unique<SlicedIncubationController>();
    // A controller left from an earlier initialize is used again for the new engine.
    engine->setIncubationController(d->incubation_.get());

    // Names set on the root context are visible to each document loaded in this engine, without an
    // import. The context does not take ownership of the objects.
    QQmlContext* root = engine->rootContext();
    root->setContextProperty(QStringLiteral("notificationManager"),
                             NotificationManagerImpl::instance());
    // Looked up once: a session that comes into being later would not appear under this name.
    root->setContextProperty(QStringLiteral("session"), Session::instance());
    // When an earlier engine has been dropped, this assignment and those like it below replace the
    // objects made for it; by then that engine no longer points at them.
    d->fontSizes_ = std::make_unique<FontProperty>(this);
    root->setContextProperty(QStringLiteral("fontSizes"), d->fontSizes_.get());
    d->colorHelper_ = std::make_unique<colors::ColorHelper>();
    root->setContextProperty(QStringLiteral("colorHelper"), d->colorHelper_.get());
    d->commandCenter_ = std::make_unique<ImplMediaCollectionManager>(this);
    root->setContextProperty(QStringLiteral("commandCenter"), d->commandCenter_.get());
    d->storageCommander_ = std::make_unique<ImplStorageCommander>(this);
    root->setContextProperty(QStringLiteral("storageCommander"), d->storageCommander_.get());
    d->uiMessages_.reset(new UIMessageFactory(this));
    installCueActionEditing();
    root->setContextProperty(QStringLiteral("uimessages"), d->uiMessages_.get());
    initMediaProperties(d, root);
    const LocalHomeLocations* home = LocalHomeLocations::instance();
    // Without home locations QML gets an empty string, not an undefined name.
    root->setContextProperty(QStringLiteral("homeLocationsPath"),
                             home ? home->homePath() : QString());

    // The engine owns its providers.
    engine->addImageProvider(QLatin1String(QmlThumbnailProvider::kProviderId),
                             new QmlThumbnailProvider);
    engine->addImageProvider(QLatin1String(TintedIconProvider::kProviderId),
                             new TintedIconProvider);

    // Defined from the start: a QML expression that reads an unknown name fails with a reference
    // error, and isOverlayVisible reads the state back from here.
    root->setContextProperty(QLatin1String(kOverlayProperty), QVariant(false));
    // The dialog windows draw their shadow in a transparent margin only where it shows.
    root->setContextProperty(QStringLiteral("translucentWindows"), translucentWindowsShow());
}

// Only the engine goes. The context objects and the incubation controller stay until the next
// initialize or the destructor, and a call without an engine does nothing.
void QMLManager::deinitialize() {
    if (!d->engine_)
        return;
    // The field is cleared before the engine goes, so nothing reaches a dying engine.
    std::unique_ptr<QQmlEngine> engine = std::move(d->engine_);
    engine.reset();
}

// Null without an engine. The manager keeps ownership, so a pointer obtained here must not be used
// after deinitialize.
QQmlEngine* QMLManager::engine() const { return d->engine_.get(); }

// Null before the first initialize. The object survives deinitialize, but the next initialize
// replaces it, so an older pointer must not be kept across that; the same holds for
// storageCommander.
ImplMediaCollectionManager* QMLManager::commandCenter() const { return d->commandCenter_.get(); }

ImplStorageCommander* QMLManager::storageCommander() const { return d->storageCommander_.get(); }

// Without an engine there is no context to ask, and the overlay counts as hidden.
bool QMLManager::isOverlayVisible() const {
    if (!d->engine_)
        return false;
    return d->engine_->rootContext()->contextProperty(QLatin1String(kOverlayProperty)).toBool();
}

void QMLManager::setIsOverlayVisible(bool visible) {
    // The request is dropped, not remembered: the next initialize starts with the overlay hidden.
    if (!d->engine_) {
        qWarning() << "No QML engine for the overlay";
        return;
    }
    // An unchanged value stops here, so no signal is sent and QML has no reason to evaluate its
    // bindings again.
    if (isOverlayVisible() == visible)
        return;
    d->engine_->rootContext()->setContextProperty(QLatin1String(kOverlayProperty),
                                                  QVariant(visible));
    // Sent once the property holds the new value, so a slot that calls isOverlayVisible reads what
    // was just set.
    Q_EMIT isOverlayVisibleChanged();
}

} // namespace tessarine

#include "moc_qmlmanager.cpp"
