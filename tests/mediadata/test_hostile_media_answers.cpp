// The thumbnail and metadata providers against peers that answer what no server should:
// pictures announcing gigapixel sizes (a small file that decodes to gigabytes), bodies without
// end, and more large pictures than the cache should keep.
#include "mediadata_fixture.h"

#include "framework/endless_http_peer.h"
#include "framework/hostile_pictures.h"
#include "framework/http_test_server.h"
#include "framework/qt_message_capture.h"

#include "common/media/mediaurltext.h"
#include "common/media/metadataprovider.h"
#include "common/media/thumbnailprovider.h"
#include "common/network/networkresourcecollection.h"

#include <QtGui/QPixmap>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Each test runs the real providers against a peer on the loopback address, with the counting
// manager between them. A first ask returns null and starts a request; the test then waits for a
// reply, signal or warning and checks what was kept. The provider must be given the peer's port
// before that first ask.
const QString kPeerHost = QStringLiteral("127.0.0.1");

// The result has to equal the request target the provider sends, since the peer's answers are
// registered under it. Percent encoding keeps the media URL a single query value: a ':' becomes
// %3A and a '/' becomes %2F.
QByteArray peerTargetOf(const char* route, const char* item, const QUrl& url) {
    return QByteArray("/api/core/v1/") + route + "/?" + item + "=" +
           QUrl::toPercentEncoding(encodeMediaUrl(url), QByteArray(), "&");
}

TEST(HostileThumbnails, PicturesAnnouncingMoreThanTheBoundAreRefusedBeforeDecoding) {
    const int edge = ThumbnailProvider::kMaxEdge;
    const QString refused = QStringLiteral("Thumbnail refused");
    // A thumbnail is a JPEG: another picture, however large, is never decoded.
    const QString noJpeg = QStringLiteral("Thumbnail is no JPEG picture");
    // The text in told picks the branch below: a warning to expect, or a kept picture when empty.
    // Width and height each get a row one pixel past the bound, so a check of only one of them
    // would fail. The last row is exactly edge wide and must pass.
    const struct {
        const char* name;
        QByteArray body;
        QString told; // empty: the picture is kept
    } cases[] = {
        {"JPEG of 60000 x 60000", jpegAnnouncing(60000, 60000), refused},
        {"JPEG of 4000 x 4000 (within the decoder's own allocation bound)",
         jpegAnnouncing(4000, 4000), refused},
        {"JPEG one pixel wider than the bound", jpegAnnouncing(quint16(edge + 1), 16), refused},
        {"JPEG one pixel higher than the bound", jpegAnnouncing(16, quint16(edge + 1)), refused},
        {"PNG of 60000 x 60000", pngAnnouncing(60000, 60000), noJpeg},
        {"PNG of 4000 x 4000", pngAnnouncing(4000, 4000), noJpeg},
        {"JPEG at the bound", encodedPicture(edge, edge / 2, "JPG"), QString()},
    };
    HttpTestServer peer;
    // Declared before the provider that takes its address, so it is destroyed after it.
    CountingNetworkAccessManager manager;
    ThumbnailProvider thumbnails(kPeerHost, &manager, 1000);
    thumbnails.setPort(peer.url("/").port());
    int pictures = 0;
    QObject::connect(&thumbnails, &ThumbnailProvider::thumbnailChanged, [&] { ++pictures; });
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.body.isEmpty());
        // A new URL for each case, clip0.mov, clip1.mov and so on, so no earlier answer can stand
        // in for this one.
        const QUrl url(QStringLiteral("file:///clip%1.mov").arg(number++));
        peer.on(peerTargetOf("thumbnails", "file", url), [&](int) {
            return std::optional<HttpTestServer::Response>({200, c.body});
        });
        QtMessageCapture messages;
        const int before = manager.finished;
        const int picturesBefore = pictures;
        EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
        // The wait is on the finished reply, not on thumbnailChanged, because a refused picture
        // raises no signal.
        ASSERT_TRUE(waitFor([&] { return manager.finished == before + 1; }));
        const ThumbnailPtr kept = thumbnails.getThumbnailFromCache(url);
        if (c.told.isEmpty()) {
            EXPECT_EQ(pictures, picturesBefore + 1);
            ASSERT_NE(kept, nullptr);
            EXPECT_EQ(kept->size(), QSize(edge, edge / 2));
            EXPECT_EQ(messages.count(QtWarningMsg, refused), 0);
        } else {
            EXPECT_EQ(pictures, picturesBefore);
            EXPECT_EQ(kept, nullptr);
            EXPECT_EQ(messages.count(QtWarningMsg, c.told), 1);
        }
    }
}

// Pictures of 4 MiB each, more than the cache's budget holds: the least recently used go, and
// what stays is within the budget.
TEST(HostileThumbnails, TheCacheKeepsLargePicturesWithinItsBudget) {
    const int side = 1024;
    // One decoded picture takes 1024 * 1024 * 4 / 1024 = 4096 KiB, whatever the size of its JPEG
    // body. A budget of 40960 KiB, for example, would give held = 10 and count = 18, so eight
    // pictures have to go.
    const int held = ThumbnailProvider::kCacheKiB / (side * side * 4 / 1024);
    const int count = held + 8;
    const QByteArray body = encodedPicture(side, side, "JPG");
    HttpTestServer peer;
    const auto urlOf = [](int i) {
        return QUrl(QStringLiteral("file:///large%1.mov").arg(i));
    };
    for (int i = 0; i < count; ++i)
        peer.on(peerTargetOf("thumbnails", "file", urlOf(i)), [&](int) {
            return std::optional<HttpTestServer::Response>({200, body});
        });
    CountingNetworkAccessManager manager;
    ThumbnailProvider thumbnails(kPeerHost, &manager, 1000);
    thumbnails.setPort(peer.url("/").port());
    int pictures = 0;
    QObject::connect(&thumbnails, &ThumbnailProvider::thumbnailChanged, [&] { ++pictures; });
    for (int i = 0; i < count; ++i) {
        thumbnails.getThumbnail(urlOf(i));
        // Waiting for each picture before asking for the next fixes the order of arrival, which
        // makes picture 0 the oldest and the last one the newest.
        ASSERT_TRUE(waitFor([&] { return pictures == i + 1; }));
    }
    int cached = 0;
    for (int i = 0; i < count; ++i)
        cached += thumbnails.getThumbnailFromCache(urlOf(i)) ? 1 : 0;
    EXPECT_LE(cached, held);
    // The lower bound allows one picture less than the division gives, but fails a cache that
    // empties itself instead of dropping single entries.
    EXPECT_GE(cached, held - 1);
    EXPECT_NE(thumbnails.getThumbnailFromCache(urlOf(count - 1)), nullptr);
    EXPECT_EQ(thumbnails.getThumbnailFromCache(urlOf(0)), nullptr);
}

// A body without end is dropped once it passes the bound, with one warning, and the next ask
// sends a new request.
TEST(HostileResourceAnswers, ABodyWithoutEndIsDroppedAtItsBound) {
    EndlessHttpPeer peer;
    CountingNetworkAccessManager manager;
    MetadataProvider metadata(kPeerHost, &manager, 1000);
    ThumbnailProvider thumbnails(kPeerHost, &manager, 1000);
    metadata.setPort(peer.port());
    thumbnails.setPort(peer.port());
    QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);
    QSignalSpy pictures(&thumbnails, &ThumbnailProvider::thumbnailChanged);
    const QUrl url(QStringLiteral("file:///endless.mov"));
    const QString dropped = QStringLiteral("dropped: longer than");
    QtMessageCapture messages;
    EXPECT_EQ(metadata.getMetadata(url), nullptr);
    EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
    // Two warnings, one from each provider, since both ask for the same URL through the same
    // manager.
    ASSERT_TRUE(waitFor([&] { return messages.count(QtWarningMsg, dropped) == 2; }));
    EXPECT_EQ(manager.requests.size(), 2);
    EXPECT_EQ(metadata.getMetadata(url), nullptr);
    EXPECT_EQ(thumbnails.getThumbnail(url), nullptr);
    // Checked without waiting: the second asks must reach the manager at once, taking the count
    // from 2 to 4. A provider that remembered the dropped answer, or still held its request as
    // pending, would leave it at 2.
    EXPECT_EQ(manager.requests.size(), 4);
    ASSERT_TRUE(waitFor([&] { return messages.count(QtWarningMsg, dropped) == 4; }));
    // Checked only after all four drops, so a partial body passed on in either round would show
    // here.
    EXPECT_EQ(records.size(), 0);
    EXPECT_EQ(pictures.size(), 0);
    EXPECT_GE(peer.connections, 4);
}

} // namespace
} // namespace tessarine::test
