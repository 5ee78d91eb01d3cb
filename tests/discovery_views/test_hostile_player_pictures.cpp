// The live picture of a player card, polled from whichever host sends heartbeats, against
// hosts that answer what no server should: pictures that announce gigapixel sizes and bodies
// without end are refused before they are decoded, told once per address, and the picture
// shown stays empty; a picture within the bounds shows.
#include "discovery_views_support.h"
#include "support/patience.h"

#include "framework/endless_http_peer.h"
#include "framework/hostile_pictures.h"
#include "framework/http_test_server.h"
#include "framework/qt_message_capture.h"

#include "common/shell/boundedpicturenetwork.h"

namespace tessarine::test {
namespace {

const int kPicturePatienceMs = tessarine::testing::patienceMs(20000);
const QByteArray kPictureRoute = "/api/core/dev/players/1/program/thumbnail";

TEST(HostilePlayerPictures, RefusedBeforeDecodingAndToldOncePerAddress) {
    const int edge = BoundedPictureNetworkFactory::kMaxEdge;
    HttpTestServer pictures;
    EndlessHttpPeer endless;
    const struct {
        const char* name;
        QByteArray body; // empty: the endless peer answers
        bool shown;
    } cases[] = {
        {"PNG of 60000 x 60000", pngAnnouncing(60000, 60000), false},
        {"PNG one pixel wider than the bound", pngAnnouncing(quint32(edge + 1), 16), false},
        {"JPEG of 4000 x 4000", jpegAnnouncing(4000, 4000), false},
        {"a body without end", {}, false},
        {"JPEG of 320 x 180", encodedPicture(320, 180, "JPG"), true},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(!c.body.isEmpty() || !c.shown);
        QUrl url;
        if (c.body.isEmpty()) {
            url = QUrl(QStringLiteral("http://127.0.0.1:%1%2")
                           .arg(endless.port())
                           .arg(QString::fromLatin1(kPictureRoute)));
        } else {
            const QByteArray path = "/case" + QByteArray::number(number++) + kPictureRoute;
            const QByteArray body = c.body;
            pictures.on(path, [body](int) {
                return std::optional<HttpTestServer::Response>({200, body});
            });
            url = pictures.url(path);
        }
        QtMessageCapture messages;
        auto window = showDiscoveryWindow("PlayerThumbnail { objectName: 'thumbnail';"
                                          " width: 118; height: 80; refreshInterval: 200;"
                                          " thumbnailUrl: '" +
                                              url.toString().toUtf8() + "' }",
                                          200, 100);
        ASSERT_TRUE(window);
        QQuickItem* thumbnail = findNamed(window->contentItem(), QStringLiteral("thumbnail"));
        QQuickItem* a = findNamed(thumbnail, QStringLiteral("thumbnailImageA"));
        ASSERT_TRUE(a);
        if (c.shown) {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return a->property("status").toInt() == 1; }, kPicturePatienceMs));
            EXPECT_EQ(a->property("implicitWidth").toReal(), 320);
            EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("refused")), 0);
            continue;
        }
        // Polled again and again: every answer fails, and the address is told once.
        const int counter = thumbnail->property("refreshCounter").toInt();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return thumbnail->property("refreshCounter").toInt() >= counter + 3; },
            kPicturePatienceMs));
        ASSERT_TRUE(
            QTest::qWaitFor([&] { return a->property("status").toInt() == 3; }, kPicturePatienceMs));
        EXPECT_EQ(messages.count(QtWarningMsg, QStringLiteral("refused")), 1);
        EXPECT_EQ(a->property("implicitWidth").toReal(), 0);
    }
}

} // namespace
} // namespace tessarine::test
