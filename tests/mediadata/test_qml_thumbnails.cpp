// Thumbnails for QML: an image URL made for a media file shows, in a QML Image on the QML
// manager's engine, the placeholder while nothing is known and then the loopback server's own
// thumbnail of the file; image URLs that name no media, or that come while no session holds an
// aggregator, give nothing.
#include "mediadata_fixture.h"

#include "common/media/mediadataaggregator.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/mediaurltext.h"
#include "common/session/session.h"
#include "common/shell/qmlmanager.h"
#include "common/shell/qmlthumbnailprovider.h"

#include <QtCore/QUrlQuery>
#include <QtGui/QPixmap>
#include <QtNetwork/QNetworkReply>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine::test {
namespace {

// A session of the test's own (its proxies hold the aggregator) and the QML manager's engine.
class SessionScope {
public:
    SessionScope() : session_(new Session()) { Session::initializeWith(session_); }
    // The QML manager is taken down while the session still exists, because images on its engine
    // get their pictures through the session's aggregator. This also runs for a scope that did not
    // initialize the manager, as in the last test.
    ~SessionScope() {
        QMLManager::instance()->deinitialize();
        delete session_;
    }
    Session* session() const { return session_; }

private:
    Session* session_;
};

// A different image URL than the last one: the time item counts milliseconds.
QUrl newImageUrl(const QUrl& mediaUrl, const QUrl& last) {
    // Two calls within the same millisecond give equal URLs, and a QML Image ignores a source
    // equal to the one it has. The loop waits until the time item has moved on; with an empty last
    // URL it returns at once.
    QUrl url = QmlThumbnailProvider::generateUniqueUrl(mediaUrl);
    while (url == last) {
        QTest::qWait(1);
        url = QmlThumbnailProvider::generateUniqueUrl(mediaUrl);
    }
    return url;
}

class QmlThumbnailTest : public MediaServerTest {
protected:
    void SetUp() override {
        MediaServerTest::SetUp();
        if (IsSkipped())
            return;
        startServer();
    }
    // The server's thumbnail of the file, fetched as any HTTP client would.
    QImage serverThumbnail(const char* file) {
        // A network manager of its own keeps this fetch out of the fixture manager's count, which
        // the test expects to be 1 at its end.
        QNetworkAccessManager http;
        const QUrl url(QStringLiteral("http://127.0.0.1/api/core/v1/thumbnails/?file=") +
                       QString::fromLatin1(QUrl::toPercentEncoding(QString::fromUtf8(file))));
        std::unique_ptr<QNetworkReply> reply(http.get(QNetworkRequest(url)));
        // ASSERT cannot be used in a function that returns a value. Data that is not a JPEG gives
        // a null image, which the caller checks.
        EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
        return QImage::fromData(reply->readAll(), "JPG");
    }
};

TEST_F(QmlThumbnailTest, AnImageShowsThePlaceholderThenTheServersThumbnail) {
    const QImage expected = serverThumbnail("file:///bars.y4m");
    ASSERT_FALSE(expected.isNull());
    SessionScope scope;
    scope.session()->mediaLibraryProxy()->setConnection(kHost, &manager);
    MediaDataAggregator* aggregator = scope.session()->mediaDataAggregator();
    QMLManager::instance()->initialize();
    // Qt wants the graphics API chosen before the first window is made. The software renderer
    // needs no GPU.
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);

    QQmlComponent component(QMLManager::instance()->engine());
    // The window has the thumbnail's exact size, so the picture is drawn unscaled and can be
    // compared pixel by pixel. Magenta marks what is not painted yet, and cache: false keeps QML's
    // own pixmap cache out of the way.
    component.setData(
        "import QtQuick\n"
        "Window {\n  width: " +
            QByteArray::number(expected.width()) +
            "; height: " + QByteArray::number(expected.height()) +
            "; color: 'magenta'; visible: true\n"
            "  Image { objectName: 'thumbnail'; anchors.fill: parent; cache: false }\n}\n",
        QUrl(QStringLiteral("qrc:/mediadata/thumbnail.qml")));
    // Declared after the scope, so the window is destroyed before the engine and the session are.
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto* image = window->findChild<QQuickItem*>(QStringLiteral("thumbnail"));
    ASSERT_TRUE(image);
    // The value of Image.Ready in QML, read here through the property system as a plain number.
    constexpr int kReady = 1;

    const QUrl media(QStringLiteral("file:///bars.y4m"));
    // Set up before the first source is assigned, since that assignment leads to the fetch whose
    // end is counted here.
    QSignalSpy pictures(aggregator, &MediaDataAggregator::thumbnailChanged);
    QUrl source = newImageUrl(media, QUrl());
    image->setProperty("source", source);
    ASSERT_TRUE(waitFor([&] { return image->property("status").toInt() == kReady; }));
    const ThumbnailPtr placeholder = aggregator->getPlaceholderThumbnail(media);
    EXPECT_EQ(image->property("sourceSize").toSize(), placeholder->size());

    ASSERT_TRUE(waitFor([&] { return pictures.count() == 1; })) << "no thumbnail from the server";
    // The Image does not reload by itself when the thumbnail arrives. A URL with a new time item
    // makes it ask the provider again for the same media.
    source = newImageUrl(media, source);
    image->setProperty("source", source);
    // The status alone may still be that of the placeholder, so the size has to match as well.
    ASSERT_TRUE(waitFor([&] {
        return image->property("status").toInt() == kReady &&
               image->property("sourceSize").toSize() == expected.size();
    })) << image->property("sourceSize").toSize().width();
    // Drawn one to one, the window shows the server's picture.
    QImage shown;
    // A grab may come before the new picture is drawn, so it is repeated until the corner pixel is
    // no longer the background colour.
    ASSERT_TRUE(waitFor([&] {
        shown = window->grabWindow().convertToFormat(QImage::Format_RGB32);
        return shown.size() == expected.size() && shown.pixel(0, 0) != QColor(Qt::magenta).rgb();
    }));
    const QImage oracle = expected.convertToFormat(QImage::Format_RGB32);
    int differing = 0;
    // Looks at every fifth pixel in both directions, about one in 25.
    for (int y = 0; y < oracle.height(); y += 5)
        for (int x = 0; x < oracle.width(); x += 5) {
            // A pixel counts as different when its three channel differences add up to more than
            // 24: 8+8+8 still passes, 9+8+8 does not. This leaves room for small rounding in
            // decoding and drawing.
            const QColor a = shown.pixelColor(x, y), b = oracle.pixelColor(x, y);
            differing += std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) +
                                     std::abs(a.blue() - b.blue()) >
                                 24
                             ? 1
                             : 0;
        }
    EXPECT_EQ(differing, 0);
    EXPECT_EQ(manager.count("/thumbnails/"), 1) << "the second picture came from the cache";
}

TEST(QmlThumbnailUrls, AMediaUrlSurvivesTheRoundTripWhole) {
    // Each text holds something a careless encoding would damage: "&" and "=" would split the
    // query, "+" may be read as a space, and "%2504d" decoded once too often becomes "%04d".
    const char* const urls[] = {
        "file:///bars.y4m",     "file:///a&b=c.y4m",
        "file:///clip [2].y4m", "file:///shots/take_%2504d.png",
        "file:///x?k=v&l=w",    "file:///caf\xc3\xa9 + more~.png",
    };
    for (const char* text : urls) {
        SCOPED_TRACE(text);
        const QUrl media(QString::fromUtf8(text), QUrl::TolerantMode);
        const QUrl image = QmlThumbnailProvider::generateUniqueUrl(media);
        EXPECT_TRUE(image.toString().startsWith(QStringLiteral("image://thumbnails/?file=")));
        const QUrlQuery query(image);
        // One item for the file and one for the time. An unescaped "&" in "a&b=c.y4m" would make a
        // third.
        EXPECT_EQ(query.queryItems().size(), 2);
        bool number = false;
        query.queryItemValue(QStringLiteral("time")).toLongLong(&number);
        EXPECT_TRUE(number);
        // The marker shows whether parseIdInUrl wrote to its output: it must be replaced on
        // success and, further down, left alone on failure.
        QString file = QStringLiteral("untouched");
        ASSERT_TRUE(QmlThumbnailProvider::parseIdInUrl(image, file));
        EXPECT_EQ(file, encodeMediaUrl(media));
    }
    QString file = QStringLiteral("untouched");
    EXPECT_FALSE(QmlThumbnailProvider::parseIdInUrl(
        QUrl(QStringLiteral("image://thumbnails/?time=5")), file));
    EXPECT_EQ(file, QStringLiteral("untouched"));
}

TEST(QmlThumbnailUrls, NoMediaOrNoAggregatorGivesANullPixmapAndAnyMediaAPicture) {
    // The same provider serves before, during and after the session, so it has to look the session
    // up on each request and cannot keep a pointer to it.
    QmlThumbnailProvider provider;
    // Cutting the prefix leaves the id as the QML engine would pass it, starting at "?file=".
    const QString bars =
        QmlThumbnailProvider::generateUniqueUrl(QUrl(QStringLiteral("file:///bars.y4m")))
            .toString()
            .mid(QmlThumbnailProvider::kUrlPrefix.size());
    QSize size(-1, -1);
    ASSERT_EQ(Session::instance(), nullptr);
    EXPECT_TRUE(provider.requestPixmap(bars, &size, QSize()).isNull()) << "no session";
    {
        SessionScope scope;
        // In turn: an empty id, no file item, a file item without a value, and a media URL under
        // the wrong key.
        for (const char* id : {"", "?time=5", "?file=&time=5", "?other=file%3A%2F%2F%2Fa.y4m"})
            EXPECT_TRUE(provider.requestPixmap(QString::fromLatin1(id), &size, QSize()).isNull())
                << id;
        // No server, no thumbnail: the placeholder, never nothing.
        const QPixmap shown = provider.requestPixmap(bars, &size, QSize(10, 10));
        EXPECT_FALSE(shown.isNull());
        EXPECT_EQ(shown.size(),
                  scope.session()->mediaDataAggregator()->getPlaceholderThumbnail(QUrl())->size());
    }
    EXPECT_TRUE(provider.requestPixmap(bars, &size, QSize()).isNull()) << "the session is gone";
}

} // namespace
} // namespace tessarine::test
