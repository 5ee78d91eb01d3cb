/*
 * Runs the network classes against an HttpTestServer and a real event loop. NetworkTest wraps a
 * QNetworkAccessManager in a NetworkAccessManager, and its tests follow replies from request to
 * release, including who keeps them alive. The ResourceCollectionTest fixtures put a
 * NetworkResourceCollection on top and watch its dataReceived and dataNotFound signals through
 * spies. Answers, time-outs and deferred deletes need a running event loop, so the tests wait for
 * a condition or flush deletes before they check a result.
 */
#include "common/network/networkaccessmanager.h"
#include "common/network/networkresourcecollection.h"

#include "http_test_server.h"
#include "qt_message_capture.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <memory>

#include <QtCore/QCoreApplication>
#include <QtNetwork/QNetworkAccessManager>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

using namespace tessarine;
using test::HttpTestServer;

namespace {

using Response = HttpTestServer::Response;

// The handler ignores the request number it is given. It captures by copy, since it is called long
// after status and body have left this scope.
HttpTestServer::Handler always(int status, QByteArray body = {}) {
    return [=](int) { return std::optional<Response>(Response{status, body}); };
}
// An empty optional leaves the request without an answer, which is how the tests bring about a
// time-out.
HttpTestServer::Handler never() {
    return [](int) { return std::optional<Response>(); };
}

// Runs the event loop until the condition holds; false if it never does within the patience.
bool waitUntil(const std::function<bool()>& condition, int patienceMs = 20000) {
    return QTest::qWaitFor(condition, tessarine::testing::patienceMs(patienceMs));
}

void flushDeletes() {
    // deleteLater() only posts an event, and processEvents() on its own does not deliver deferred
    // deletes outside a running event loop. They are sent explicitly, with nullptr meaning every
    // receiver.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

class NetworkTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: first the wrapper, then the Qt manager it points to,
    // then the server.
    HttpTestServer server;
    QNetworkAccessManager qtManager;
    NetworkAccessManager manager{&qtManager};
};

TEST_F(NetworkTest, ReplyHandlerRunsBeforeTheManagersAndReplyOutlivesNoHandling) {
    server.on("/hello", always(200, "hello body"));
    QStringList order;
    // A QPointer does not keep the reply alive and turns null when it is deleted, so it can show
    // both that the reply still exists and that it is gone.
    QPointer<AbstractNetworkReply> watched;
    QByteArray body;
    QObject::connect(&manager, &AbstractNetworkAccessManager::finished, [&](NetworkReplyPtr reply) {
        order << "manager";
        EXPECT_EQ(reply.data(), watched.data());
        body = reply->readAll();
    });
    {
        // The answer cannot arrive before the event loop runs, so the handler is connected in time
        // even though the request has started. The end of the block then drops the test's own
        // reference.
        NetworkReplyPtr reply = manager.get(QNetworkRequest(server.url("/hello")));
        watched = reply.data();
        QObject::connect(reply.data(), &AbstractNetworkReply::finished, [&] { order << "reply"; });
    }
    // Nobody holds the reply but the relay, which still announces it with a live reply.
    ASSERT_TRUE(waitUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (QStringList{"reply", "manager"}));
    EXPECT_EQ(body, "hello body");
    flushDeletes();
    EXPECT_TRUE(watched.isNull()) << "the reply is freed once handled";
}

TEST_F(NetworkTest, KeptReplyIsFreedWhenItsLastHolderLetsGo) {
    server.on("/a", always(200, "abc"));
    NetworkReplyPtr reply = manager.get(QNetworkRequest(server.url("/a")));
    QPointer<AbstractNetworkReply> watched = reply.data();
    // Connected before the loop runs, so the signal cannot be missed.
    QSignalSpy finished(reply.data(), &AbstractNetworkReply::finished);
    ASSERT_TRUE(finished.wait(tessarine::testing::patienceMs(20000)));
    EXPECT_FALSE(reply->isRunning());
    EXPECT_EQ(reply->error(), QNetworkReply::NoError);
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    EXPECT_EQ(reply->request().url(), server.url("/a"));
    EXPECT_EQ(reply->readAll(), "abc");
    EXPECT_EQ(reply->readAll(), QByteArray()) << "the body is read once";
    // The first flush shows that finishing does not schedule a delete while the test holds the
    // reply. Only after reset() does the same flush remove it.
    flushDeletes();
    EXPECT_FALSE(watched.isNull());
    reply.reset();
    flushDeletes();
    EXPECT_TRUE(watched.isNull());
}

// A reply still held when its access manager goes (a session ending with a fetch under way)
// goes with the manager: it never finishes into the manager that is gone.
TEST_F(NetworkTest, AReplyHeldPastItsManagerReadsAsCancelled) {
    server.on("/late", always(200, "late body"));
    // Both managers are on the heap so that the test can end them early, the wrapper before the Qt
    // manager it uses.
    auto qtOwner = std::make_unique<QNetworkAccessManager>();
    auto owner = std::make_unique<NetworkAccessManager>(qtOwner.get());
    NetworkReplyPtr reply = owner->get(QNetworkRequest(server.url("/late")));
    ASSERT_TRUE(reply->isRunning());
    owner.reset();
    qtOwner.reset();
    // The event loop has not run since get(), so no answer can have come in. Destroying the
    // managers alone must turn the running reply into a cancelled one with an empty body.
    EXPECT_FALSE(reply->isRunning());
    EXPECT_EQ(reply->error(), QNetworkReply::OperationCanceledError);
    EXPECT_EQ(reply->readAll(), QByteArray());
    // A later request on a live manager to the same server has had its answer: the first one
    // would have had its own by then, had it gone on.
    NetworkReplyPtr later = manager.get(QNetworkRequest(server.url("/late")));
    ASSERT_TRUE(waitUntil([&] { return !later->isRunning(); }));
    EXPECT_EQ(later->readAll(), "late body");
    flushDeletes();
    // Checked again because a late change could only arrive while events were being processed.
    EXPECT_FALSE(reply->isRunning());
    reply.reset();
    flushDeletes();
}

TEST_F(NetworkTest, PostAndPatchCarryTheirBodies) {
    server.on("/items", always(200, "ok"));
    NetworkReplyPtr patched = manager.patch(QNetworkRequest(server.url("/items")), "{\"op\":\"replace\"}");
    NetworkReplyPtr posted = manager.post(QNetworkRequest(server.url("/items")), "posted body");
    ASSERT_TRUE(waitUntil([&] { return !patched->isRunning() && !posted->isRunning(); }));
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2);
    // The two requests run side by side and may reach the server in either order, so their bodies
    // are looked up by method and not by position.
    QHash<QByteArray, QByteArray> bodies;
    for (const auto& request : requests)
        bodies.insert(request.method, request.body);
    EXPECT_EQ(bodies.value("PATCH"), "{\"op\":\"replace\"}");
    EXPECT_EQ(bodies.value("POST"), "posted body");
}

TEST_F(NetworkTest, FailedRequestIsAReplyLikeAnyOther) {
    server.on("/gone", always(404, "nothing"));
    NetworkReplyPtr reply = manager.get(QNetworkRequest(server.url("/gone")));
    ASSERT_TRUE(waitUntil([&] { return !reply->isRunning(); }));
    // A 404 finishes the reply in the usual way, so a caller has to look at error() or the status
    // to notice it.
    EXPECT_EQ(reply->error(), QNetworkReply::ContentNotFoundError);
    EXPECT_FALSE(reply->errorString().isEmpty());
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
}

// Replies that come are never taken for time-outs, even on a loaded machine: the timer here
// only paces the retry after an unexpected status.
class ResourceCollectionTest : public NetworkTest {
protected:
    // The 3 is the number of retries after the first request, so an unanswered fetch sends four in
    // all.
    explicit ResourceCollectionTest(int timeoutMs = 1000) : collection(&manager, 3, timeoutMs) {}

    // Must stay ahead of the spies: members are initialised in order of declaration, and both
    // spies connect to this object.
    NetworkResourceCollection collection;
    QSignalSpy received{&collection, &NetworkResourceCollection::dataReceived};
    QSignalSpy notFound{&collection, &NetworkResourceCollection::dataNotFound};
};

// For the tests of time-outs: short enough to run through every retry quickly, long enough
// for a reply that does come to arrive in time.
class ResourceCollectionTimeoutTest : public ResourceCollectionTest {
protected:
    // Only the time-out changes; the three retries come from the base class.
    ResourceCollectionTimeoutTest() : ResourceCollectionTest(400) {}
};

TEST_F(ResourceCollectionTest, FoundResourceArrivesOnceAndFreesItsName) {
    server.on("/thumb/1", always(200, "png bytes"));
    collection.fetch(QStringLiteral("slot1"), server.url("/thumb/1"));
    // The loop has not run since the first call, so that fetch is still in progress and its name
    // is taken.
    collection.fetch(QStringLiteral("slot1"), server.url("/thumb/other"));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(0).toString(), QStringLiteral("slot1"));
    EXPECT_EQ(received.at(0).at(1).toByteArray(), "png bytes");
    EXPECT_EQ(server.count("/thumb/1"), 1);
    EXPECT_EQ(server.count("/thumb/other"), 0) << "a fetch of a name in progress sends nothing";

    collection.fetch(QStringLiteral("slot1"), server.url("/thumb/1"));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 2; }));
    EXPECT_EQ(notFound.count(), 0);
}

TEST_F(ResourceCollectionTest, MissingResourceIsReportedOnce) {
    // No handler is set for this path. The reply must be taken as not found at once, without a
    // retry, which the request count of 1 confirms.
    collection.fetch(QStringLiteral("meta"), server.url("/metadata/9"));
    ASSERT_TRUE(waitUntil([&] { return notFound.count() == 1; }));
    QTest::qWait(400);
    EXPECT_EQ(notFound.count(), 1);
    EXPECT_EQ(received.count(), 0);
    EXPECT_EQ(server.count("/metadata/9"), 1);
}

TEST_F(ResourceCollectionTest, UnexpectedStatusIsRetriedOnTheTimer) {
    // Requests to a path are numbered from 0, so the first gets a 204 without a body and the
    // second gets the data.
    server.on("/empty", [](int number) {
        return std::optional<Response>(number == 0 ? Response{204, {}} : Response{200, "second try"});
    });
    test::QtMessageCapture log;
    collection.fetch(QStringLiteral("e"), server.url("/empty"));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(1).toByteArray(), "second try");
    EXPECT_EQ(server.count("/empty"), 2);
    // A 204 is neither data nor a missing resource: it is logged once under the name of the fetch,
    // and the request is repeated when the timer fires.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("Invalid reply for url \"e\" : 204")), 1);
}

TEST_F(ResourceCollectionTimeoutTest, SilentServerGetsFourRequestsThenTheFetchEndsAsNotFound) {
    server.on("/silent", never());
    test::QtMessageCapture log;
    collection.fetch(QStringLiteral("s"), server.url("/silent"));
    ASSERT_TRUE(waitUntil([&] { return notFound.count() == 1; }));
    EXPECT_EQ(server.count("/silent"), 4);
    EXPECT_EQ(received.count(), 0);
    // The warning belongs to the end of the fetch, so it appears once and not for each time-out.
    EXPECT_EQ(log.count(QtWarningMsg, QStringLiteral("No reply after requesting data for url:")), 1);
    // Far longer than the 400 ms time-out, so a fifth request or a second report would show up.
    QTest::qWait(1000);
    EXPECT_EQ(server.count("/silent"), 4);
    EXPECT_EQ(notFound.count(), 1);
}

TEST_F(ResourceCollectionTimeoutTest, RetryAfterATimeOutCanSucceed) {
    server.on("/late", [](int number) {
        // Both branches spell out the optional so that the lambda has a single return type.
        return number == 0 ? std::optional<Response>() : std::optional<Response>(Response{200, "retried"});
    });
    collection.fetch(QStringLiteral("l"), server.url("/late"));
    ASSERT_TRUE(waitUntil([&] { return received.count() == 1; }));
    EXPECT_EQ(received.at(0).at(1).toByteArray(), "retried");
    EXPECT_EQ(server.count("/late"), 2);
    EXPECT_EQ(notFound.count(), 0);
}

TEST_F(ResourceCollectionTimeoutTest, TerminatedFetchesReportNothing) {
    server.on("/slow", never());
    // Ending an unknown name, or everything while nothing runs, must do nothing and must not
    // hinder later fetches.
    collection.terminateFetch(QStringLiteral("nothing"));
    collection.terminateAll();
    collection.fetch(QStringLiteral("a"), server.url("/slow"));
    collection.fetch(QStringLiteral("b"), server.url("/slow"));
    // Both requests have to reach the server before they are ended, or the count below could stay
    // under 2 for the wrong reason.
    ASSERT_TRUE(waitUntil([&] { return server.count("/slow") == 2; }));
    collection.terminateFetch(QStringLiteral("a"));
    collection.terminateAll();
    // More than twice the time-out, so a timer left running would send its retry within this wait.
    QTest::qWait(1000);
    EXPECT_EQ(server.count("/slow"), 2) << "no retries after termination";
    EXPECT_EQ(received.count() + notFound.count(), 0);
}

// A manager that hands out no reply, as a test double does for an unknown address.
class NoReplyManager : public AbstractNetworkAccessManager {
public:
    NetworkReplyPtr get(const QNetworkRequest&) override { return {}; }
    NetworkReplyPtr post(const QNetworkRequest&, const QByteArray&) override { return {}; }
    NetworkReplyPtr patch(const QNetworkRequest&, const QByteArray&) override { return {}; }
};

TEST(ResourceCollectionWithoutReplies, NullReplyIsCancelledAndGoneManagerIgnored) {
    // On the heap because the test deletes it while the collection is still in use.
    auto* manager = new NoReplyManager();
    NetworkResourceCollection collection(manager, 3, 100);
    QSignalSpy notFound(&collection, &NetworkResourceCollection::dataNotFound);
    collection.fetch(QStringLiteral("x"), QUrl(QStringLiteral("http://127.0.0.1:9/x")));
    // Follows the fetch directly, so it has to clear an entry that has no reply object to abort.
    collection.terminateAll();
    QTest::qWait(300);
    EXPECT_EQ(notFound.count(), 0);
    delete manager;
    // The collection must notice that its manager is gone; calling get() through the old pointer
    // would be undefined behaviour.
    collection.fetch(QStringLiteral("y"), QUrl(QStringLiteral("http://127.0.0.1:9/y")));
    QTest::qWait(300);
    EXPECT_EQ(notFound.count(), 0) << "a fetch without a manager does not start";
}

} // namespace
