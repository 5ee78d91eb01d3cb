// The metadata and timecode event listeners on the event client, against the loopback server's
// events: metadata of its media added, changed and removed as files come and go, and cues
// triggered through the library.
#include "mediadata_fixture.h"

#include "framework/qt_message_capture.h"

#include "common/media/mediadatarefresher.h"
#include "common/media/metadataeventclient.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/media/timecodeeventclient.h"
#include "common/session/eventclient.h"

#include "glimvane/media/media_library_events.h"
#include "glimvane/media/media_metadata.h"

#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

// The per-media data of the two providers, as the media data aggregator holds it.
class ProviderData : public MediaDataRefresher {
public:
    // Both providers are held by reference, so they must outlive this object; the server test
    // declares them ahead of it.
    ProviderData(MetadataProvider& metadata, ThumbnailProvider& thumbnails)
        : metadata_(metadata), thumbnails_(thumbnails) {}
    // The thumbnail goes first. metadataInvalidated is emitted from within the second call, so a
    // slot that asks again at that moment finds the old picture already dropped.
    void invalidateData(const QUrl& url, bool terminateFetch) override {
        thumbnails_.invalidateThumbnail(url, terminateFetch);
        metadata_.invalidateMetadata(url, terminateFetch);
    }
    // The results are ignored; the calls are made for the fetch they start when the data is not
    // cached. The answers come later through the providers' own signals and caches.
    void refreshData(const QUrl& url) override {
        metadata_.getMetadata(url);
        thumbnails_.getThumbnail(url);
    }

private:
    MetadataProvider& metadata_;
    ThumbnailProvider& thumbnails_;
};

class EventClientsTest : public MediaServerTest {
protected:
    // A skip raised in the base SetUp ends just that function, hence the check before going on.
    // The event types are registered before the server starts, so they are known by the time its
    // first event arrives.
    void SetUp() override {
        MediaServerTest::SetUp();
        if (IsSkipped())
            return;
        registerMetadataEvents();
        registerMedialibraryEvents();
        registerCueLibraryEvents();
        startServer();
    }
    // Sends one JSON patch to the library over HTTP and waits for the reply, so the server has
    // answered it on return. A failed ASSERT leaves this helper alone, not the test, which is why
    // callers wrap it in ASSERT_NO_FATAL_FAILURE.
    void patchLibrary(const QByteArray& patch) {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/medialibrary")));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        std::unique_ptr<QNetworkReply> reply(qnam.sendCustomRequest(request, "PATCH", patch));
        ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->readAll().toStdString();
    }
    // The event client hears the server once a change made on the server reaches it.
    void waitUntilListening(EventClient& client) {
        int heard = 0;
        QObject::connect(&client, &EventClient::eventReceived, [&](std::shared_ptr<Event>) { ++heard; });
        // Each round writes a different name, "probe 0", then "probe 1", so each patch is a real
        // change and not a repeat of the same value. With 120 rounds of up to 500 ms the wait ends
        // after about a minute, plus the time of the requests.
        for (int i = 0; i < 120; ++i) {
            ASSERT_NO_FATAL_FAILURE(patchLibrary(
                QByteArray(R"([{"op": "replace", "path": "/collections/1/slots/1/name", "value": "probe )") +
                QByteArray::number(i) + "\"}]"));
            // A probe sent before the client is connected may go unheard, so silence leads to the
            // next probe and not to a failure. The first event of whatever type ends the wait.
            if (waitFor([&] { return heard > 0; }, std::chrono::milliseconds(500)))
                return;
        }
        FAIL() << "no event reached the client";
    }
    // A copy of a media file moved into place whole, as a finished upload.
    void placeMedia(const std::string& from, const std::string& to) {
        // The target may lie in a subfolder that does not exist yet, such as "more"; when it
        // exists the call changes nothing.
        fs::create_directories(fs::path(mediaFolder() + "/" + to).parent_path());
        // The partial copy lies in the media folder itself, so the rename normally stays on one
        // file system and puts the whole file in place in one step, replacing an older file of
        // that name. Copying straight to the target would let the server see a half-written clip.
        const std::string partial = mediaFolder() + "/.partial-upload";
        fs::copy_file(mediaFolder() + "/" + from, partial, fs::copy_options::overwrite_existing);
        fs::rename(partial, mediaFolder() + "/" + to);
    }

    // Carries the patches and the event client's traffic. The providers use the fixture's manager
    // instead, so the request counts taken there hold nothing but provider requests.
    QNetworkAccessManager qnam;
};

TEST_F(EventClientsTest, ACueTriggeredOnTheServerNamesItsGroupAndCue) {
    EventClient client(kHost, &qnam);
    TimecodeEventClient cues(&client);
    QSignalSpy triggered(&cues, &TimecodeEventClient::cueTriggered);
    // The trigger is sent once and not repeated, so the client has to be listening first. The
    // probes change a slot name and trigger no cue, so the spy is still empty here.
    ASSERT_NO_FATAL_FAILURE(waitUntilListening(client));
    ASSERT_NO_FATAL_FAILURE(
        patchLibrary(R"([{"op": "replace", "path": "/cuegroups/1/cues/2/state", "value": "triggered"}])"));
    ASSERT_TRUE(waitFor([&] { return triggered.size() == 1; }));
    // The numbers come from the patched path: /cuegroups/1/cues/2 gives group 1 and cue 2, in that
    // argument order.
    EXPECT_EQ(triggered.at(0).at(0).value<qsizetype>(), 1);
    EXPECT_EQ(triggered.at(0).at(1).value<qsizetype>(), 2);
}

// An event type the listeners do not know, however close to one they know.
class NamedEvent : public MetadataEvent {
public:
    // It derives from MetadataEvent, so a cast to that class succeeds whatever the name says. A
    // listener that went by the class alone would wrongly act on these events.
    NamedEvent(std::string type, std::string url) : MetadataEvent(std::move(url)), type_(std::move(type)) {}
    std::string getInstanceType() const override { return type_; }

private:
    std::string type_;
};

// Runs without a server: the test emits the client's signal itself and looks at what the two
// listeners did with each event.
TEST(EventListeners, OnlyTheirOwnEventsWithGoodUrlsDoAnything) {
    struct Calls : MediaDataRefresher {
        void invalidateData(const QUrl& url, bool terminate) override {
            // The prefix records the terminate flag, and the fully encoded form keeps "%20%5B2%5D"
            // as it was given, so the log can be compared with the event's own text.
            log << (terminate ? "drop+abort " : "drop ") + url.toString(QUrl::FullyEncoded);
        }
        void refreshData(const QUrl& url) override { log << "refresh " + url.toString(QUrl::FullyEncoded); }
        QStringList log;
    } calls;
    EventClient client(kHost, nullptr);
    MetadataEventClient metadata(&client, &calls);
    TimecodeEventClient cues(&client);
    QSignalSpy triggered(&cues, &TimecodeEventClient::cueTriggered);
    // Each row gives an event, the refresher calls it must cause, the number of cue triggers and
    // the warning expected, where null means no warning. Both listeners sit on the same client, so
    // a row covers the reaction of both. A changed file drops its data with terminate false, a
    // removed one with terminate true.
    const struct {
        std::shared_ptr<Event> event;
        QStringList calls;
        int triggers;
        const char* warning;
    } cases[] = {
        {std::make_shared<MetadataAddedEvent>("file:///clip%20%5B2%5D.y4m"),
         {QStringLiteral("refresh file:///clip%20%5B2%5D.y4m")}, 0, nullptr},
        {std::make_shared<MetadataChangedEvent>("file:///bars.y4m"), {QStringLiteral("drop file:///bars.y4m")}, 0,
         nullptr},
        {std::make_shared<MetadataRemovedEvent>("file:///bars.y4m"),
         {QStringLiteral("drop+abort file:///bars.y4m")}, 0, nullptr},
        {std::make_shared<NamedEvent>("Metadata-Changed", "file:///bars.y4m"), {}, 0, nullptr},
        {std::make_shared<NamedEvent>("cuetrigger", "core://cuegroups/1/cues/1"), {}, 0, nullptr},
        {std::make_shared<SlotChangedEvent>(), {}, 0, nullptr},
        // The name of the other kind, without its class.
        {std::make_shared<NamedEvent>("cueTrigger", "core://cuegroups/1/cues/1"), {}, 0,
         "Failed to cast to CueTriggerEvent"},
        {std::make_shared<CueTriggerEvent>("core://cuegroups/3/cues/7"), {}, 1, nullptr},
        {std::make_shared<CueTriggerEvent>("core://playlists/1"), {}, 0, "Invalid cue identifier URL: \"core://playlists/1\""},
        {nullptr, {}, 0, nullptr},
    };
    for (const auto& c : cases) {
        // The last row has no event at all, so its type name cannot be asked for.
        SCOPED_TRACE(c.event ? c.event->getInstanceType() : "null");
        calls.log.clear();
        triggered.clear();
        QtMessageCapture messages;
        // The listeners run inside this emit, so their effects can be checked straight after it
        // without waiting.
        Q_EMIT client.eventReceived(c.event);
        EXPECT_EQ(calls.log, c.calls);
        EXPECT_EQ(triggered.size(), c.triggers);
        if (c.warning)
            EXPECT_EQ(messages.count(QtWarningMsg, QString::fromUtf8(c.warning)), 1);
        else
            EXPECT_EQ(messages.count(QtWarningMsg, QString()), 0);
    }
}

TEST_F(EventClientsTest, MetadataEventsOfTheServerRefreshAndDropTheCachedData) {
    MetadataProvider metadata(kHost, &manager, 1000);
    ThumbnailProvider thumbnails(kHost, &manager, 1000);
    ProviderData data(metadata, thumbnails);
    EventClient client(kHost, &qnam);
    // The listener is connected before the events spy below, and Qt calls slots in the order of
    // connection. Once the spy holds an event, the listener has therefore already handled it, and
    // the drop counts further down can be checked without another wait.
    MetadataEventClient listener(&client, &data);
    QSignalSpy events(&client, &EventClient::eventReceived);
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    QSignalSpy dropped(&metadata, &MetadataProvider::metadataInvalidated);
    QSignalSpy droppedPictures(&thumbnails, &ThumbnailProvider::thumbnailInvalidated);
    // Views ask again for what was dropped.
    QObject::connect(&metadata, &MetadataProvider::metadataInvalidated, [&](const QUrl& url) { metadata.getMetadata(url); });
    ASSERT_NO_FATAL_FAILURE(waitUntilListening(client));
    // Searches all events heard so far, not just the last. Events of other classes, such as those
    // from the probes, give a null cast and are passed over.
    const auto eventFor = [&](const char* type, const std::string& url) {
        for (const QList<QVariant>& args : events) {
            const auto event = args.at(0).value<std::shared_ptr<Event>>();
            const auto meta = std::dynamic_pointer_cast<MetadataEvent>(event);
            if (meta && event->getInstanceType() == type && meta->getMediaUrl() == url)
                return true;
        }
        return false;
    };

    // Added: a new file in a subfolder, with brackets in its name, is fetched at once.
    const QUrl added(QStringLiteral("file:///more/clip%20%5B2%5D.y4m"));
    placeMedia("bars.y4m", "more/clip [2].y4m");
    // Nothing in the test has asked for this file yet, so what fills both caches is the listener's
    // refresh on the added event.
    ASSERT_TRUE(waitFor([&] { return metadata.getMetadataFromCache(added) && thumbnails.getThumbnailFromCache(added); }));
    EXPECT_EQ(metadata.getMetadataFromCache(added)->contentUrl, added.toString(QUrl::FullyEncoded).toStdString());
    EXPECT_EQ(metadata.getMetadataFromCache(added)->duration, 2.0);

    // Changed: the file becomes another clip; its record is dropped and asked for again.
    ASSERT_NE(thumbnails.getThumbnailFromCache(added), nullptr);
    // The count is taken before the file is replaced, so exactly one more record must follow. The
    // durations tell the clips apart: 2.0 from bars, 3.0 from countdown.
    const int recordsBefore = records.size();
    placeMedia("countdown.y4m", "more/clip [2].y4m");
    ASSERT_TRUE(waitFor([&] { return eventFor("metadata-changed", "file:///more/clip%20%5B2%5D.y4m"); }));
    EXPECT_EQ(dropped.size(), 1);
    EXPECT_EQ(droppedPictures.size(), 1);
    ASSERT_TRUE(waitFor([&] { return records.size() == recordsBefore + 1; }));
    ASSERT_NE(metadata.getMetadataFromCache(added), nullptr);
    EXPECT_EQ(metadata.getMetadataFromCache(added)->duration, 3.0);

    // Removed: dropped, and not asked for again by the listener.
    const int sent = manager.requests.size();
    fs::remove(mediaFolder() + "/more/clip [2].y4m");
    ASSERT_TRUE(waitFor([&] { return eventFor("metadata-removed", "file:///more/clip%20%5B2%5D.y4m"); }));
    EXPECT_EQ(dropped.size(), 2);
    EXPECT_EQ(metadata.getMetadataFromCache(added), nullptr);
    // The view asked again; the server no longer knows the file.
    ASSERT_TRUE(waitFor([&] { return manager.finished == manager.requests.size(); }));
    EXPECT_EQ(manager.requests.size(), sent + 1);
    // The answer for a missing file must leave the cache empty, so a late reply cannot bring the
    // old record back.
    EXPECT_EQ(metadata.getMetadataFromCache(added), nullptr);
}

} // namespace
} // namespace tessarine::test
