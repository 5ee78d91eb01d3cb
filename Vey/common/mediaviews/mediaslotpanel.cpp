#include "common/mediaviews/mediaslotpanel.h"

#include "common/logging/loggui.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QMetaEnum>
#include <QtQuick/QQuickWindow>

namespace tessarine {

namespace {
const QUrl kMediaSlotPanelSource(QStringLiteral("qrc:/QmlModules/ZvCommon/MediaSlotPanel.qml"));
} // namespace

class MediaSlotPanelPrivate : public QObject {
public:
    explicit MediaSlotPanelPrivate(MediaSlotPanel* q);

    void onSceneGraphError(QQuickWindow::SceneGraphError error, const QString& message);

    MediaSlotPanel* q;
};

MediaSlotPanelPrivate::MediaSlotPanelPrivate(MediaSlotPanel* q) : QObject(q), q(q) {
    connect(q, &QQuickWidget::sceneGraphError, this, &MediaSlotPanelPrivate::onSceneGraphError);
    q->setAutoFillBackground(false);
    q->setResizeMode(QQuickWidget::SizeRootObjectToView);
    q->setAttribute(Qt::WA_AlwaysStackOnTop);
    q->setClearColor(Qt::transparent);
    qCDebug(LogGui) << "Creating view for QML file:" << kMediaSlotPanelSource;
    q->setSource(kMediaSlotPanelSource);
    q->show();
}

void MediaSlotPanelPrivate::onSceneGraphError(QQuickWindow::SceneGraphError error,
                                              const QString& message) {
    qCDebug(LogGui) << "QML error:"
                    << QMetaEnum::fromType<QQuickWindow::SceneGraphError>().valueToKey(error) << "-"
                    << message;
}

// Without an engine (no QML manager yet) the widget would make one of its own, which knows
// none of the context the scene reads: it stays empty instead.
MediaSlotPanel::MediaSlotPanel(QWidget* parent)
    : QQuickWidget(QMLManager::instance()->engine(), parent), d(nullptr) {
    if (!engine()) {
        qCWarning(LogGui) << "No QML engine for the media slot panel";
        return;
    }
    d = new MediaSlotPanelPrivate(this);
}

// The private object is a child and goes with the widget.
MediaSlotPanel::~MediaSlotPanel() = default;

} // namespace tessarine

#include "moc_mediaslotpanel.cpp"
