// The canned-reply doubles themselves: what a reply tells, which request finds which reply, and
// when the finished signals come.
#include "common/network/mocknetworkaccessmanager.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

#include <memory>

namespace tessarine::test {
namespace {

using Method = MockNetworkAccessManager::Method;

// Exercises the mock manager and its replies directly, with no client in between. A test registers
// a reply for a method and URL and gets back the reply and a trigger; a matching request then
// returns that same shared reply, stores the request in it and records the call. The finished
// signals come from the manager and the reply, either inside the request when the last argument is
// true, or whenever the trigger is called. One URL serves most tests, so a lookup is told apart by
// method or by order of registration.
const QUrl kItems(QStringLiteral("http://127.0.0.1/api/core/v1/items"));

// Three errors map to a status: none to 200, access denied to 403, not found to 404. The others
// leave the attribute invalid, as when no HTTP answer came.
TEST(MockNetworkReply, StatusAttributeFollowsTheCannedError) {
    const struct {
        QNetworkReply::NetworkError error;
        QVariant status;
    } cases[] = {
        {QNetworkReply::NoError, 200},
        {QNetworkReply::ContentAccessDenied, 403},
        {QNetworkReply::ContentNotFoundError, 404},
        {QNetworkReply::TimeoutError, QVariant()},
        {QNetworkReply::InternalServerError, QVariant()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.error));
        MockNetworkReply reply("body", c.error, false);
        const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Validity is compared first because an invalid QVariant converts to 0, which would hide a
        // missing status. For TimeoutError both sides are invalid and the number is not looked at.
        EXPECT_EQ(status.isValid(), c.status.isValid());
        if (c.status.isValid())
            EXPECT_EQ(status.toInt(), c.status.toInt());
        EXPECT_EQ(reply.error(), c.error);
        EXPECT_TRUE(reply.errorString().isEmpty());
        // No other attribute is known, not even for a good reply.
        EXPECT_FALSE(reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).isValid());
    }
}

TEST(MockNetworkReply, BodyIsReadAgainAndAbortOnlyStopsIt) {
    MockNetworkReply reply("the body", QNetworkReply::NoError, false);
    EXPECT_EQ(reply.readAll(), "the body");
    // Reading does not use up the body, unlike with a real QNetworkReply, where a second readAll
    // finds nothing new.
    EXPECT_EQ(reply.readAll(), "the body");
    EXPECT_TRUE(reply.isRunning());
    EXPECT_EQ(reply.request(), QNetworkRequest()) << "no request answered yet";
    QSignalSpy finished(&reply, &AbstractNetworkReply::finished);
    // A real reply announces finished when aborted; this one only stops running, so code that
    // waits for the signal after an abort will not get it here.
    reply.abort();
    EXPECT_FALSE(reply.isRunning());
    EXPECT_EQ(finished.size(), 0);
    // A null request is accepted and reads back as a default one.
    reply.setRequest(nullptr);
    EXPECT_EQ(reply.request(), QNetworkRequest());
}

TEST(MockNetworkAccessManager, ARequestFindsOnlyTheReplyOfItsMethodAndIsCountedAnyway) {
    MockNetworkAccessManager manager;
    const auto [getReply, getDone] =
        manager.addGetReply(kItems, "got", QNetworkReply::NoError, false);
    const auto [postReply, postDone] =
        manager.addPostReply(kItems, "posted", QNetworkReply::NoError, false);
    QSignalSpy finished(&manager, &AbstractNetworkAccessManager::finished);

    QNetworkRequest request(kItems);
    request.setRawHeader("X-Probe", "1");
    // No reply is registered for patch, so the caller gets null although the same URL has replies
    // under get and post. The call is still counted below.
    EXPECT_EQ(manager.patch(request, "{}"), nullptr);
    EXPECT_EQ(manager.post(request, "ignored"), postReply);
    EXPECT_EQ(manager.get(request), getReply);
    EXPECT_EQ(manager.get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/other")))),
              nullptr);

    EXPECT_EQ(manager.callCount(Method::Get), 2);
    EXPECT_EQ(manager.callCount(Method::Post), 1);
    EXPECT_EQ(manager.callCount(Method::Patch), 1);
    // Requests are kept in call order, matched or not. value() gives a default request if the
    // index is out of range, so a missing record fails the check instead of the program.
    EXPECT_EQ(manager.requests(Method::Patch).value(0).rawHeader("X-Probe"), "1");
    EXPECT_EQ(manager.requests(Method::Get).value(1).url().path(), QStringLiteral("/other"));
    EXPECT_EQ(getReply->request().rawHeader("X-Probe"), "1") << "the reply keeps what it answered";
    EXPECT_EQ(finished.size(), 0) << "no reply finishes before its trigger";
}

TEST(MockNetworkAccessManager, ASecondReplyForTheSameUrlReplacesTheFirst) {
    MockNetworkAccessManager manager;
    const auto first = manager.addGetReply(kItems, "first", QNetworkReply::NoError, false);
    const auto second =
        manager.addGetReply(kItems, "second", QNetworkReply::ContentNotFoundError, false);
    const NetworkReplyPtr reply = manager.get(QNetworkRequest(kItems));
    ASSERT_EQ(reply, second.first);
    EXPECT_EQ(reply->readAll(), "second");
    // The replaced reply was never handed out, so it holds no request.
    EXPECT_EQ(first.first->request(), QNetworkRequest());
    // A reply made by the test is shared, not copied.
    auto own = QSharedPointer<MockNetworkReply>::create("own", QNetworkReply::NoError, false);
    EXPECT_EQ(manager.addPatchReply(kItems, own).first, own);
    EXPECT_EQ(manager.patch(QNetworkRequest(kItems), {}), own);
}

TEST(MockNetworkAccessManager, PostAndPatchFindTheirReplyUnderTheUrlAsTheServerReadsIt) {
    MockNetworkAccessManager manager;
    const QUrl registered(QStringLiteral("http://127.0.0.1/api/do?name=a%20b"));
    const auto posted = manager.addPostReply(registered, "ok", QNetworkReply::NoError, false);
    // Built by hand, decoded: its encoded form is the registered one.
    QUrl sent(QStringLiteral("http://127.0.0.1/api/do"));
    // DecodedMode takes the space literally and QUrl encodes it as %20, so "name=a b" meets the
    // registered "name=a%20b".
    sent.setQuery(QStringLiteral("name=a b"), QUrl::DecodedMode);
    EXPECT_EQ(manager.post(QNetworkRequest(sent), {}), posted.first);
    EXPECT_EQ(posted.first->request().url(), sent);
}

TEST(MockNetworkAccessManager, AReplyThatFinishesOnRequestIsHeardOnlyByEarlierConnections) {
    MockNetworkAccessManager manager;
    const auto canned = manager.addGetReply(kItems, "now", QNetworkReply::NoError, true);
    QStringList order;
    // The listener must be in place before get, because with true as the last argument the signals
    // are emitted during that call.
    QObject::connect(&manager, &AbstractNetworkAccessManager::finished,
                     [&](NetworkReplyPtr reply) { order << "manager:" + reply->readAll(); });
    QObject::connect(canned.first.data(), &AbstractNetworkReply::finished,
                     [&] { order << QStringLiteral("reply"); });
    const NetworkReplyPtr reply = manager.get(QNetworkRequest(kItems));
    EXPECT_EQ(order, (QStringList{"manager:now", "reply"})) << "both before get returns";
    // A spy records only what is emitted after it is attached, so a client that connects to the
    // returned reply misses the signal.
    QSignalSpy late(reply.data(), &AbstractNetworkReply::finished);
    EXPECT_EQ(late.size(), 0);
    EXPECT_TRUE(reply->isRunning()) << "completing does not stop it";
}

TEST(MockNetworkAccessManager, TriggersCompleteAsOftenAsCalledEvenAfterAbort) {
    MockNetworkAccessManager manager;
    auto [reply, done] = manager.addGetReply(kItems, "x", QNetworkReply::NoError, false);
    QSignalSpy managerFinished(&manager, &AbstractNetworkAccessManager::finished);
    QSignalSpy replyFinished(reply.data(), &AbstractNetworkReply::finished);
    manager.get(QNetworkRequest(kItems))->abort();
    EXPECT_FALSE(reply->isRunning());
    done();
    // Calling emitFinished by hand does the same as the trigger: each emits once on the manager
    // and once on the reply, which makes two of each.
    manager.emitFinished(reply);
    EXPECT_EQ(managerFinished.size(), 2);
    EXPECT_EQ(replyFinished.size(), 2);
    EXPECT_EQ(managerFinished.at(0).at(0).value<NetworkReplyPtr>(), reply);
    // An empty pointer is ignored, so the count stays at 2.
    manager.emitFinished({});
    EXPECT_EQ(managerFinished.size(), 2) << "no reply, nothing to announce";
}

// A trigger kept by a test past its manager would reach freed memory: it does nothing.
TEST(MockNetworkAccessManager, ATriggerOutlivingItsManagerDoesNothing) {
    auto manager = std::make_unique<MockNetworkAccessManager>();
    auto [reply, done] = manager->addGetReply(kItems, "x", QNetworkReply::NoError, false);
    QSignalSpy replyFinished(reply.data(), &AbstractNetworkReply::finished);
    // The trigger is a separate object and survives the manager. Called afterwards, it must not
    // even emit the reply's own signal, although the reply still exists.
    manager.reset();
    done();
    EXPECT_EQ(replyFinished.size(), 0);
    EXPECT_EQ(reply->readAll(), "x") << "the trigger kept the reply alive";
}

} // namespace
} // namespace tessarine::test
