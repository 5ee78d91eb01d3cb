// Media states of the session's providers while the loopback server plays and takes: a second
// client of the server's patch link drives the player, and the session's feeds, library replica
// and metadata tell each media's state. The program feed wins over the preview feed, and a media
// that leaves a feed is announced before the one that enters it.
#include "session/session_fixture.h"

#include "common/media/compositeproxy.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/mediastateprovider.h"
#include "common/media/metadataprovider.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/session/guifeed.h"
#include "common/session/sceneobjectprovider.h"
#include "common/session/sceneproxy.h"

#include "glimvane/media/media_metadata.h"

#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

const std::string kPlayer = "/device/players/0";
// The demo library's clips, described by the server before it is ready.
const std::string kCountdownSlot = "core://collections/1/slots/1";
const std::string kBarsSlot = "core://collections/1/slots/2";
const std::string kLoopSlot = "core://collections/1/slots/4";
// The demo show's first entry plays the countdown's slot.
const std::string kCountdownEntry = "core://playlists/1/entries/1.0";
const QUrl kCountdown(QStringLiteral("file:///countdown.y4m"));
const QUrl kBars(QStringLiteral("file:///bars.y4m"));
const QUrl kLoop(QStringLiteral("file:///loop.y4m"));
const QUrl kTone(QStringLiteral("file:///tone.wav"));

bool isProgram(MediaState state) { return state <= MediaState::ProgramStop; }
bool isPreview(MediaState state) {
    return state >= MediaState::PreviewPlay && state <= MediaState::PreviewStop;
}

class MediaStatesOnServer : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectAndLoad();
        ASSERT_FALSE(HasFatalFailure());
        MediaLibraryApi* api = session->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
        QSignalSpy read(api, &MediaLibraryApi::mediaLibraryReplaced);
        api->requestMediaLibrary();
        ASSERT_TRUE(waitFor([&] { return read.count() >= 1; })) << "the library did not come";
        SceneObjectProvider* objects = session->sceneProxy()->sceneObjectProvider();
        program = objects->programFeed();
        preview = objects->previewFeed();
        ASSERT_TRUE(waitFor([&] { return program->isBound() && preview->isBound(); }));
        states = session->compositeProxy()->mediaStateProvider();
        aggregator = session->mediaDataAggregator();
        // Every clip's metadata is in the cache first, so that what is announced later comes
        // from the feeds alone.
        MetadataProvider* metadata = session->mediaLibraryProxy()->metadataProvider();
        for (const QUrl& url : {kCountdown, kBars, kLoop, kTone})
            metadata->getMetadata(url);
        ASSERT_TRUE(waitFor([&] {
            for (const QUrl& url : {kCountdown, kBars, kLoop, kTone})
                if (!metadata->getMetadataFromCache(url))
                    return false;
            return true;
        })) << "no metadata from the server";
        ASSERT_TRUE(peer.connect(kLinkPort));
        QObject::connect(aggregator, &MediaDataAggregator::mediaStateChanged,
                         [this](const QUrl& url) { announced.append(url); });
    }
    void TearDown() override {
        peer.disconnect();
        if (session)
            session->getMediaLibraryApi()->setConnection(QString(), nullptr);
        SessionLinkTest::TearDown();
    }

    bool constrained(const std::string& feed) {
        Variant value;
        return !scene->getProperty(kPlayer + "/" + feed + "/properties/resourceConstrained",
                                   value) ||
               value.asBool();
    }
    // As a client plays a slot or an entry; once the feed may take new media, and until the
    // session's feed shows it.
    void play(const std::string& feed, const std::string& media) {
        ASSERT_TRUE(waitFor([&] { return !constrained(feed); })) << feed << " stayed constrained";
        ASSERT_TRUE(peer.send(R"({"op":"invoke","path":")" + kPlayer + "/" + feed +
                              R"(/methods/playMedia","value":{"mediaUrl":")" + media + R"("}})"));
        GUIFeed* shown = feed == "program" ? program.data() : preview.data();
        ASSERT_TRUE(waitFor([&] { return shown->media().toStdString() == media; }))
            << feed << " never played " << media;
    }
    void take(bool swap) {
        ASSERT_TRUE(waitFor([&] { return !constrained("program") && !constrained("preview"); }));
        ASSERT_TRUE(peer.send(
            R"({"op":"invoke","path":")" + kPlayer + R"(/methods/take","value":{"mode":)" +
            (swap ? "true" : "false") +
            R"(,"startPoint":"inpoint","transitionType":"directCut","transitionDuration":0.0}})"));
    }
    void setProgramState(const char* state) {
        ASSERT_TRUE(peer.send(R"({"op":"replace","path":")" + kPlayer +
                              R"(/program/properties/state","value":")" + state + "\"}"));
    }
    MediaState metadataState(const QUrl& url) {
        return MediaStateProvider::metadataToMediaState(
            session->mediaLibraryProxy()->metadataProvider()->getMetadataFromCache(url));
    }

    QPointer<GUIFeed> program;
    QPointer<GUIFeed> preview;
    MediaStateProvider* states = nullptr;
    MediaDataAggregator* aggregator = nullptr;
    SceneReplica peer;
    QList<QUrl> announced;
};

TEST_F(MediaStatesOnServer, StatesFollowTheFeedsAsTheServerPlaysAndTakes) {
    // A clip that no feed shows has its metadata's state.
    EXPECT_NE(metadataState(kTone), MediaState::UnknownState);
    EXPECT_EQ(states->mediaState(kTone), metadataState(kTone));
    EXPECT_EQ(states->mediaState(SlotIdentifier{1, 3}), metadataState(kTone));
    EXPECT_EQ(states->mediaState(QUrl()), MediaState::UnknownState);
    EXPECT_EQ(states->mediaState(SlotIdentifier{1, 99}), MediaState::UnknownState);

    play("program", kCountdownSlot);
    play("preview", kBarsSlot);
    ASSERT_TRUE(waitFor([&] {
        return states->mediaState(kCountdown) == MediaState::ProgramPlay &&
               states->mediaState(kBars) == MediaState::PreviewPlay;
    })) << int(states->mediaState(kCountdown))
        << " " << int(states->mediaState(kBars));
    EXPECT_EQ(states->mediaState(SlotIdentifier{1, 1}), MediaState::ProgramPlay);
    EXPECT_EQ(states->mediaState(SlotIdentifier{1, 2}), MediaState::PreviewPlay);
    EXPECT_EQ(states->programMediaUrl(), kCountdown);
    EXPECT_EQ(states->previewMediaUrl(), kBars);
    EXPECT_EQ(aggregator->mediaState(kCountdown), MediaState::ProgramPlay);

    // A swap: the clips change feeds.
    announced.clear();
    take(true);
    ASSERT_TRUE(waitFor([&] {
        return isProgram(states->mediaState(kBars)) && isPreview(states->mediaState(kCountdown));
    })) << int(states->mediaState(kBars))
        << " " << int(states->mediaState(kCountdown));
    EXPECT_TRUE(announced.contains(kBars));
    EXPECT_TRUE(announced.contains(kCountdown));

    // A copy: preview keeps its clip and hands it to program too, where it counts.
    play("preview", kLoopSlot);
    take(false);
    ASSERT_TRUE(waitFor([&] {
        return program->media().toStdString() == kLoopSlot &&
               preview->media().toStdString() == kLoopSlot && isProgram(states->mediaState(kLoop));
    })) << program->media().toStdString()
        << " " << preview->media().toStdString();
    EXPECT_TRUE(isProgram(states->mediaState(SlotIdentifier{1, 4})));
    EXPECT_TRUE(isPreview(states->previewMediaState()));
    // Neither feed shows the other clips any more.
    ASSERT_TRUE(waitFor([&] {
        return states->mediaState(kBars) == metadataState(kBars) &&
               states->mediaState(kCountdown) == metadataState(kCountdown);
    }));
}

TEST_F(MediaStatesOnServer, TheLeavingMediaIsAnnouncedBeforeTheEnteringOne) {
    play("program", kCountdownSlot);
    ASSERT_TRUE(waitFor([&] { return states->mediaState(kCountdown) == MediaState::ProgramPlay; }));
    announced.clear();
    play("program", kBarsSlot);
    ASSERT_TRUE(waitFor([&] { return states->mediaState(kBars) == MediaState::ProgramPlay; }));
    ASSERT_TRUE(announced.contains(kCountdown));
    ASSERT_TRUE(announced.contains(kBars));
    EXPECT_LT(announced.indexOf(kCountdown), announced.indexOf(kBars));
    for (const QUrl& url : announced)
        EXPECT_TRUE(url == kCountdown || url == kBars) << url.toString().toStdString();
    EXPECT_EQ(states->mediaState(kCountdown), metadataState(kCountdown));

    // Pause and stop of the same clip announce it alone, and its state follows.
    const struct {
        const char* state;
        MediaState expected;
    } rows[] = {{"pause", MediaState::ProgramPause},
                {"stop", MediaState::ProgramStop},
                {"play", MediaState::ProgramPlay}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.state);
        announced.clear();
        setProgramState(row.state);
        ASSERT_TRUE(waitFor([&] { return states->mediaState(kBars) == row.expected; }))
            << int(states->mediaState(kBars));
        EXPECT_EQ(states->programMediaState(), row.expected);
        ASSERT_FALSE(announced.isEmpty());
        EXPECT_EQ(announced.count(kBars), announced.size());
    }
}

TEST_F(MediaStatesOnServer, AnEntryOnAirPutsItsSlotOnAirButNotForIdentifierQueries) {
    play("program", kCountdownEntry);
    ASSERT_TRUE(waitFor([&] { return states->mediaState(kCountdown) == MediaState::ProgramPlay; }))
        << int(states->mediaState(kCountdown));
    EXPECT_EQ(states->programMediaUrl(), kCountdown);
    EXPECT_EQ(states->mediaState(EntryIdentifier{1, EntryAddress(1, 0)}), MediaState::ProgramPlay);
    EXPECT_EQ(states->mediaState(SlotIdentifier{1, 1}), MediaState::ProgramPlay);
    // That query compares identifiers only.
    EXPECT_EQ(states->programMediaState(SlotIdentifier{1, 1}), metadataState(kCountdown));
    EXPECT_EQ(states->programMediaState(EntryIdentifier{1, EntryAddress(1, 0)}),
              MediaState::ProgramPlay);
    // Nor is any other slot.
    EXPECT_NE(states->mediaState(SlotIdentifier{1, 2}), MediaState::ProgramPlay);
}

} // namespace
} // namespace tessarine::test
