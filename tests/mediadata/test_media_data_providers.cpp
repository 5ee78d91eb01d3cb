// The thumbnail and metadata providers against the loopback server's per-media routes (demo
// media, an image sequence and a subfolder), and against a small HTTP peer for the answers the
// server never gives (bodies that are no record or no picture, replies that never come).
#include "mediadata_fixture.h"

#include "framework/http_test_server.h"
#include "framework/qt_message_capture.h"

#include "common/media/mediaurltext.h"
#include "common/media/mediaresourcefetcher.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_metadata.h"

#include <QtCore/QBuffer>
#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>

#include <csignal>
#include <fstream>

namespace tessarine::test {
namespace {

// Builds a body that the metadata provider accepts: a record turned into JSON, with its own URL,
// its type and the supported flag set.
QByteArray recordOf(const QUrl& url, MediaType type) {
    MediaMetadata record;
    record.contentUrl = url.toString().toStdString();
    record.type = type;
    record.supported = true;
    return QByteArray::fromStdString(record.toJson().toString());
}

// Encodes a small picture in memory. JPEG does not keep colours exactly, so the test that uses it
// compares the size, 32 by 18, and not the pixels.
QByteArray jpegPicture() {
    QImage picture(32, 18, QImage::Format_RGB32);
    picture.fill(QColor(10, 200, 30));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The image can only be saved to a device that is already open for writing; the buffer then
    // fills the byte array it was given.
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "JPG");
    return bytes;
}

// The request target that asks the peer for url on route ("thumbnails", "metadata").
QByteArray targetOf(const char* route, const char* item, const QUrl& url) {
    // This must match the provider's request byte for byte, or the peer's handler is not the one
    // that answers. The URL is encoded once into its key and the key once more into the query, so
    // the space in "clip [2].y4m" becomes "%20" and then "%2520".
    return QByteArray("/api/core/v1/") + route + "/?" + item + "=" +
           QUrl::toPercentEncoding(encodeMediaUrl(url), QByteArray(), "&");
}

class ProviderServerTest : public MediaServerTest {
protected:
    void SetUp() override {
        MediaServerTest::SetUp();
        if (!IsSkipped())
            startServer();
    }
    // Reads the whole file of recorded requests. If it cannot be opened the result is an empty
    // string, so a search in it fails and does not pass by accident.
    std::string record() const {
        std::ifstream in(folder.file("record"));
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(ProviderServerTest, OneRequestPerMediaWhileItRunsThenTheCacheAnswers) {
    MetadataProvider metadata(kHost, &manager, 1000);
    ThumbnailProvider thumbnails(kHost, &manager, 1000);
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    QSignalSpy pictures(&thumbnails, &ThumbnailProvider::thumbnailChanged);
    const struct {
        const char* url;
        MediaType type;
        bool hasThumbnail;
    } cases[] = {
        {"file:///bars.y4m", MediaType::videoFile, true},
        {"file:///tone.wav", MediaType::audioFile, false},
        {"file:///logo.png", MediaType::imageFile, true},
        {"file:///shots/take_%2504d.png", MediaType::imageSequence, true},
        {"file:///stills/night/frame_0001.png", MediaType::imageFile, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const QUrl url = media(c.url);
        // This one number is the baseline for the requests sent and for those finished, which is
        // right only if no fetch is still running when a pass begins.
        const int before = manager.requests.size();
        const int recordsBefore = records.size();
        const int picturesBefore = pictures.size();
        EXPECT_EQ(metadata.getMetadata(url), nullptr);
        EXPECT_EQ(metadata.getMetadata(url), nullptr);
        EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
        EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
        // Four calls make two requests: the second call for each kind finds a fetch already
        // running and joins it.
        EXPECT_EQ(manager.requests.size(), before + 2);
        ASSERT_TRUE(waitFor([&] { return manager.finished == before + 2; }));
        ASSERT_EQ(records.size(), recordsBefore + 1);
        EXPECT_EQ(records.last().at(0).toUrl(), url);
        const MediaMetadataPtr record = metadata.getMetadata(url);
        ASSERT_NE(record, nullptr);
        // The signal carries the very object that went into the cache, so a listener and a later
        // caller share one record.
        EXPECT_EQ(record, records.last().at(1).value<MediaMetadataPtr>());
        EXPECT_EQ(record->type, c.type);
        // The record names the media by the URL text it was asked for, percent escapes included.
        EXPECT_EQ(record->contentUrl, c.url);
        // For a media without a thumbnail this read is itself the new request that the other
        // branch counts.
        const ThumbnailPtr picture = thumbnails.getThumbnail(url);
        if (c.hasThumbnail) {
            ASSERT_EQ(pictures.size(), picturesBefore + 1);
            ASSERT_NE(picture, nullptr);
            EXPECT_FALSE(picture->isNull());
            EXPECT_EQ(picture, pictures.last().at(1).value<ThumbnailPtr>());
            // Both come from the cache now.
            EXPECT_EQ(manager.requests.size(), before + 2);
        } else {
            // The server has none (404): nothing kept, and the next request asks again.
            EXPECT_EQ(pictures.size(), picturesBefore);
            EXPECT_EQ(picture, nullptr);
            EXPECT_EQ(manager.requests.size(), before + 3);
            // Lets the extra request finish inside this pass, as the next pass takes its baseline
            // from the count of requests sent.
            ASSERT_TRUE(waitFor([&] { return manager.finished == before + 3; }));
            EXPECT_EQ(thumbnails.getThumbnailFromCache(url), nullptr);
        }
    }
    // The image sequence's URL went out with its "%" encoded twice.
    EXPECT_NE(record().find("http GET /api/core/v1/metadata/?contentUrl=file%3A%2F%2F%2Fshots%2Ftake_%252504d.png"),
              std::string::npos);
    EXPECT_NE(record().find("http GET /api/core/v1/thumbnails/?file=file%3A%2F%2F%2Fshots%2Ftake_%252504d.png"),
              std::string::npos);
}

TEST_F(ProviderServerTest, AMissingMediaIsNeverCachedAndAskedForAgain) {
    MetadataProvider metadata(kHost, &manager, 1000);
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    const QUrl url = media("file:///missing.y4m");
    // The second round shows that a failure leaves nothing behind, neither a cached record nor a
    // mark that would hold back another request.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        EXPECT_EQ(metadata.getMetadata(url), nullptr);
        EXPECT_EQ(manager.requests.size(), attempt);
        ASSERT_TRUE(waitFor([&] { return manager.finished == attempt; }));
        // Reading from the cache sends nothing, as the exact request count in the next round
        // confirms.
        EXPECT_EQ(metadata.getMetadataFromCache(url), nullptr);
    }
    EXPECT_EQ(records.size(), 0);
}

TEST_F(ProviderServerTest, AServerThatNeverAnswersIsAskedAgainAndTheGuiThreadNeverWaits) {
    ThumbnailProvider thumbnails(kHost, &manager, 1000);
    QSignalSpy pictures(&thumbnails, &ThumbnailProvider::thumbnailChanged);
    const QUrl url = media("file:///countdown.y4m");
    // The process id is kept apart from the server object so that the guard below can signal the
    // process on its own.
    const pid_t pid = server->pid();
    ASSERT_TRUE(server->pause());
    // A failed assertion returns from the test at once, and this destructor then still wakes the
    // server process. After a normal run it sends the signal a second time, which changes nothing
    // for a process that is already running.
    struct Resume {
        pid_t pid;
        ~Resume() { ::kill(pid, SIGCONT); }
    } resume{pid};
    {
        // The watch lives in its own block, so it measures only the time during which the server
        // is paused.
        GuiThreadWatch watch;
        EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
        EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
        EXPECT_EQ(manager.requests.size(), 1);
        // After the reply's time-out the request goes out once more.
        ASSERT_TRUE(waitFor([&] { return manager.requests.size() == 2; }, std::chrono::seconds(20)));
        // Asking during the retry joins it like the first attempt: the count stays at 2.
        EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
        EXPECT_EQ(manager.requests.size(), 2);
        EXPECT_EQ(pictures.size(), 0);
        EXPECT_TRUE(watch.neverStalled()) << "waited " << watch.longestWaitMs() << " ms";
    }
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    // Once the server runs again the fetch that was waiting completes by itself, with no further
    // call to the provider.
    ASSERT_TRUE(waitFor([&] { return pictures.size() == 1; }));
    EXPECT_NE(thumbnails.getThumbnail(url), nullptr);
}

TEST(ProviderRequests, TheKeyIsEncodedTwiceIntoTheQuery) {
    MetadataProvider unused(kHost, nullptr, 1000);
    // The host is a bare IPv6 address, and the request URL has to put brackets around it, as the
    // expected text below shows.
    MediaResourceFetcher fetcher(QStringLiteral("/api/core/v1/thumbnails/"), QStringLiteral("file"),
                                 QStringLiteral("::1"), nullptr);
    fetcher.setPort(8080);
    // The key is the URL's encoded text, and the query encodes that key again. "é" is two bytes in
    // UTF-8, so it becomes "%C3%A9" and then "%25C3%25A9". A plain "&" in a name stays as it is in
    // the key and turns into "%26" in the query, where it would otherwise end the parameter. The
    // "%3D" in the query case is decoded in the key, so it is encoded only once.
    const struct {
        const char* url;
        const char* key;
        const char* query;
    } cases[] = {
        {"file:///bars.y4m", "file:///bars.y4m", "file=file%3A%2F%2F%2Fbars.y4m"},
        {"file:///clip [2].y4m", "file:///clip%20%5B2%5D.y4m", "file=file%3A%2F%2F%2Fclip%2520%255B2%255D.y4m"},
        {"file:///shots/take_%2504d.png", "file:///shots/take_%2504d.png",
         "file=file%3A%2F%2F%2Fshots%2Ftake_%252504d.png"},
        {"file:///a=b&c~d.png", "file:///a=b&c~d.png", "file=file%3A%2F%2F%2Fa%3Db%26c~d.png"},
        {"file:///x?k%3Dv", "file:///x?k=v", "file=file%3A%2F%2F%2Fx%3Fk%3Dv"},
        {"file:///caf\xc3\xa9.png", "file:///caf%C3%A9.png", "file=file%3A%2F%2F%2Fcaf%25C3%25A9.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(encodeMediaUrl(media(c.url)), QString::fromUtf8(c.key));
        const QUrl request = fetcher.requestUrl(media(c.url));
        // The fully encoded form is needed for the comparison, since Qt's default text form may
        // show some escapes decoded.
        EXPECT_EQ(request.toString(QUrl::FullyEncoded),
                  QStringLiteral("http://[::1]:8080/api/core/v1/thumbnails/?") + QString::fromUtf8(c.query));
    }
}

TEST(ProviderRequests, AnEmptyUrlIsNeitherAnsweredNorRequested) {
    CountingNetworkAccessManager manager;
    MetadataProvider metadata(kHost, &manager, 1000);
    ThumbnailProvider thumbnails(kHost, &manager, 1000);
    EXPECT_EQ(metadata.getMetadata(QUrl()), nullptr);
    EXPECT_EQ(thumbnails.getThumbnail(QUrl()), nullptr);
    // The manager counts a request when it is sent, so an empty list right after the calls is
    // proof enough and nothing has to be waited for.
    EXPECT_TRUE(manager.requests.isEmpty());
}

// The peer answers in turn: a body that is no record or no picture, then a good one.
TEST(ProviderFailures, AnAnswerThatIsNoRecordOrPictureIsNotKeptAndAskedForAgain) {
    HttpTestServer peer;
    const QUrl url = media("file:///clip [2].y4m");
    // Two ways to fail come before the good answer: text that does not parse, and valid JSON that
    // is an array where a record is an object.
    const QList<QByteArray> metadataBodies = {"not JSON at all", "[1, 2]", recordOf(url, MediaType::videoFile)};
    const QList<QByteArray> thumbnailBodies = {"not a picture", jpegPicture()};
    peer.on(targetOf("metadata", "contentUrl", url), [&](int number) {
        // Request numbers start at 0 and pick the body. Past the end of the list value() gives an
        // empty body instead of reading out of range.
        return std::optional<HttpTestServer::Response>({200, metadataBodies.value(number)});
    });
    peer.on(targetOf("thumbnails", "file", url), [&](int number) {
        return std::optional<HttpTestServer::Response>({200, thumbnailBodies.value(number)});
    });
    CountingNetworkAccessManager manager;
    MetadataProvider metadata(kHost, &manager, 1000);
    ThumbnailProvider thumbnails(kHost, &manager, 1000);
    // Sends the requests to the peer's port, which is not known until the peer is up.
    metadata.setPort(peer.url("/").port());
    thumbnails.setPort(peer.url("/").port());
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    QSignalSpy pictures(&thumbnails, &ThumbnailProvider::thumbnailChanged);

    for (int answer = 0; answer < 2; ++answer) {
        EXPECT_EQ(metadata.getMetadata(url), nullptr);
        // A rejected answer emits no signal, so the finished count is the only thing to wait on.
        ASSERT_TRUE(waitFor([&] { return manager.finished == answer + 1; }));
        EXPECT_EQ(records.size(), 0);
        EXPECT_EQ(metadata.getMetadataFromCache(url), nullptr);
    }
    EXPECT_EQ(metadata.getMetadata(url), nullptr);
    ASSERT_TRUE(waitFor([&] { return records.size() == 1; }));
    ASSERT_NE(metadata.getMetadata(url), nullptr);
    EXPECT_EQ(metadata.getMetadata(url)->type, MediaType::videoFile);

    EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
    // The metadata took three requests, so the first thumbnail request is the fourth to finish.
    ASSERT_TRUE(waitFor([&] { return manager.finished == 4; }));
    EXPECT_EQ(pictures.size(), 0);
    EXPECT_EQ(thumbnails.getThumbnailFromCache(url), nullptr);
    EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
    ASSERT_TRUE(waitFor([&] { return pictures.size() == 1; }));
    // The URL with brackets finds its answers in the cache, though its key reads back as
    // another URL.
    EXPECT_EQ(pictures.last().at(0).toUrl(), url);
    ASSERT_NE(thumbnails.getThumbnail(url), nullptr);
    // The size is that of the picture the peer sent, so the provider keeps it unscaled.
    EXPECT_EQ(thumbnails.getThumbnail(url)->size(), QSize(32, 18));
    // Three metadata and two thumbnail requests. The reads after each success came from the cache
    // and added none.
    EXPECT_EQ(manager.requests.size(), 5);
}

TEST(ProviderFailures, InvalidatingARunningFetchAbortsItAndTheNextRequestAsksAgain) {
    HttpTestServer peer;
    const QUrl url = media("file:///slow.y4m");
    peer.on(targetOf("metadata", "contentUrl", url), [&](int number) {
        // The first request is never answered.
        return number == 0 ? std::nullopt
                           : std::optional<HttpTestServer::Response>({200, recordOf(url, MediaType::videoFile)});
    });
    CountingNetworkAccessManager manager;
    MetadataProvider metadata(kHost, &manager, 1000);
    metadata.setPort(peer.url("/").port());
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    QSignalSpy invalidated(&metadata, &MetadataProvider::metadataInvalidated);
    EXPECT_EQ(metadata.getMetadata(url), nullptr);
    // Waits until the peer has received the request, so that the fetch is really under way when it
    // is invalidated.
    ASSERT_TRUE(waitFor([&] { return peer.count(targetOf("metadata", "contentUrl", url)) == 1; }));
    // With false the running fetch is left alone, and the next ask joins it and sends nothing.
    metadata.invalidateMetadata(url, false);
    EXPECT_EQ(metadata.getMetadata(url), nullptr);
    EXPECT_EQ(manager.requests.size(), 1) << "the fetch still runs";
    // With true the fetch is aborted and forgotten, so the next ask sends a second request, the
    // one the peer answers.
    metadata.invalidateMetadata(url, true);
    EXPECT_EQ(invalidated.size(), 0) << "nothing was cached";
    EXPECT_EQ(metadata.getMetadata(url), nullptr);
    EXPECT_EQ(manager.requests.size(), 2);
    ASSERT_TRUE(waitFor([&] { return records.size() == 1; }));
    EXPECT_NE(metadata.getMetadataFromCache(url), nullptr);
}

TEST(ProviderFailures, ARequestNeverAnsweredIsSentFourTimesThenTheNextAskStartsAgain) {
    HttpTestServer peer;
    const QUrl url = media("file:///silent.y4m");
    peer.on(targetOf("metadata", "contentUrl", url), [](int) { return std::nullopt; });
    CountingNetworkAccessManager manager;
    MetadataProvider metadata(kHost, &manager, 1000);
    metadata.setPort(peer.url("/").port());
    QtMessageCapture messages;
    const QString gaveUp = QStringLiteral("No reply after requesting data for url: ");
    // Asked on and on, as a view that repaints: one fetch with its three retries, 5 s apart,
    // then a new fetch once the first has given up.
    ASSERT_TRUE(waitFor(
        [&] {
            // The poll itself does the asking, over and over. As long as a fetch is alive these
            // calls send nothing, so the count grows only by retries and by the new fetch.
            EXPECT_EQ(metadata.getMetadata(url), nullptr);
            // One first send and three retries make four, so the fifth request belongs to the
            // second fetch. The three gaps of 5 s take 15 s, which leaves ample room within the
            // limit of 60 s.
            return manager.requests.size() == 5;
        },
        std::chrono::seconds(60)));
    // Only the first fetch has given up by now; the second has just begun.
    EXPECT_EQ(messages.count(QtWarningMsg, gaveUp), 1);
    EXPECT_EQ(metadata.getMetadataFromCache(url), nullptr);
}

TEST(ProviderCache, TheLeastRecentlyUsedRecordGoesQuietlyAndAConnectionDropsTheRest) {
    HttpTestServer peer;
    const auto urlOf = [](int i) { return QUrl(QStringLiteral("file:///clip%1.y4m").arg(i)); };
    const int entries = MetadataProvider::kCacheEntries;
    // Pins the capacity, so that a change to the constant is noticed here.
    ASSERT_EQ(entries, 100);
    // The loop includes the end value: 101 routes, clips 0 to 100, one more than the cache holds.
    // The handler copies i because it runs long after the loop variable is gone.
    for (int i = 0; i <= entries; ++i)
        peer.on(targetOf("metadata", "contentUrl", urlOf(i)), [&, i](int) {
            return std::optional<HttpTestServer::Response>({200, recordOf(urlOf(i), MediaType::videoFile)});
        });
    CountingNetworkAccessManager manager;
    MetadataProvider metadata(kHost, &manager, 1000);
    metadata.setPort(peer.url("/").port());
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    QSignalSpy invalidated(&metadata, &MetadataProvider::metadataInvalidated);
    // Clips 0 to 99 fill the cache exactly, so nothing has to be dropped yet.
    for (int i = 0; i < entries; ++i)
        metadata.getMetadata(urlOf(i));
    ASSERT_TRUE(waitFor([&] { return records.size() == entries; }));
    // Clip 0 is used again; clip 1 is now the least recently used.
    ASSERT_NE(metadata.getMetadata(urlOf(0)), nullptr);
    // Clip 100 is the 101st record and pushes one out. Clip 0 was read just before, so clip 1 has
    // to go.
    metadata.getMetadata(urlOf(entries));
    ASSERT_TRUE(waitFor([&] { return records.size() == entries + 1; }));
    // Dropping a record for lack of room is not announced; the signal is kept for invalidation.
    EXPECT_EQ(invalidated.size(), 0);
    EXPECT_EQ(metadata.getMetadataFromCache(urlOf(1)), nullptr);
    EXPECT_NE(metadata.getMetadataFromCache(urlOf(0)), nullptr);
    const int sent = manager.requests.size();
    EXPECT_EQ(metadata.getMetadata(urlOf(1)), nullptr);
    EXPECT_EQ(manager.requests.size(), sent + 1);
    // Bringing clip 1 back pushes out the next in line, clip 2, which is why clip 2 is missing
    // from the announcements below.
    ASSERT_TRUE(waitFor([&] { return records.size() == entries + 2; }));

    // A new connection announces every cached URL once the cache is already empty.
    QSet<QUrl> announced;
    bool emptyWhenAnnounced = true;
    QObject::connect(&metadata, &MetadataProvider::metadataInvalidated, [&](const QUrl& url) {
        announced.insert(url);
        // One record still found in the cache turns this false for good, whatever the later
        // signals show.
        emptyWhenAnnounced = emptyWhenAnnounced && metadata.getMetadataFromCache(url) == nullptr;
    });
    // The host and manager are the same as before, yet setting the connection still empties the
    // cache.
    metadata.setConnection(kHost, &manager);
    // The cache was full, so 100 different URLs are announced: clip 0, clip 1 and clips 3 to 100.
    EXPECT_EQ(announced.size(), entries);
    EXPECT_TRUE(emptyWhenAnnounced);
    EXPECT_FALSE(announced.contains(urlOf(2)));
    EXPECT_TRUE(announced.contains(urlOf(1)));
}

} // namespace
} // namespace tessarine::test
