// Player cards: what a card shows of its player, its thumbnail address, its input, and the
// thumbnail's polling and double buffering against the loopback server's picture route.
#include "support/patience.h"
#include "discovery_views_support.h"

#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include <QtCore/QTranslator>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// Each check puts QML items in a window of their own, finds their named children and compares the
// properties read from them. The card tests build most windows with playerCardWindow and read
// labels back through textOf, one fresh window per table row. The tests on ThumbnailTest need a
// running server process, and their helpers search below thumbnail_, so a test calls thumbnail()
// and checks its window before it asks for image() or shownImage(). Their waits on pictures share
// the limit set here.
const int kPatienceMs = tessarine::testing::patienceMs(20000);

// The properties go into the card's body as QML source, so they must be bindings parted by
// semicolons or line breaks. An empty string leaves the card at its defaults, which is how the row
// without a player is made.
std::unique_ptr<QQuickWindow> playerCardWindow(const QByteArray& properties) {
    return showDiscoveryWindow("PlayerCard { objectName: 'card'; x: 10; y: 10; width: 236\n" +
                                   properties + "\n}",
                               300, 120);
}

QString textOf(QQuickWindow* window, const char* name) {
    QQuickItem* label = findNamed(window->contentItem(), QLatin1String(name));
    // EXPECT and not ASSERT, because ASSERT can only be used in functions returning void. A
    // missing label then yields an empty text instead of a null dereference.
    EXPECT_TRUE(label) << name;
    return label ? label->property("text").toString() : QString();
}

TEST(PlayerCard, ShowsWhatThePlayerPlays) {
    struct Case {
        const char* what;
        QByteArray properties;
        QString name;
        QString title;
        bool statusShown;
        QString statusIcon;
        bool endActionShown;
        // Compared only when endActionShown is true, as statusIcon is only when statusShown is.
        QString endActionIcon;
        // Empty means the tool tip is not compared, as in the row with the unknown state.
        QString toolTip;
    };
    // The first two rows both set the end action 'repeat', but only the one with a media title
    // expects its icon. Values outside the known sets, 'loop' and 'seeking', hide their own icon
    // and leave the other one showing.
    const Case cases[] = {
        {"no media", "playerIndex: 1; playbackStatus: 'stop'; endAction: 'repeat'", "Player 1",
         "No media", false, "", false, "", "1 Player 1 - No media"},
        {"playing without a name",
         "playerIndex: 2; playbackStatus: 'play'; mediaTitle: 'clip.mp4'; endAction: 'repeat'",
         "Player 2", "clip.mp4", true, "qrc:/icons/mc_play.svg", true, "qrc:/icons/repeat-12.svg",
         "2 Player 2 - Playing: clip.mp4"},
        {"paused with a name and an end action the cards do not know",
         "playerIndex: 3; playerName: 'Stage'; playbackStatus: 'pause'; mediaTitle: 'a.png';"
         " endAction: 'loop'",
         "Stage", "a.png", true, "qrc:/icons/mc_pause.svg", false, "", "3 Stage - Paused: a.png"},
        {"a state the cards do not know",
         "playerIndex: 4; playbackStatus: 'seeking'; mediaTitle: 'b.mov'; endAction: 'next'",
         "Player 4", "b.mov", false, "", true, "qrc:/icons/next-12.svg", ""},
        {"no player", "", "Player -1", "No media", false, "", false, "", "-1 Player -1 - No media"},
    };
    // A failed ASSERT in the loop ends the whole test, so the rows after it are not run; a failed
    // EXPECT lets them go on.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto window = playerCardWindow(c.properties);
        ASSERT_TRUE(window);
        QQuickItem* root = window->contentItem();
        EXPECT_EQ(textOf(window.get(), "playerName"), c.name);
        EXPECT_EQ(textOf(window.get(), "mediaTitle"), c.title);
        QQuickItem* circle = findNamed(root, QStringLiteral("playbackStatusCircle"));
        ASSERT_TRUE(circle);
        EXPECT_EQ(circle->isVisible(), c.statusShown);
        if (c.statusShown)
            EXPECT_EQ(findNamed(root, QStringLiteral("playbackStatusIcon"))
                          ->property("source")
                          .toUrl()
                          .toString(),
                      c.statusIcon);
        QQuickItem* endIcon = findNamed(root, QStringLiteral("endActionIcon"));
        ASSERT_TRUE(endIcon);
        EXPECT_EQ(endIcon->isVisible(), c.endActionShown);
        if (c.endActionShown)
            EXPECT_EQ(endIcon->property("source").toUrl().toString(), c.endActionIcon);
        if (!c.toolTip.isEmpty())
            EXPECT_EQ(findNamed(root, QStringLiteral("playerToolTip"))->property("text").toString(),
                      c.toolTip);
    }
}

// A translator that turns every text into another, as a careless translation would.
class GarblingTranslator : public QTranslator {
public:
    // Context, disambiguation and plural number are ignored, so the same source gives the same
    // result everywhere: "No media" becomes "~No media~".
    QString translate(const char*, const char* source, const char* = nullptr,
                      int = -1) const override {
        return QStringLiteral("~") + QString::fromUtf8(source) + QStringLiteral("~");
    }
    // A translator that has loaded no file counts as empty by default, and installTranslator then
    // returns false without announcing a language change.
    bool isEmpty() const override { return false; }
};

TEST(PlayerCard, ThumbnailAddressIsNotATextToTranslateAndBracketsIpv6Hosts) {
    struct Case {
        QByteArray host;
        QString url;
    };
    // An IPv6 host needs brackets because its colons would otherwise read as the start of a port:
    // "::1" becomes "[::1]". An empty host gives an empty address, not one with the host left out.
    const Case cases[] = {
        {"127.0.0.1", "http://127.0.0.1/api/core/dev/players/2/program/thumbnail"},
        {"::1", "http://[::1]/api/core/dev/players/2/program/thumbnail"},
        {"localhost", "http://localhost/api/core/dev/players/2/program/thumbnail"},
        {"", ""},
    };
    GarblingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    // Makes the engine evaluate its translated bindings again, now that the translator is
    // installed.
    engine()->retranslate();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host.constData());
        // A long poll keeps the cards from asking the hosts.
        auto window = playerCardWindow("playerIndex: 2; serverIp: '" + c.host + "'");
        ASSERT_TRUE(window);
        QQuickItem* card = findNamed(window->contentItem(), QStringLiteral("card"));
        // Had the address gone through translation, it would come back with a tilde at each end
        // and match no row.
        EXPECT_EQ(card->property("thumbnailUrl").toString(), c.url);
        // The translator is at work: the card's own texts do change.
        EXPECT_EQ(textOf(window.get(), "mediaTitle"), QStringLiteral("~No media~"));
    }
    // The translator is a local object, so it is taken out before it goes out of scope; the second
    // retranslate brings the engine's texts back to their sources.
    QCoreApplication::removeTranslator(&translator);
    engine()->retranslate();
}

TEST(PlayerCard, ShowsRemoteTextsAsPlainText) {
    auto window = showDiscoveryWindow(
        "Column {\n"
        "  PlayerCard { objectName: 'marked'; width: 400; playerIndex: 1;"
        "    mediaTitle: '<b>W</b><img src=\"qrc:/icons/vree.svg\">'; playerName: '<i>N</i>' }\n"
        "  PlayerCard { objectName: 'plain'; width: 400; playerIndex: 1; mediaTitle: 'W';"
        "    playerName: 'N' }\n"
        "}",
        420, 200);
    ASSERT_TRUE(window);
    // Both cards show the same letter if markup is interpreted, and the marked one is declared
    // first, so labels[0] is expected to be its label. For the name, '<i>N</i>' is eight
    // characters against one, well over the factor of three.
    for (const char* label : {"mediaTitle", "playerName"}) {
        SCOPED_TRACE(label);
        QList<QQuickItem*> labels = findAllNamed(window->contentItem(), QLatin1String(label));
        ASSERT_EQ(labels.size(), 2);
        // The tags stand as characters of their own; as markup they would leave one letter.
        EXPECT_GT(labels[0]->property("implicitWidth").toReal(),
                  3 * labels[1]->property("implicitWidth").toReal());
    }
}

TEST(PlayerCard, ClickAndEnterAskForActivation) {
    auto window = showDiscoveryWindow(
        "Item { objectName: 'holder'; anchors.fill: parent\n"
        "  PlayerCard { objectName: 'card'; x: 10; y: 10; width: 236; playerIndex: 1 } }",
        300, 120);
    ASSERT_TRUE(window);
    QQuickItem* card = findNamed(window->contentItem(), QStringLiteral("card"));
    QQuickItem* holder = findNamed(window->contentItem(), QStringLiteral("holder"));
    // The spies look the signals up by name at run time, since the card is held as a plain
    // QQuickItem, which has no such members to point to.
    QSignalSpy activations(card, SIGNAL(playerCardActivationRequested()));
    QSignalSpy entered(card, SIGNAL(mouseEntered()));

    // Key events go to the item with the active focus, so without this the card would not get
    // them.
    card->forceActiveFocus();
    QTest::keyClick(window.get(), Qt::Key_Return);
    // Return and the keypad's Enter are different key codes, so each is sent once and the count
    // reaches two.
    QTest::keyClick(window.get(), Qt::Key_Enter);
    EXPECT_EQ(activations.count(), 2);
    EXPECT_TRUE(card->hasActiveFocus());

    hoverAt(window.get(), centreOf(card));
    EXPECT_GE(entered.count(), 1);
    clickItem(window.get(), card);
    EXPECT_EQ(activations.count(), 3);
    // The click hands the focus to the card's parent.
    EXPECT_FALSE(card->hasActiveFocus());
    EXPECT_TRUE(holder->hasActiveFocus());
}

class ThumbnailTest : public ::testing::Test {
protected:
    // The picture addresses name no port, so they are fetched from port 80 of the loopback
    // address. A fatal failure here keeps the test body from running, so the tests can take the
    // server as ready.
    void SetUp() override {
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        server_ = std::make_unique<testing::LoopbackServerProcess>(tempDir_.file("server"),
                                                                   std::vector<std::string>{});
        ASSERT_TRUE(server_->ready());
    }

    // The caller owns the window, and thumbnail_ only points into it, so the window must stay
    // alive as long as the helpers are used. If no window comes back, thumbnail_ stays as it was.
    std::unique_ptr<QQuickWindow> thumbnail(const QByteArray& properties) {
        auto window = showDiscoveryWindow("PlayerThumbnail { objectName: 'thumbnail';"
                                          " width: 118; height: 80\n" +
                                              properties + "\n}",
                                          200, 100);
        if (window)
            thumbnail_ = findNamed(window->contentItem(), QStringLiteral("thumbnail"));
        return window;
    }
    QQuickItem* image(const char* name) { return findNamed(thumbnail_, QLatin1String(name)); }
    // Counts A as shown only at full opacity and takes B otherwise, which holds as long as exactly
    // one of the two is in sight.
    QQuickItem* shownImage() {
        QQuickItem* a = image("thumbnailImageA");
        return a->opacity() == 1 ? a : image("thumbnailImageB");
    }
    // Status 1 is Image.Ready.
    static bool ready(QQuickItem* image) { return image->property("status").toInt() == 1; }

    // Declared before server_ and so destroyed after it: the server process object is gone before
    // its directory is.
    testing::TempDir tempDir_;
    std::unique_ptr<testing::LoopbackServerProcess> server_;
    QQuickItem* thumbnail_ = nullptr;
};

// Ends without a semicolon, so the tests put one in front of the properties they append.
const QByteArray kPlayerPicture =
    "thumbnailUrl: 'http://127.0.0.1/api/core/dev/players/1/program/thumbnail'";

TEST_F(ThumbnailTest, ShowsTheLivePictureAndSwapsOnlyLoadedOnes) {
    auto window = thumbnail(kPlayerPicture + "; refreshInterval: 300");
    ASSERT_TRUE(window);
    QQuickItem* a = image("thumbnailImageA");
    QQuickItem* b = image("thumbnailImageB");
    ASSERT_TRUE(QTest::qWaitFor([&] { return ready(a); }, kPatienceMs));
    // One picture in sight at any time.
    EXPECT_EQ(a->opacity() + b->opacity(), 1);
    // The next poll loads into the hidden image, which takes over once it has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return b->opacity() == 1; }, kPatienceMs));
    EXPECT_TRUE(ready(b));
    EXPECT_EQ(a->opacity(), 0);
    EXPECT_TRUE(b->property("source").toString().contains(QStringLiteral("?r=")));
    // The server's picture of the program, at its preview size.
    EXPECT_GT(b->property("implicitWidth").toReal(), 0);

    // A picture that cannot load leaves the last good one in sight.
    thumbnail_->setProperty(
        "thumbnailUrl",
        QStringLiteral("http://127.0.0.1/api/core/dev/players/9/program/thumbnail"));
    // Polling goes on every 300 ms, so either image may be in sight by now; the roles are read
    // afresh instead of taken from the checks above.
    QQuickItem* shown = shownImage();
    QQuickItem* hidden = shown == a ? b : a;
    // Status 3 is Image.Error: the hidden image has tried the new address and failed.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return hidden->property("status").toInt() == 3; }, kPatienceMs));
    // Longer than two refresh intervals of 300 ms, so the failing address is polled again while
    // the old picture has to stay.
    QTest::qWait(700);
    EXPECT_EQ(shown->opacity(), 1);
    EXPECT_TRUE(ready(shown));
}

TEST_F(ThumbnailTest, AudioPictureAtOnceAndTheVideoOnlyOnceLoaded) {
    // An interval of ten minutes keeps the regular poll out of the test, so the counter moves only
    // for changes of the media type.
    auto window = thumbnail(kPlayerPicture + "; refreshInterval: 600000; mediaType: 'videoFile'");
    ASSERT_TRUE(window);
    QQuickItem* buffer = image("thumbnailBuffer");
    QQuickItem* audio = image("audioPicture");
    // The first picture, then the one the refresh on the media type asked for.
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return image("thumbnailImageB")->opacity() == 1; }, kPatienceMs));
    EXPECT_TRUE(buffer->isVisible());
    EXPECT_FALSE(audio->isVisible());

    thumbnail_->setProperty("mediaType", QStringLiteral("audioFile"));
    // Checked without waiting: the audio picture needs no load and has to show within the property
    // change itself.
    EXPECT_TRUE(audio->isVisible());
    EXPECT_FALSE(buffer->isVisible());

    // Read before the change back to video, so that counter + 1 stands for the one refresh this
    // change asks for.
    const int counter = thumbnail_->property("refreshCounter").toInt();
    thumbnail_->setProperty("mediaType", QStringLiteral("videoFile"));
    // Until a picture has loaded, the audio picture stays.
    EXPECT_TRUE(audio->isVisible());
    EXPECT_FALSE(buffer->isVisible());
    // One refresh follows the change (a load still on its way from before may show first).
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return thumbnail_->property("refreshCounter").toInt() == counter + 1; },
        kPatienceMs));
    ASSERT_TRUE(QTest::qWaitFor([&] { return buffer->isVisible(); }, kPatienceMs));
    EXPECT_FALSE(audio->isVisible());
    // Checked again once the video shows, to catch a second refresh that came during the wait.
    EXPECT_EQ(thumbnail_->property("refreshCounter").toInt(), counter + 1);
}

TEST(PlayerThumbnail, MediaChangesCloseTogetherRefreshOnce) {
    // No address: nothing is asked of any host.
    auto window =
        showDiscoveryWindow("PlayerThumbnail { objectName: 'thumbnail'; refreshInterval: 600000 }");
    ASSERT_TRUE(window);
    QQuickItem* thumbnail = findNamed(window->contentItem(), QStringLiteral("thumbnail"));
    // Looked up as a QObject, so the delay does not have to be a visual item.
    QObject* delay = thumbnail->findChild<QObject*>(QStringLiteral("delayedRefresh"));
    ASSERT_TRUE(delay);
    const int counter = thumbnail->property("refreshCounter").toInt();
    QMetaObject::invokeMethod(thumbnail, "refresh");
    QMetaObject::invokeMethod(thumbnail, "refresh");
    EXPECT_TRUE(delay->property("running").toBool());
    // Two calls have only started the delay. With a counter of 5 it is still 5 here, becomes 6
    // when the delay ends, and must still be 6 after the further wait.
    EXPECT_EQ(thumbnail->property("refreshCounter").toInt(), counter);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return thumbnail->property("refreshCounter").toInt() == counter + 1; },
        tessarine::testing::patienceMs(2000)));
    // Leaves time for a second refresh, one per call, to show up if the calls were not merged.
    QTest::qWait(500);
    EXPECT_EQ(thumbnail->property("refreshCounter").toInt(), counter + 1);
}

} // namespace
} // namespace tessarine::test
