/*
 * Gives a feed panel its feed wrapper and model, either borrowed from the session or made for one
 * object. The first constructor leaves the own pointers empty, which is what isSessions() tests;
 * the second fills them and points feed_ and model_ at them. Readers use the same two guarded
 * pointers in both cases, and these turn null when their object is deleted.
 */
#include "common/player/feedwidgetsource.h"

#include "common/media/medialibraryprovider.h"
#include "common/media/playlistprovider.h"
#include "common/models/feedmodel.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/session.h"

#include "glimvane/core/path.h"
#include "glimvane/object/scene.h"

#include <QtCore/QRegularExpression>

namespace tessarine {

FeedWidgetSource::FeedWidgetSource(PlaybackViewMode mode) {
    Session* session = Session::instance();
    if (!session)
        return;
    const bool preview = mode == PlaybackViewMode::Preview;
    // Without a provider feed_ stays null, while the model is still fetched.
    if (SceneObjectProvider* provider = session->sceneObjectProvider())
        feed_ = preview ? provider->previewFeed() : provider->programFeed();
    model_ = preview ? session->previewFeedModel() : session->programFeedModel();
}

FeedWidgetSource::FeedWidgetSource(Scene* scene, Object* feed) {
    ownFeed_ = std::make_unique<GUIFeed>();
    Session* session = Session::instance();
    ownModel_ = std::make_unique<FeedModel>(ownFeed_.get(),
                                            session ? session->playlistProvider() : nullptr);
    if (session)
        ownModel_->followMediaLibrary(session->mediaLibraryProvider());
    // Bound once the model follows the wrapper: the binding's reset fills every column (end
    // action, source mode and its end action mode), not only the media.
    ownFeed_->init(scene, feed);
    feed_ = ownFeed_.get();
    model_ = ownModel_.get();
}

// The model goes first: it follows the wrapper.
FeedWidgetSource::~FeedWidgetSource() { ownModel_.reset(); }

int FeedWidgetSource::playerIndexOf(Scene* scene, const Object* feed) {
    Path path;
    if (!scene || !feed || !scene->pathOf(feed, path))
        return -1;
    // "/device/players/12/program" gives 12, and a longer path below the feed gives -1. Nine
    // digits at most keep the number within an int: 999999999 is below 2147483647.
    static const QRegularExpression feedPath(
        QStringLiteral("^/device/players/(\\d{1,9})/(?:preview|program)$"));
    const QRegularExpressionMatch match = feedPath.match(QString::fromStdString(path.toString()));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace tessarine
