#pragma once
// Where a feed panel reads its feed: the feed's wrapper and its one-row model. The first
// player's feeds are the session's own (the rest of the program follows them too); a feed of
// any other player gets a wrapper and a model of its own, so that its panel shows that
// player's media and not the first player's.
#include "common/vey_export.h"

#include "util/playbackviewmode.h"

#include <QtCore/QPointer>

#include <memory>

namespace tessarine {

class FeedModel;
class GUIFeed;
class Object;
class Scene;

class VEY_EXPORT FeedWidgetSource {
public:
    // The session's wrapper and model of the mode's feed; both null without a session.
    explicit FeedWidgetSource(PlaybackViewMode mode);
    // A wrapper bound to feed in scene and a model over it; a null feed gives a wrapper of no
    // object, whose getters read empty.
    FeedWidgetSource(Scene* scene, Object* feed);
    ~FeedWidgetSource();
    FeedWidgetSource(const FeedWidgetSource&) = delete;
    FeedWidgetSource& operator=(const FeedWidgetSource&) = delete;

    // Null once the session's wrapper or model is gone.
    GUIFeed* feed() const { return feed_.data(); }
    FeedModel* model() const { return model_.data(); }
    bool isSessions() const { return !ownFeed_; }

    // The number of the player whose feed object this is ("/device/players/<n>/preview" or
    // ".../program"); -1 for an object elsewhere, outside the scene, or null.
    static int playerIndexOf(Scene* scene, const Object* feed);

private:
    std::unique_ptr<GUIFeed> ownFeed_;
    std::unique_ptr<FeedModel> ownModel_;
    QPointer<GUIFeed> feed_;
    QPointer<FeedModel> model_;
};

} // namespace tessarine
