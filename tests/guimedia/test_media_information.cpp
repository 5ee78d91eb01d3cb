// The media information object that QML side panels edit slots through: which identifiers give
// a slot to edit, and, against the loopback server on the program's fixed ports, that an edit
// made in QML goes out as one slot patch while the same change made on the server sends none.
#include "media_test_support.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "support/change_stream.h"
#include "support/loopback_server_process.h"
#include "support/network_namespace.h"
#include "support/temp_dir.h"

#include "common/media/guimediainformation.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guiplaylistentry.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/medialibrary/medialibraryapi.h"

#include "glimvane/core/patch.h"
#include "support/patience.h"

#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <fstream>
#include <sstream>

namespace tessarine::test {
namespace {

// Entry 1.0 of playlist 1 plays slot 2 of collection 1, so the playlist lasts as long as that
// slot's custom duration, 5. The last test changes the slot and expects the playlist to follow.
// Slots 5 and 200 must stay free here, as other tests count on that.
const char* const kInformationLibrary = R"({
    "collections": {"1": {"name": "Clips", "slots": {
        "1": {"name": "One", "contentUrl": "file:///one.y4m", "customDuration": 10},
        "2": {"name": "Two", "contentUrl": "file:///two.y4m", "customDuration": 5}}}},
    "playlists": {
        "1": {"name": "Show", "entries": {"1.0": {"mediaUrl": "core://collections/1/slots/2"}}},
        "9": {"name": "Probe", "entries": {}}},
    "cuegroups": {}})";

void registerQmlTypes() {
    // The initializer of a function-local static runs once, so the types are registered a single
    // time however often this is called.
    static const bool registered = [] {
        qmlRegisterType<GUIMediaInformation>("Vey", 1, 0, "MediaInformation");
        // QML can use the enum values of this type by name but can't create an object of it.
        qmlRegisterUncreatableType<GeometryAdjustment>(
            "Vey", 1, 0, "GeometryAdjustment", QStringLiteral("Not creatable as it is an enum type"));
        return true;
    }();
    Q_UNUSED(registered);
}

// The session's replica, filled as by a read of the whole library.
void loadSessionLibrary(const char* text) {
    Session* session = programSession();
    const Ref<MediaLibrary> read = libraryFromJson(text);
    // Parsed into the session's existing library object rather than swapped for a new one, so
    // whoever holds that object sees the new content.
    ASSERT_TRUE(session->getMediaLibrary()->parseJson(read->toJson()));
    // Parsing alone announces nothing; the signal is emitted by hand to stand for a finished read,
    // and objects waiting for a slot update on it.
    Q_EMIT session->getMediaLibraryApi()->mediaLibraryReplaced();
}

TEST(MediaInformation, OnlyAnExistingSlotIsOneToEdit) {
    loadSessionLibrary(kInformationLibrary);
    struct Case {
        const char* name;
        MediaItemIdentifier id;
        bool isSlot;
    };
    // Slot 200 is a possible number with nothing in it, while slot 0 and the other kinds of
    // identifier can't name a slot to edit at all.
    const Case cases[] = {
        {"a slot", SlotIdentifier{1, 2}, true},
        {"a collection", CollectionIdentifier{1}, false},
        {"a playlist", PlaylistIdentifier{1}, false},
        {"a slot number 0", SlotIdentifier{1, 0}, false},
        {"a free slot", SlotIdentifier{1, 200}, false},
        {"an entry", EntryIdentifier(1, 1, 0), false},
    };
    for (const Case& item : cases) {
        // A new object for each row, so no slot is left over from the row before.
        GUIMediaInformation information;
        information.setMediaId(item.id);
        EXPECT_EQ(information.isSlot(), item.isSlot) << item.name;
        // `isSlot` and `slot` have to agree, because the QML functions below test the first and
        // then use the second without a further check.
        EXPECT_EQ(information.slot() != nullptr, item.isSlot) << item.name;
    }
}

TEST(MediaInformation, SwitchingBetweenSlotsAndEntriesSignalsTheSlot) {
    loadSessionLibrary(kInformationLibrary);
    GUIMediaInformation information;
    EXPECT_FALSE(information.isSlot());
    EXPECT_EQ(information.slot(), nullptr);
    SignalLog log;
    // Watching starts after the initial state is checked and before the first identifier is set,
    // so the log holds just what `setMediaId` causes.
    log.watch(&information, QStringLiteral("info"));
    information.setMediaId(SlotIdentifier{1, 1});
    EXPECT_EQ(log.names, QStringList({"info.isSlotChanged", "info.slotChanged"}));
    log.names.clear();
    information.setMediaId(SlotIdentifier{1, 1});
    // Setting the identifier it already has is silent, so a repeated assignment doesn't make the
    // panel reload its slot.
    EXPECT_TRUE(log.names.isEmpty());
    // One slot to another: cleared first, then the new one.
    information.setMediaId(SlotIdentifier{1, 2});
    // Two pairs: the first for the old slot going away, the second for the new one. Listeners
    // therefore pass through a state without a slot.
    EXPECT_EQ(log.names, QStringList({"info.isSlotChanged", "info.slotChanged",
                                      "info.isSlotChanged", "info.slotChanged"}));
    log.names.clear();
    information.setMediaId(EntryIdentifier(1, 1, 0));
    EXPECT_EQ(log.names, QStringList({"info.isSlotChanged", "info.slotChanged"}));
    // The entry clears the slot but does not replace the identifier: `mediaId` still names slot 2,
    // so it can't be used to tell whether a slot is being edited.
    EXPECT_EQ(information.mediaId(), MediaItemIdentifier(SlotIdentifier{1, 2}));

    // A slot set before the library has it becomes editable once the library brings it.
    GUIMediaInformation early;
    // The library has no slot 5 yet. The identifier is kept all the same and looked up again when
    // the library is replaced.
    early.setMediaId(SlotIdentifier{1, 5});
    EXPECT_FALSE(early.isSlot());
    // Created after `setMediaId`, so the count of 1 below covers only the arrival of the slot.
    QSignalSpy slotChanged(&early, &GUIMediaInformation::slotChanged);
    loadSessionLibrary(R"({"collections": {"1": {"name": "Clips", "slots": {
        "5": {"name": "Five", "contentUrl": "file:///five.y4m"}}}}, "playlists": {}, "cuegroups": {}})");
    EXPECT_TRUE(early.isSlot());
    EXPECT_EQ(slotChanged.count(), 1);
    EXPECT_EQ(early.slot()->getName(), QStringLiteral("Five"));
}

// The session's library client against the loopback server.
class MediaInformationOnServer : public ::testing::Test {
protected:
    // The order matters: the server must be ready before the client connects, and must hold the
    // test's library before the client reads it. Tests start only when the change stream is
    // answered.
    void SetUp() override {
        // Comes before the server is started, since the ports are fixed and could otherwise clash
        // with another program on the machine.
        REQUIRE_PROCESS_NETWORK_NAMESPACE();
        session = programSession();
        // The server writes the requests it receives to the "record" file, which `patchRequests`
        // reads back.
        server = std::make_unique<testing::LoopbackServerProcess>(
            folder.file("server"), std::vector<std::string>{"--record", folder.file("record")});
        ASSERT_TRUE(server->ready());
        api = session->getMediaLibraryApi();
        api->setConnection(QStringLiteral("127.0.0.1"), session->getQNetworkAccessManager());
        // The server gets the test's library, then the client reads it and follows its changes.
        QNetworkReply* replaced = api->replaceMediaLibrary(*libraryFromJson(kInformationLibrary));
        ASSERT_TRUE(replaced);
        // `qWaitFor` runs the event loop while it waits; without that the reply could never
        // finish.
        ASSERT_TRUE(QTest::qWaitFor([&] { return replaced->isFinished(); },
                                    tessarine::testing::patienceMs(20000)));
        ASSERT_EQ(replaced->error(), QNetworkReply::NoError);
        // Created only now, so it counts the read requested below and nothing earlier.
        QSignalSpy read(api, &MediaLibraryApi::mediaLibraryReplaced);
        // Listening is started ahead of the read, so that a change made while the library is being
        // fetched is not missed.
        api->listenChanges();
        api->requestMediaLibrary();
        ASSERT_TRUE(QTest::qWaitFor([&] { return read.count() >= 1; },
                                    tessarine::testing::patienceMs(20000)));
        // A fatal failure inside a helper returns from that helper only; this macro makes it end
        // the set-up too.
        ASSERT_NO_FATAL_FAILURE(waitForStream());
    }
    // The session outlives the test, so its client is disconnected from a server that is about to
    // go. googletest also runs this when the set-up failed, perhaps before `api` was set.
    void TearDown() override {
        if (api)
            api->setConnection(QString(), nullptr);
    }

    // A change made by another client of the server.
    void serverEdit(const std::string& text) {
        // Takes a single operation as well as an array of them; the tests use both forms.
        Patch patch;
        ASSERT_TRUE(patch.parseString(text));
        // A client with its own replica and network manager, so the session can learn of the edit
        // only from the server. It is local, so the reply has to finish before this function
        // returns.
        MediaLibraryApi other(QString(), nullptr, otherReplica.get());
        other.setConnection(QStringLiteral("127.0.0.1"), &otherManager);
        QNetworkReply* reply = other.patchMediaLibrary(patch);
        ASSERT_TRUE(reply);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); },
                                    tessarine::testing::patienceMs(20000)));
        ASSERT_EQ(reply->error(), QNetworkReply::NoError) << reply->readAll().toStdString();
    }
    void waitForStream() {
        // A server edit made before the stream is answered might never reach the session, and the
        // test would then wait in vain.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return testing::changeStreamAnswered(*session->getQNetworkAccessManager()); },
            tessarine::testing::patienceMs(20000)))
            << "no change stream";
    }
    // Library PATCH requests the server received, in order.
    std::vector<std::string> patchRequests() {
        // Opened and read from the start at each call, because the server goes on writing to it
        // while the tests poll.
        std::ifstream in(folder.file("record"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("http PATCH ", 0) == 0)
                lines.push_back(line);
        return lines;
    }

    // Declared before the server, so it is destroyed after it, and the files outlast the process
    // that writes them.
    testing::TempDir folder;
    std::unique_ptr<testing::LoopbackServerProcess> server;
    Session* session = nullptr;
    MediaLibraryApi* api = nullptr;
    Ref<MediaLibrary> otherReplica{new MediaLibrary};
    QNetworkAccessManager otherManager;
};

TEST_F(MediaInformationOnServer, BrightnessSetInQmlSendsOneSlotPatchAndTheServerEchoSendsNone) {
    registerQmlTypes();
    QQmlEngine engine;
    // Set before the component is created, because the binding `mediaId: target` is evaluated
    // during creation.
    engine.rootContext()->setContextProperty(
        QStringLiteral("target"), QVariant::fromValue(MediaItemIdentifier(SlotIdentifier{1, 2})));
    QQmlComponent component(&engine);
    component.setData("import QtQuick\nimport Vey 1.0\n"
                      "MediaInformation {\n"
                      "  id: info\n"
                      "  mediaId: target\n"
                      "  function brighten() { if (info.isSlot) info.slot.colors.brightness = 0.5 }\n"
                      "  function widen() { if (info.isSlot) info.slot.geometry.scale.x = 2 }\n"
                      "}\n",
                      QUrl(QStringLiteral("qrc:/panel.qml")));
    // Starts before the panel is created, so warnings from loading the QML also fail the test at
    // its end.
    QtMessageCapture messages;
    std::unique_ptr<QObject> panel(component.create());
    ASSERT_TRUE(panel) << component.errorString().toStdString();
    ASSERT_TRUE(panel->property("isSlot").toBool());
    // The undo stack belongs to the shared session and may hold commands of earlier tests, so only
    // the difference is checked.
    const int commandsBefore = session->getQUndoStack()->count();

    QMetaObject::invokeMethod(panel.get(), "brighten");
    // Held through the rest of the test, to show that later server edits update this same object
    // and don't put another in its place.
    std::shared_ptr<GuiMediaSlot> slot =
        session->mediaLibraryProxy()->mediaLibraryProvider()->slot(SlotIdentifier{1, 2});
    ASSERT_TRUE(slot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return patchRequests().size() == 1; },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_NE(patchRequests()[0].find("/collections/1/slots/2/modifiers/"), std::string::npos)
        << patchRequests()[0];
    EXPECT_NE(patchRequests()[0].find("0.5"), std::string::npos) << patchRequests()[0];
    EXPECT_EQ(session->getQUndoStack()->count(), commandsBefore + 1);
    // The server's echo reaches the replica.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            // Looked up again at each poll, since an incoming change may replace the slot that an
            // earlier pointer led to.
            const MediaSlot* sdk = session->getMediaLibrary()->collections.find(1)->findMediaSlot(2);
            return sdk && sdk->getColorAdjustments().brightness == 0.5;
        },
        tessarine::testing::patienceMs(20000)));

    // The same change made on the server: the slot object follows, nothing goes back.
    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"([{"op": "replace", "path": "/collections/1/slots/2/modifiers/2/brightness", "value": 0.75},
            {"op": "replace", "path": "/collections/1/slots/2/name", "value": "Renamed"}])"));
    // Both operations travel in one patch, so once the new name shows, the brightness can be
    // checked without another wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return slot->getName() == QStringLiteral("Renamed"); },
                                tessarine::testing::patienceMs(20000)));
    EXPECT_EQ(slot->colors()->brightness(), 0.75);
    // Still one command: a change that comes from the server must not land on the undo stack.
    EXPECT_EQ(session->getQUndoStack()->count(), commandsBefore + 1);

    // A value component written from QML is one more patch. Requests go out one at a time in
    // stack order, so once its echo is back every earlier request is in the record.
    QMetaObject::invokeMethod(panel.get(), "widen");
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const MediaSlot* sdk = session->getMediaLibrary()->collections.find(1)->findMediaSlot(2);
            return sdk && sdk->getGeometryAdjustments().scaleX == 2;
        },
        tessarine::testing::patienceMs(20000)));
    // The three are the brightness edit, the patch sent by `serverEdit` and the scale edit. An
    // echo sent back by the session would make a fourth.
    EXPECT_EQ(patchRequests().size(), 3u);
    // Only x was written in QML; y has to keep its 1 although the scale is set as one value.
    EXPECT_EQ(slot->geometry()->scale(), Vector2D(2, 1));
    for (const auto& message : messages.messages())
        if (message.type >= QtWarningMsg)
            ADD_FAILURE() << message.text.toStdString();
}

// The session's providers follow a library that was replaced and then edited on the server.
TEST_F(MediaInformationOnServer, ServerEditsReachTheProvidersInOneOrder) {
    MediaLibraryProxy* proxy = session->mediaLibraryProxy();
    SignalLog log;
    // One log watches both providers, because the order of signals between them is what the test
    // checks.
    log.watch(proxy->playlistProvider(), QStringLiteral("playlists"));
    log.watch(proxy->mediaLibraryProvider(), QStringLiteral("collections"));
    // Never cleared, so its count runs on: 1 after the first server edit and 2 after the second.
    QSignalSpy done(proxy->playlistProvider(), &AbstractPlaylistProvider::libraryModified);
    QSignalSpy reset(proxy->playlistProvider(), &AbstractPlaylistProvider::reset);
    api->requestMediaLibrary();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return reset.count() == 1; }, tessarine::testing::patienceMs(20000)));
    // The collections come first because playlist durations are worked out from slots; a listener
    // to the playlists' reset can then rely on the new slots.
    EXPECT_EQ(log.names, QStringList({"collections.reset", "playlists.reset"}));
    EXPECT_EQ(proxy->playlistProvider()->playlist(1)->getDuration(), 5.0);

    log.names.clear();
    ASSERT_NO_FATAL_FAILURE(serverEdit(
        R"({"op": "replace", "path": "/collections/1/slots/2/customDuration", "value": 6})"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return done.count() == 1; }, tessarine::testing::patienceMs(20000)));
    // The playlist provider's signals enclose those of the collections: it announces the change
    // first and reports the end last. That is why waiting for its `libraryModified` is enough for
    // the whole list to be in the log.
    EXPECT_EQ(log.names, QStringList({"playlists.beforeLibraryModified", "collections.slotChanged",
                                      "collections.libraryModified", "playlists.entryChanged",
                                      "playlists.playlistChanged", "playlists.libraryModified"}));
    // Slot 2 went from 5 to 6, and the playlist follows through entry 1.0, its only entry,
    // although no playlist was edited.
    EXPECT_EQ(proxy->playlistProvider()->playlist(1)->getDuration(), 6.0);
    EXPECT_EQ(proxy->playlistProvider()->entry(1, EntryAddress(1, 0))->getRuntimeAfter(), 6.0);

    log.names.clear();
    ASSERT_NO_FATAL_FAILURE(serverEdit(R"({"op": "remove", "path": "/playlists/1"})"));
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return done.count() == 2; }, tessarine::testing::patienceMs(20000)));
    // Only the playlists' signals matter for this edit, so whatever the collections emit is
    // filtered out.
    EXPECT_EQ(log.without({QStringLiteral("collections")}),
              QStringList({"playlists.beforeLibraryModified", "playlists.playlistRemoved",
                           "playlists.libraryModified"}));
    // A playlist that is gone gives an empty list of entries and a null playlist, so callers must
    // check the latter before using it.
    EXPECT_TRUE(proxy->playlistProvider()->entries(1).isEmpty());
    EXPECT_FALSE(proxy->playlistProvider()->playlist(1));
}

} // namespace
} // namespace tessarine::test
