/*
 * Hosts the media page's Qt Quick scene and feeds it through the root context of the application's
 * shared QML engine. The private object makes the quick widget, two sorted models, an image
 * sequence creator and a drop handler, publishes the last four under fixed names and loads the
 * scene last. As other views on that engine see the same root context, teardown has to take those
 * names back. The widget itself owns the private object and passes a collection choice on to the
 * scene's root item.
 */
#include "common/mediaview/mediaview.h"
#include "common/mediaview/mediaview_p.h"

#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/logging/loggui.h"
#include "common/media/medialibraryprovider.h"
#include "common/mediaimport/imagesequencecreator.h"
#include "common/mediaimport/mediaslotdrophandler.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/sortedcollectionselectormodel.h"
#include "common/models/sortedlibrarymodel.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QMetaEnum>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QHBoxLayout>

namespace tessarine {

namespace {
const QUrl kMediaViewSource(QStringLiteral("qrc:/MediaView/qml/MediaView.qml"));
// The scene's own context objects, in the order they are made.
const char* const kContextNames[] = {"collectionModel", "sortedMediaLibraryModel", "imageSequences",
                                     "mediaSlotDropHandler"};

QObject* makeDropHandler(ImageSequenceCreator* creator, FileSystemProvider* provider,
                         QObject* parent) {
    return new MediaSlotDropHandler(creator, provider, parent);
}
} // namespace

// Handed out by reference, so assigning to the result changes what views built afterwards use; a
// view already built keeps its handler.
MediaViewPrivate::DropHandlerFactory& MediaViewPrivate::dropHandlerFactory() {
    static DropHandlerFactory factory = makeDropHandler;
    return factory;
}

// Runs while the view is still initialising d, so it may use only the plain widget side of the
// view: quickWidget() or selectCollection() would read an unset pointer here.
MediaViewPrivate::MediaViewPrivate(MediaView* view) : view(view) {
    QQmlEngine* engine = QMLManager::instance()->engine();
    quickWidget = new QQuickWidget(engine, view);
    // With a slot connected, Qt leaves a scene graph error to the application; with none it
    // reports the error and terminates the program.
    connect(quickWidget, &QQuickWidget::sceneGraphError, this,
            &MediaViewPrivate::onSceneGraphError);
    qCDebug(LogGui) << "Creating view for QML file:" << kMediaViewSource;
    auto* layout = new QHBoxLayout(view);
    view->setContentsMargins(0, 0, 0, 0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(quickWidget);

    Session* session = Session::instance();
    auto* collections = new CollectionSelectorModel(session->mediaLibraryProvider(), quickWidget);
    // The page may be made after the library has arrived, whose reset it then missed.
    collections->reset();
    auto* selector = new SortedCollectionSelectorModel(collections, quickWidget);
    auto* library = new SortedLibraryModel(quickWidget);
    library->setSourceModel(session->mediaLibraryModel());
    auto* creator =
        new ImageSequenceCreator(session, QMLManager::instance()->commandCenter(), quickWidget);
    // A factory has to honour the parent it is given, because this class never deletes the handler
    // itself.
    QObject* dropHandler =
        dropHandlerFactory()(creator, DefaultFileSystemProvider::instance(), quickWidget);
    QQmlContext* root = engine->rootContext();
    // Same order as kContextNames, since the index pairs them: entry 2 publishes the creator as
    // "imageSequences".
    contextObjects = {static_cast<QObject*>(selector), static_cast<QObject*>(library),
                      static_cast<QObject*>(creator), dropHandler};
    for (int i = 0; i < kContextCount; ++i)
        root->setContextProperty(QLatin1String(kContextNames[i]), contextObjects[i]);

    // Loaded after the names are set; otherwise the scene's first bindings would find them
    // undefined.
    quickWidget->setSource(kMediaViewSource);
    quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    quickWidget->setObjectName(QStringLiteral("mediaViewWidget"));
    quickWidget->show();
}

MediaViewPrivate::~MediaViewPrivate() {
    // The scene goes first, then the shared context stops offering the objects (unless a
    // newer view has put in its own); they go with the quick widget.
    if (quickWidget)
        quickWidget->setSource(QUrl());
    QMLManager* manager = QMLManager::instance();
    QQmlEngine* engine = manager ? manager->engine() : nullptr;
    if (!engine)
        return;
    QQmlContext* root = engine->rootContext();
    for (int i = 0; i < kContextCount; ++i) {
        const QLatin1String name(kContextNames[i]);
        if (contextObjects[i] && root->contextProperty(name).value<QObject*>() == contextObjects[i])
            root->setContextProperty(name, static_cast<QObject*>(nullptr));
    }
}

void MediaViewPrivate::onSceneGraphError(QQuickWindow::SceneGraphError error, QString message) {
    qCDebug(LogGui) << "QML error:"
                    << QMetaEnum::fromType<QQuickWindow::SceneGraphError>().valueToKey(error) << "-"
                    << message;
}

MediaView::MediaView(QWidget* parent) : ZvFrame(parent), d(new MediaViewPrivate(this)) {}

MediaView::~MediaView() {
    // Deleted before the QWidget base destroys its children, so the quick widget still exists when
    // the private destructor empties the scene.
    delete d;
    d = nullptr;
}

QQuickWidget* MediaView::quickWidget() const { return d ? d->quickWidget : nullptr; }

void MediaView::selectCollection(int collectionNumber) {
    // The root is null when no scene is loaded or loading failed; the request is then dropped, not
    // kept for later.
    QQuickItem* root = d && d->quickWidget ? d->quickWidget->rootObject() : nullptr;
    if (!root)
        return;
    // Functions written in QML take their untyped arguments as QVariant. The name is looked up at
    // run time, so a rename in the QML is not caught by the compiler.
    QMetaObject::invokeMethod(root, "selectCollection", Q_ARG(QVariant, collectionNumber));
}

} // namespace tessarine
