#include "common/mediaviews/mediaslotpanel.h"

#include "common/logging/loggui.h"
#include "common/models/mediapropertiesmodel.h"
#include "common/models/singlemediamodel.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QMetaEnum>
#include <QtCore/QPointer>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <memory>

namespace tessarine {

namespace {
const QUrl kMediaSlotPanelSource(QStringLiteral("qrc:/QmlModules/ZvCommon/MediaSlotPanel.qml"));
} // namespace

class MediaSlotPanelPrivate : public QObject {
public:
    explicit MediaSlotPanelPrivate(MediaSlotPanel* q);

    void onSceneGraphError(QQuickWindow::SceneGraphError error, const QString& message);
    // The program's own description ("mediaPropertiesModel" of the engine).
    MediaPropertiesModel* sharedProperties() const;
    void show(MediaPropertiesModel* properties) const;
    // Makes the scene, once: when the panel is first shown.
    void load();

    MediaSlotPanel* q;
    // Another player's preview: the feed and the description that follows it.
    QPointer<GUIFeed> feed_;
    std::unique_ptr<SingleMediaModel> ownSource_;
    std::unique_ptr<MediaPropertiesModel> ownProperties_;
};

MediaSlotPanelPrivate::MediaSlotPanelPrivate(MediaSlotPanel* q) : QObject(q), q(q) {
    connect(q, &QQuickWidget::sceneGraphError, this, &MediaSlotPanelPrivate::onSceneGraphError);
    q->setAutoFillBackground(false);
    q->setResizeMode(QQuickWidget::SizeRootObjectToView);
    q->setAttribute(Qt::WA_AlwaysStackOnTop);
    q->setClearColor(Qt::transparent);
    q->show();
}

void MediaSlotPanelPrivate::load() {
    if (!q->source().isEmpty())
        return;
    qCDebug(LogGui) << "Creating view for QML file:" << kMediaSlotPanelSource;
    q->setSource(kMediaSlotPanelSource);
    show(q->propertiesModel());
}

void MediaSlotPanelPrivate::onSceneGraphError(QQuickWindow::SceneGraphError error,
                                              const QString& message) {
    qCDebug(LogGui) << "QML error:"
                    << QMetaEnum::fromType<QQuickWindow::SceneGraphError>().valueToKey(error) << "-"
                    << message;
}

MediaPropertiesModel* MediaSlotPanelPrivate::sharedProperties() const {
    QQmlEngine* engine = q->engine();
    return engine ? qobject_cast<MediaPropertiesModel*>(
                        engine->rootContext()
                            ->contextProperty(QStringLiteral("mediaPropertiesModel"))
                            .value<QObject*>())
                  : nullptr;
}

void MediaSlotPanelPrivate::show(MediaPropertiesModel* properties) const {
    if (QQuickItem* root = q->rootObject())
        root->setProperty("propertiesModel", QVariant::fromValue<QObject*>(properties));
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
    // A panel of its own window was shown by its private part, before d was there.
    if (isVisible())
        d->load();
}

// The private object is a child and goes with the widget, its own description with it.
MediaSlotPanel::~MediaSlotPanel() = default;

// Every player's preview panel has this page, behind its playlist editor: made with the panel,
// the scene cost each player's pane a few megabytes and most of a tenth of a second, for a page
// the operator may never open.
void MediaSlotPanel::showEvent(QShowEvent* event) {
    if (d)
        d->load();
    QQuickWidget::showEvent(event);
}

void MediaSlotPanel::setFeed(GUIFeed* feed) {
    if (!d)
        return;
    Session* session = Session::instance();
    SceneObjectProvider* objects = session ? session->sceneObjectProvider() : nullptr;
    const bool shared = !feed || (objects && objects->previewFeed() == feed);
    if (d->feed_)
        disconnect(d->feed_, nullptr, d, nullptr);
    d->feed_ = shared ? nullptr : feed;
    if (shared) {
        // The page lets go of its own description before it goes.
        d->show(d->sharedProperties());
        d->ownProperties_.reset();
        d->ownSource_.reset();
        return;
    }
    if (!d->ownProperties_) {
        d->ownSource_ =
            std::make_unique<SingleMediaModel>(session ? session->mediaDataAggregator() : nullptr,
                                               session ? session->playlistProvider() : nullptr,
                                               session ? session->mediaLibraryProvider() : nullptr);
        d->ownProperties_ = std::make_unique<MediaPropertiesModel>(d->ownSource_.get());
    }
    MediaPropertiesModel* properties = d->ownProperties_.get();
    const QPointer<GUIFeed> followed = feed;
    connect(feed, &GUIFeed::mediaChanged, d, [properties, followed] {
        if (followed)
            properties->setMediaId(followed->mediaId());
    });
    properties->setMediaId(feed->mediaId());
    d->show(properties);
}

MediaPropertiesModel* MediaSlotPanel::propertiesModel() const {
    if (!d)
        return nullptr;
    return d->ownProperties_ ? d->ownProperties_.get() : d->sharedProperties();
}

} // namespace tessarine

#include "moc_mediaslotpanel.cpp"
