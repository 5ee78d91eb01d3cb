// The program's per-media HTTP client (the metadata provider over its resource collection)
// driven through the canned-reply manager: a record (200), a refusal (403) and a record the
// server does not have (404), each completed when the test says so.
#include "common/media/mediaurltext.h"
#include "common/media/metadataprovider.h"
#include "common/network/mocknetworkaccessmanager.h"
#include "common/network/networkresourcecollection.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_metadata.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine::test {
namespace {

using Method = MockNetworkAccessManager::Method;

const QUrl kMedia(QStringLiteral("file:///shots/take 1.y4m"));

// Where the metadata of a media URL is asked for: the route, the fully encoded URL as the
// query's value.
QUrl metadataUrl(const QUrl& media) {
    return QUrl(
        QStringLiteral("http://127.0.0.1:80/api/core/v1/metadata/?contentUrl=") +
            QString::fromLatin1(QUrl::toPercentEncoding(encodeMediaUrl(media), QByteArray(), "&")),
        QUrl::TolerantMode);
}

QByteArray recordOf(const QUrl& media) {
    MediaMetadata record;
    record.contentUrl = media.toString().toStdString();
    record.type = MediaType::videoFile;
    record.supported = true;
    return QByteArray::fromStdString(record.toJson().toString());
}

TEST(HttpClientThroughCannedReplies, MetadataProviderByStatus) {
    const struct {
        const char* name;
        QNetworkReply::NetworkError error;
        bool recorded;
        // Asked again afterwards, the provider sends a new request (the fetch has ended).
        bool asksAgain;
    } cases[] = {
        {"200", QNetworkReply::NoError, true, false},
        // Refused: no record, and the fetch waits on for its time-out and retries.
        {"403", QNetworkReply::ContentAccessDenied, false, false},
        {"404", QNetworkReply::ContentNotFoundError, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MockNetworkAccessManager manager;
        MetadataProvider metadata(QStringLiteral("127.0.0.1"), &manager, 1000);
        const auto [reply, complete] =
            manager.addGetReply(metadataUrl(kMedia), recordOf(kMedia), c.error, false);
        QSignalSpy records(&metadata, &MetadataProvider::metadataChanged);

        EXPECT_EQ(metadata.getMetadata(kMedia), nullptr);
        ASSERT_EQ(manager.callCount(Method::Get), 1);
        EXPECT_EQ(manager.requests(Method::Get)[0].url(), metadataUrl(kMedia));
        EXPECT_EQ(reply->request().url(), metadataUrl(kMedia)) << "the canned reply answered";
        // Until the reply completes the fetch runs: asking again sends nothing.
        EXPECT_EQ(metadata.getMetadata(kMedia), nullptr);
        EXPECT_EQ(manager.callCount(Method::Get), 1);

        complete();
        EXPECT_EQ(records.size(), c.recorded ? 1 : 0);
        const MediaMetadataPtr cached = metadata.getMetadataFromCache(kMedia);
        ASSERT_EQ(cached != nullptr, c.recorded);
        if (cached) {
            EXPECT_EQ(cached->type, MediaType::videoFile);
            EXPECT_EQ(records[0][0].toUrl(), kMedia);
        }
        EXPECT_EQ(metadata.getMetadata(kMedia) != nullptr, c.recorded);
        EXPECT_EQ(manager.callCount(Method::Get), c.asksAgain ? 2 : 1);
    }
}

// A refusal is no answer: the collection sends the request again on each time-out, up to its
// retry limit, and then reports the name as not found.
TEST(HttpClientThroughCannedReplies, ARefusalIsRetriedUpToTheLimitThenNotFound) {
    MockNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:80/api/core/v1/thumbnails/?file=a"));
    const auto [reply, complete] =
        manager.addGetReply(url, "Forbidden", QNetworkReply::ContentAccessDenied, false);
    NetworkResourceCollection collection(&manager, 2, 1);
    QSignalSpy received(&collection, &NetworkResourceCollection::dataReceived);
    QSignalSpy notFound(&collection, &NetworkResourceCollection::dataNotFound);
    collection.fetch(QStringLiteral("a"), url);
    int answered = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Each request the collection sends is refused as it arrives.
            for (; answered < manager.callCount(Method::Get); ++answered)
                complete();
            return notFound.size() == 1;
        },
        tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(manager.callCount(Method::Get), 3);
    EXPECT_EQ(received.size(), 0);
    EXPECT_EQ(notFound[0][0].toString(), QStringLiteral("a"));
    for (const QNetworkRequest& request : manager.requests(Method::Get))
        EXPECT_EQ(request.url(), url);
}

// A canned reply that finishes inside the request is over before the collection listens: it
// hears nothing and waits for its time-out, as it would for a reply that never comes.
TEST(HttpClientThroughCannedReplies, AReplyFinishedInsideTheRequestIsNotHeard) {
    MockNetworkAccessManager manager;
    const QUrl url(QStringLiteral("http://127.0.0.1:80/api/core/v1/thumbnails/?file=b"));
    manager.addGetReply(url, "picture", QNetworkReply::NoError, true);
    QSignalSpy announced(&manager, &AbstractNetworkAccessManager::finished);
    NetworkResourceCollection collection(&manager, 0, 1);
    QSignalSpy received(&collection, &NetworkResourceCollection::dataReceived);
    QSignalSpy notFound(&collection, &NetworkResourceCollection::dataNotFound);
    collection.fetch(QStringLiteral("b"), url);
    EXPECT_EQ(announced.size(), 1);
    ASSERT_TRUE(QTest::qWaitFor([&] { return notFound.size() == 1; },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(received.size(), 0);
}

} // namespace
} // namespace tessarine::test
