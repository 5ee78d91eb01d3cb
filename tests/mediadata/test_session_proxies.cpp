// The session's proxies: each deletes what it made exactly once, in the order the session
// tears them down (composite, scene, media library), and none deletes what another owns.
#include "session/gui_thread_watch.h"

#include "common/media/compositeproxy.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/media/playlistprovider.h"
#include "common/media/singlemediaprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/player/playbackcontrolsprovider.h"
#include "common/models/objecttreemodel.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/sceneproxy.h"
#include "common/session/session.h"

#include "glimvane/media/media_library.h"
#include "glimvane/object/scene.h"

#include <gtest/gtest.h>

#include <QtCore/QPointer>

#include <map>

namespace tessarine::test {
namespace {

// How often each watched object was destroyed.
class DestroyCount {
public:
    // The entry is set to 0 at once, so an object that is still alive shows up in the text as
    // "name=0". The slot holds a pointer to this counter, so the counter must be there whenever a
    // watched object is destroyed.
    void watch(const char* name, QObject* object) {
        ASSERT_NE(object, nullptr) << name;
        counts_[name] = 0;
        QObject::connect(object, &QObject::destroyed, [this, name] { ++counts_[name]; });
    }
    // "name=count" for every watched object.
    std::string text() const {
        // The map sorts by name, so the text is alphabetical whatever the order of the watch
        // calls, and expected strings must be written that way.
        std::string out;
        for (const auto& [name, count] : counts_)
            out += (out.empty() ? "" : " ") + name + "=" + std::to_string(count);
        return out;
    }

private:
    std::map<std::string, int> counts_;
};

// The order of the members matters. The API takes the library made just before it, and destruction
// runs backwards: composite, scene proxy and media library proxy go before the API, library, model
// and scene they were given.
struct Proxies {
    Ref<Scene> scene = new Scene;
    ObjectTreeModel model;
    Ref<MediaLibrary> library = new MediaLibrary;
    MediaLibraryApi api{QString(), nullptr, library.get()};
    std::unique_ptr<MediaLibraryProxy> mediaLibrary;
    std::unique_ptr<SceneProxy> sceneProxy;
    std::unique_ptr<CompositeProxy> composite;

    Proxies() {
        // The model gets its scene before the scene proxy is given both of them.
        model.setScene(scene.get());
        mediaLibrary = std::make_unique<MediaLibraryProxy>(library, &api);
        sceneProxy = std::make_unique<SceneProxy>(scene.get(), mediaLibrary.get(), &model);
        // Built last, since it takes plain pointers to the two other proxies. They must therefore
        // stay alive for as long as it does.
        composite = std::make_unique<CompositeProxy>(mediaLibrary.get(), sceneProxy.get());
    }
    // The first five come from the composite proxy, the next from the scene proxy and the last
    // four from the media library proxy. The expected texts below follow this split.
    void watch(DestroyCount& count) {
        count.watch("aggregator", composite->mediaDataAggregator());
        count.watch("states", composite->mediaStateProvider());
        count.watch("nowPlayingPreview", composite->nowPlayingPreview());
        count.watch("nowPlayingProgram", composite->nowPlayingProgram());
        count.watch("playbackControls", composite->playbackControls());
        count.watch("sceneObjects", sceneProxy->sceneObjectProvider());
        count.watch("library", mediaLibrary->mediaLibraryProvider());
        count.watch("playlists", mediaLibrary->playlistProvider());
        count.watch("metadata", mediaLibrary->metadataProvider());
        count.watch("thumbnails", mediaLibrary->thumbnailProvider());
    }
};

// Resets the proxies one at a time and compares all ten counts after each step, so an object
// deleted too early, too late or by the wrong proxy shows up at the step where it happens.
TEST(SessionProxies, EachProxyDeletesWhatItMadeOnceAndNothingElse) {
    Proxies proxies;
    DestroyCount count;
    proxies.watch(count);
    // Valid until the media library proxy is reset at the end; the calls through it come before
    // that.
    MediaLibraryProxy& mediaLibrary = *proxies.mediaLibrary;
    // No provider has a Qt parent that would delete it too.
    for (QObject* made : std::initializer_list<QObject*>{
             proxies.composite->mediaDataAggregator(), proxies.composite->mediaStateProvider(),
             mediaLibrary.metadataProvider(), mediaLibrary.thumbnailProvider(),
             proxies.sceneProxy->sceneObjectProvider(), proxies.composite->playbackControls()})
        EXPECT_EQ(made->parent(), nullptr) << made->metaObject()->className();
    // Two separate objects, so their counts below stand for two deletions and not for one object
    // watched twice.
    EXPECT_NE(proxies.composite->nowPlayingPreview(), proxies.composite->nowPlayingProgram());

    // The five objects of the composite proxy go to 1, while the other five, which it merely uses,
    // stay at 0.
    proxies.composite.reset();
    EXPECT_EQ(count.text(),
              "aggregator=1 library=0 metadata=0 nowPlayingPreview=1 nowPlayingProgram=1 "
              "playbackControls=1 playlists=0 sceneObjects=0 states=1 thumbnails=0");
    // The media library proxy's providers still serve.
    EXPECT_EQ(mediaLibrary.metadataProvider()->getMetadata(QUrl()), nullptr);
    // An empty URL gives null without a server, so the call checks that the provider can still be
    // used and asks for no data.
    EXPECT_EQ(mediaLibrary.thumbnailProvider()->getThumbnail(QUrl()), nullptr);
    // Just sceneObjects changes here. The counts that were already 1 must not grow.
    proxies.sceneProxy.reset();
    EXPECT_EQ(count.text(),
              "aggregator=1 library=0 metadata=0 nowPlayingPreview=1 nowPlayingProgram=1 "
              "playbackControls=1 playlists=0 sceneObjects=1 states=1 thumbnails=0");
    // The last four go from 0 to 1, which leaves every count at exactly 1.
    proxies.mediaLibrary.reset();
    EXPECT_EQ(count.text(),
              "aggregator=1 library=1 metadata=1 nowPlayingPreview=1 nowPlayingProgram=1 "
              "playbackControls=1 playlists=1 sceneObjects=1 states=1 thumbnails=1");
}

TEST(SessionProxies, TheCompositeProxyWiresTheStatesToTheSceneFeedsAndTheAggregatorToTheProviders) {
    Proxies proxies;
    MediaStateProvider* states = proxies.composite->mediaStateProvider();
    MediaDataAggregator* aggregator = proxies.composite->mediaDataAggregator();
    // A record that the metadata provider announces reaches the aggregator through the state
    // provider first.
    QStringList heard;
    // Both signals write to one list, so the comparison covers their order as well as their
    // number.
    QObject::connect(aggregator, &MediaDataAggregator::mediaStateChanged,
                     [&](const QUrl& url) { heard << "state " + url.toString(); });
    QObject::connect(aggregator, &MediaDataAggregator::metadataChanged,
                     [&](const QUrl& url) { heard << "metadata " + url.toString(); });
    const QUrl url(QStringLiteral("file:///a.y4m"));
    // The provider's signal is emitted by hand with an empty record, so the wiring is tested
    // without a server or a fetch.
    Q_EMIT proxies.mediaLibrary->metadataProvider()->metadataChanged(
        url, std::make_shared<MediaMetadata>());
    EXPECT_EQ(heard, QStringList({"state file:///a.y4m", "metadata file:///a.y4m"}));
    // The feeds are the scene object provider's, unbound while the scene is empty.
    EXPECT_EQ(states->programMediaUrl(), QUrl());
    // The library is empty as well, so slot 1 of collection 1 leads to no media and its state is
    // unknown.
    EXPECT_EQ(states->mediaState(SlotIdentifier{1, 1}), MediaState::UnknownState);
}

TEST(SessionProxies, TheSessionMakesThemAndTearsThemDownOnce) {
    auto* session = new Session();
    Session::initializeWith(session);
    ASSERT_NE(session->sceneProxy(), nullptr);
    ASSERT_NE(session->compositeProxy(), nullptr);
    // The session's shortcut must return the composite proxy's own aggregator and not a second
    // one.
    ASSERT_EQ(session->mediaDataAggregator(), session->compositeProxy()->mediaDataAggregator());
    // Unlike the proxies in the first test, the session is deleted by hand before this counter
    // goes out of scope, so all the destroyed signals still find it.
    DestroyCount count;
    count.watch("aggregator", session->mediaDataAggregator());
    count.watch("metadata", session->mediaLibraryProxy()->metadataProvider());
    count.watch("thumbnails", session->mediaLibraryProxy()->thumbnailProvider());
    count.watch("sceneObjects", session->sceneProxy()->sceneObjectProvider());
    // One delete has to take down all the proxies and also clear the global instance, so that a
    // later test can start with a session of its own.
    delete session;
    EXPECT_EQ(Session::instance(), nullptr);
    EXPECT_EQ(count.text(), "aggregator=1 metadata=1 sceneObjects=1 thumbnails=1");
}

} // namespace
} // namespace tessarine::test
