/*
 * Hosts a QML scene inside a widget and connects it to the drop handling. FilesView forwards to
 * FilesViewPrivate, whose constructor builds a QQuickWidget on the application's shared QML
 * engine, publishes the main window and a new FileSystemDropHandler as root context properties,
 * and then loads the scene. The root context belongs to the engine and not to the view, so the
 * destructor has to withdraw the handler from it before the handler is destroyed.
 */
#include "common/files/filesview.h"

#include "common/files/filesystemdrophandler.h"
#include "common/files/filesystemoperationsprovider.h"
#include "common/files/logfilesgui.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QMetaEnum>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtQuickWidgets/QQuickWidget>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QMainWindow>

namespace tessarine {

namespace {
const QUrl kFilesViewSource(QStringLiteral("qrc:/FilesView/qml/FilesView.qml"));

// Returns the first QMainWindow that Qt lists among the top-level widgets, or null when none has
// been created yet; with several main windows the choice depends on Qt's order.
QMainWindow* filesViewMainWindow() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    return nullptr;
}
} // namespace

class FilesViewPrivate : public QObject {
public:
    explicit FilesViewPrivate(FilesView* q);
    ~FilesViewPrivate() override;

    void onSceneGraphError(QQuickWindow::SceneGraphError error, const QString& message);

    FilesView* q;
    // A child widget of the view.
    QQuickWidget* quickWidget = nullptr;
    // Owned here and also parented to quickWidget, so it must be reset while quickWidget still
    // exists; otherwise both owners would delete it.
    std::unique_ptr<FileSystemDropHandler> dropHandler;
};

FilesViewPrivate::FilesViewPrivate(FilesView* q) : q(q) {
    QQmlEngine* engine = QMLManager::instance()->engine();
    quickWidget = new QQuickWidget(engine, q);
    connect(quickWidget, &QQuickWidget::sceneGraphError, this,
            &FilesViewPrivate::onSceneGraphError);
    qCDebug(LogFilesGui) << "Creating view for QML file:" << kFilesViewSource;
    auto* layout = new QHBoxLayout(q);
    q->setContentsMargins(0, 0, 0, 0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(quickWidget);

    QQmlContext* root = engine->rootContext();
    QMainWindow* mainWindow = filesViewMainWindow();
    if (!mainWindow)
        qCWarning(LogFilesGui) << "Unable to read main window";
    root->setContextProperty(QStringLiteral("mainWindow"), mainWindow);

    FileSystemOperationsProvider* operations = Session::fileSystemOperationsProvider();
    // Without an operations provider the handler gets a null queue: drops are still parsed, but
    // handleEntries() returns false at the first entry that would need an operation.
    dropHandler = std::make_unique<FileSystemDropHandler>(
        DefaultFileSystemProvider::instance(),
        operations ? operations->getFileSystemOperations() : nullptr, quickWidget);
    root->setContextProperty(QStringLiteral("fileSystemDropHandler"), dropHandler.get());

    // Loaded after both context properties are set, so that the scene's bindings find them on
    // their first evaluation.
    quickWidget->setSource(kFilesViewSource);
    quickWidget->setResizeMode(QQuickWidget::SizeRootObjectToView);
    // A QQuickWidget shows what lies behind it only when it is stacked on top and also cleared
    // with a transparent colour; the two settings belong together.
    quickWidget->setAttribute(Qt::WA_AlwaysStackOnTop);
    quickWidget->setClearColor(Qt::transparent);
    quickWidget->setObjectName(QStringLiteral("filesView"));
    quickWidget->show();
}

// The property is cleared only if it still holds this handler, because a view created later on the
// same engine will have put its own handler there.
FilesViewPrivate::~FilesViewPrivate() {
    // The handler is also the quick widget's child; it goes first, and the context no longer
    // offers it.
    if (QMLManager* manager = QMLManager::instance())
        if (QQmlEngine* engine = manager->engine())
            if (engine->rootContext()->contextProperty(QStringLiteral("fileSystemDropHandler"))
                    .value<QObject*>() == dropHandler.get())
                engine->rootContext()->setContextProperty(
                    QStringLiteral("fileSystemDropHandler"), static_cast<QObject*>(nullptr));
    dropHandler.reset();
}

void FilesViewPrivate::onSceneGraphError(QQuickWindow::SceneGraphError error,
                                         const QString& message) {
    qCDebug(LogFilesGui) << "QML error:"
                         << QMetaEnum::fromType<QQuickWindow::SceneGraphError>().valueToKey(error)
                         << "-" << message;
}

FilesView::FilesView(QWidget* parent) : ZvFrame(parent), d(std::make_unique<FilesViewPrivate>(this)) {}

FilesView::~FilesView() {
    // The handler is a child of the quick widget too: it goes first, out of the context.
    d.reset();
}

QQuickWidget* FilesView::quickWidget() const { return d ? d->quickWidget : nullptr; }

FileSystemDropHandler* FilesView::dropHandler() const {
    return d ? d->dropHandler.get() : nullptr;
}

} // namespace tessarine
