// Media dropped on collection slots, end to end: the drop handler reads the drag maps of the
// media view, the drop lists real folders of numbered frames and stills on the local disk and
// on the server's FTP storage, and saving writes the slots that the loopback server's library
// then holds. Each test uses its own slots of the server's demo library, which lives for the
// whole program.
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/serverfilesystem.h"
#include "common/mediaimport/imagesequencecreator.h"
#include "common/mediaimport/mediadrop.h"
#include "common/mediaimport/mediaslotdrophandler.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/session/connectionprovider.h"
#include "common/session/session.h"

#include "support/session_servers_fixture.h"

#include "glimvane/core/json.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_utils.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtGui/QUndoStack>
#include <QtNetwork/QNetworkAccessManager>
#include <QtNetwork/QNetworkReply>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <memory>

namespace tessarine {
namespace {

// Keeps the Qt event loop running until the condition holds or the time limit passes. The signals,
// network replies and deferred deletions being waited for are delivered by that loop, so a plain
// sleep would never see them.
bool waitFor(const std::function<bool()>& condition) {
    return QTest::qWaitFor(condition, tessarine::testing::patienceMs(30000));
}

// The name is the part of the path after the last slash, so "/clips/a.mp4" is named "a.mp4".
// Folders and image files keep the defaults of not playable and no duration.
QJsonObject item(const QString& path, const char* fileSystem, bool isDirectory,
                 bool isPlayable = false, double duration = 0.0) {
    return QJsonObject{{"path", path},
                       {"fileSystem", QString::fromUtf8(fileSystem)},
                       {"name", path.section(QLatin1Char('/'), -1)},
                       {"duration", duration},
                       {"isDirectory", isDirectory},
                       {"isPlayable", isPlayable}};
}

// The two kinds of drag differ at the JSON root: media is a bare array of items, while slotMap
// wraps its numbers in an object under "slots".
QVariantMap mediaMap(const QJsonArray& items) {
    return {{"application/type", QStringLiteral("media")},
            {"application/json", QJsonDocument(items).toJson(QJsonDocument::Compact)}};
}

QVariantMap slotMap(const QJsonArray& slots) {
    return {{"application/type", QStringLiteral("slot")},
            {"application/json", QJsonDocument(QJsonObject{{"slots", slots}}).toJson()}};
}

// Connects the session to the loopback server and gives each test its own creator and handler. The
// session, servers and folder are reached from static functions, so they are shared between tests,
// and what one test stores on the server is still there for the next.
class MediaDropTest : public testing::SessionServersTest {
protected:
    void SetUp() override {
        SessionServersTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the code
        // below would go on to connect.
        if (IsSkipped())
            return;
        // The spy has to exist before the connection is started, or a signal sent early would be
        // missed.
        QSignalSpy connected(session_, &Session::connected);
        session_->connectionProvider()->connectServer({QStringLiteral("127.0.0.1")});
        ASSERT_TRUE(waitFor([&] { return !connected.isEmpty(); })) << "never connected";
        // Being connected does not mean that the library has been received. Tests write to
        // collection 1, so they must not start until it can be found.
        ASSERT_TRUE(waitFor([] {
            return session_->getMediaLibrary()->collections.find(1) != nullptr;
        })) << "the server's library never arrived";
        creator = std::make_unique<ImageSequenceCreator>(session_, &manager);
        handler =
            std::make_unique<MediaSlotDropHandler>(creator.get(), Session::fileSystemProvider());
    }
    void TearDown() override {
        // The handler was built with a raw pointer to the creator, so it has to go first, and both
        // go before the base class tears down.
        handler.reset();
        creator.reset();
        SessionServersTest::TearDown();
    }

    // Empty files named prefix + the frame number in four digits + extension.
    static QString frames(const QString& folder, const QString& prefix, int first, int last,
                          const QString& extension = QStringLiteral(".png")) {
        // Creates missing parent folders too, and succeeds when the folder already exists. Frame 7
        // with prefix "take_" then becomes "take_0007.png".
        QDir().mkpath(folder);
        for (int frame = first; frame <= last; ++frame)
            touch(folder + QLatin1Char('/') + prefix +
                  QStringLiteral("%1").arg(frame, 4, 10, QLatin1Char('0')) + extension);
        return folder;
    }
    // Opening for writing creates the file, or empties an existing one, and the destructor closes
    // it. The folder must already exist.
    static void touch(const QString& path) {
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    }
    // Only builds the path and creates nothing, which lets tests use it for files and folders that
    // must not exist.
    static QString local(const char* name) {
        return QString::fromStdString(folder_->file(std::string("local/") + name));
    }
    // The server's storage shows this folder as its root: frames written to its "left" folder are
    // dropped as "/left".
    static QString serverMedia() { return QString::fromStdString(servers_->mediaFolder()); }

    // Drops the map and hands back the announced drop, or null when none was announced.
    MediaDrop* drop(const QVariantMap& map, int collection, int slot, bool expected = true) {
        // The drop is announced while dropMimeData runs, so the spy must be in place first. The
        // returned pointer stays with the handler's side: after a save or cancel the drop deletes
        // itself once events run, and tests that look at it later hold a QPointer.
        QSignalSpy created(handler.get(), &MediaSlotDropHandler::mediaDropCreated);
        EXPECT_EQ(handler->dropMimeData(map, collection, slot), expected);
        return created.isEmpty() ? nullptr : created.first().at(0).value<MediaDrop*>();
    }
    // A drop whose listing failed becomes ready as well, so a true result does not mean that
    // anything was found.
    static bool waitReady(MediaDrop* drop) {
        return waitFor([&] { return drop->isReady(); });
    }

    // The server's library as it answers over HTTP.
    static Ref<MediaLibrary> serverLibrary() {
        // Asks the server anew on each call, so the answer shows what the server holds and not
        // what the session believes. The manager is declared before the reply and therefore
        // outlives it.
        QNetworkAccessManager network;
        std::unique_ptr<QNetworkReply> reply(network.get(
            QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1/api/core/v1/medialibrary")))));
        EXPECT_TRUE(waitFor([&] { return reply->isFinished(); }));
        Ref<MediaLibrary> library(new MediaLibrary);
        Json json;
        EXPECT_TRUE(Json::parseString(reply->readAll().toStdString(), json));
        EXPECT_TRUE(library->parseJson(json));
        return library;
    }
    // Empty for an empty or missing slot.
    static QUrl slotUrl(const MediaLibrary& library, int collection, int slot) {
        const MediaSlot* found = MediaLibraryUtils::findSlot(library.collections, collection, slot);
        return found ? QUrl(QString::fromStdString(found->getUrl())) : QUrl();
    }
    // Waits until the server's slot holds the URL.
    static bool serverSlotBecomes(int collection, int slot, const QUrl& url) {
        // Saving returns before the server has necessarily applied the commands, so this polls,
        // with one full HTTP request per try. Passing an empty URL waits for a slot to be cleared.
        return waitFor([&] { return slotUrl(*serverLibrary(), collection, slot) == url; });
    }
    static QUrl fileUrl(const QString& path) { return QUrl::fromLocalFile(path); }

    // The creator is given the address of this manager, so it is declared first and destroyed
    // last.
    ImplMediaCollectionManager manager;
    std::unique_ptr<ImageSequenceCreator> creator;
    std::unique_ptr<MediaSlotDropHandler> handler;
};

TEST_F(MediaDropTest, FolderOfFramesBecomesOneSequenceAndLooseImagesStills) {
    const QString shots = frames(local("shots"), QStringLiteral("take_"), 1, 100);
    touch(shots + "/poster.png");
    touch(shots + "/notes.txt");
    QDir().mkpath(shots + "/nested");
    frames(shots + "/nested", QStringLiteral("deep_"), 1, 60);

    // Slot 20 is the first target; whatever the drop finds is stored from there upwards.
    MediaDrop* made = drop(mediaMap({item(shots, "local", true)}), 1, 20);
    ASSERT_TRUE(made);
    // The listing needs the event loop, which has not run since the drop was made. Spies attached
    // now therefore miss nothing, and the drop is not ready yet.
    QSignalSpy found(made, &MediaDrop::imageSequencesFound);
    QSignalSpy readyChanged(made, &MediaDrop::isReadyChanged);
    EXPECT_FALSE(made->isReady());
    // Before the listing has finished the folder counts as one slot; the real need is known only
    // afterwards.
    EXPECT_EQ(made->requiredSlotCount(), 1);
    ASSERT_TRUE(waitFor([&] { return !readyChanged.isEmpty(); }));
    EXPECT_TRUE(made->listingFailure().isEmpty());

    // The sub-folder is not listed: one sequence named after the folder, one still.
    const QList<ImageSequenceCandidate> sequences = made->imageSequences();
    ASSERT_EQ(sequences.size(), 1);
    EXPECT_EQ(sequences[0].name, QStringLiteral("shots"));
    EXPECT_EQ(sequences[0].id, QUrl::fromLocalFile(shots + "/take_%04d.png"));
    EXPECT_EQ(sequences[0].startFrame, 1u);
    EXPECT_EQ(sequences[0].endFrame, 100u);
    // The frames are empty files and carry no rate, so 60 is a default and not something read from
    // them.
    EXPECT_EQ(sequences[0].fps, 60.0);
    ASSERT_EQ(found.size(), 1);
    // The third argument of the signal is the first target slot.
    EXPECT_EQ(found[0].at(2).toInt(), 20);
    const QList<images::ImagesResult> results = made->imageResults();
    // One result holds the sequence with its 100 images and the other the lone poster. The text
    // file appears in neither.
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].stillImages.size(), 100);
    EXPECT_EQ(results[0].stillImages.first().filePath, shots + "/take_0001.png");
    EXPECT_EQ(results[0].stillImages.last().filePath, shots + "/take_0100.png");
    ASSERT_EQ(made->stillImages().size(), 1);
    EXPECT_EQ(made->stillImages()[0].filePath, shots + "/poster.png");
    // The sequence takes one slot however many frames it has, and the poster takes the next, so
    // the last slot is 20 + 2 - 1 = 21.
    EXPECT_EQ(made->requiredSlotCount(), 2);
    EXPECT_EQ(made->lastSlot(), 21);

    QSignalSpy saved(made, &MediaDrop::saved);
    QSignalSpy sequenceSaved(made, &MediaDrop::imageSequencesSaved);
    QSignalSpy stillSaved(made, &MediaDrop::stillImageSaved);
    // The drop deletes itself after saving, and a QPointer turns null at that point where the raw
    // pointer would dangle.
    QPointer<MediaDrop> watched(made);
    made->save();
    // The signals are sent before save returns, so they are checked without waiting; only the
    // server's state has to be polled.
    ASSERT_EQ(saved.size(), 1);
    ASSERT_EQ(sequenceSaved.size(), 1);
    EXPECT_EQ(sequenceSaved[0].at(2).toInt(), 20);
    ASSERT_EQ(stillSaved.size(), 1);
    EXPECT_EQ(stillSaved[0].at(2).toInt(), 21);
    EXPECT_TRUE(serverSlotBecomes(1, 20, fileUrl(shots + "/take_%04d.png")));
    EXPECT_TRUE(serverSlotBecomes(1, 21, fileUrl(shots + "/poster.png")));
    const Ref<MediaLibrary> library = serverLibrary();
    // The frame range is stored in the slot next to the URL, because the pattern "take_%04d.png"
    // alone does not tell where the sequence begins and ends.
    const MediaSlot* sequence = MediaLibraryUtils::findSlot(library->collections, 1, 20);
    ASSERT_TRUE(sequence);
    EXPECT_EQ(sequence->getName(), "shots");
    EXPECT_EQ(sequence->getFirstFrameNum(), std::optional<int32_t>(1));
    EXPECT_EQ(sequence->getLastFrameNum(), std::optional<int32_t>(100));
    // The handler lets go, and the drop goes once its signal has returned.
    EXPECT_EQ(handler->pendingDropCount(), 0);
    EXPECT_TRUE(waitFor([&] { return watched.isNull(); }));
}

TEST_F(MediaDropTest, FramesNamedByTheirNumberAloneAreASequenceToo) {
    // A folder whose name has a dot is still asked for as a folder.
    const QString numbered = frames(local("numbered.v2"), QString(), 0, 49);
    // Dropping a single frame makes the drop list the folder around it and find the whole
    // sequence, here with an empty prefix and starting at 0.
    MediaDrop* made = drop(mediaMap({item(numbered + "/0007.png", "local", false)}), 1, 30);
    ASSERT_TRUE(made);
    ASSERT_TRUE(waitReady(made));
    const QList<images::ImagesResult> results = made->imageResults();
    // One sequence holding every frame: none is left over as a still of its own.
    ASSERT_EQ(results.size(), 1);
    ASSERT_TRUE(results[0].hasImageSequence());
    EXPECT_EQ(results[0].getImageSequence()->startFrame, 0u);
    EXPECT_EQ(results[0].getImageSequence()->endFrame, 49u);
    // Picked by one of its frames, it keeps the name the creator gave it.
    EXPECT_EQ(results[0].getImageSequence()->name, QStringLiteral("numbered.v2"));
    // Picked by one file, the result lists one image although the sequence spans 50 frames. A
    // dropped folder lists all of its frames.
    EXPECT_EQ(results[0].stillImages.size(), 1);
    made->cancel();
}

TEST_F(MediaDropTest, PlainMediaFilesGoToTheirOwnSlots) {
    const QString clips = local("clips");
    QDir().mkpath(clips);
    for (const char* name : {"a.mp4", "b.mov", "c.mp4"})
        touch(clips + "/" + name);
    MediaDrop* made = drop(mediaMap({item(clips + "/a.mp4", "local", false, true, 12.5),
                                     item(clips + "/b.mov", "local", false, true, 3.0),
                                     item(clips + "/c.mp4", "local", false, false)}),
                           1, 40);
    ASSERT_TRUE(made);
    // Playable files need no folder listing, so the drop is ready without the event loop having
    // run.
    EXPECT_TRUE(made->isReady());
    // The third file is not marked playable and is left out. The two others take slots 40 and 41
    // without a gap.
    ASSERT_EQ(made->medias().size(), 2);
    EXPECT_EQ(made->medias()[0].getDuration(), 12.5);
    EXPECT_EQ(made->lastSlot(), 41);

    QSignalSpy mediaSaved(made, &MediaDrop::mediaSlotSaved);
    QSignalSpy saved(made, &MediaDrop::saved);
    made->save();
    ASSERT_EQ(saved.size(), 1);
    ASSERT_EQ(mediaSaved.size(), 2);
    // Slots are handed out in the order of the items in the drag data.
    EXPECT_EQ(mediaSaved[0].at(2).toInt(), 40);
    EXPECT_EQ(mediaSaved[1].at(2).toInt(), 41);
    EXPECT_TRUE(serverSlotBecomes(1, 40, fileUrl(clips + "/a.mp4")));
    EXPECT_TRUE(serverSlotBecomes(1, 41, fileUrl(clips + "/b.mov")));
}

// Drag data may come from elsewhere: what the handler cannot trust it refuses whole, and a
// refused drop leaves nothing behind.
TEST_F(MediaDropTest, RefusedDragDataAnnouncesNoDrop) {
    // No file is made at this path. Several cases put this valid item before a bad one, to show
    // that one bad item refuses the good one too.
    const QString clip = local("refused/a.mp4");
    const struct {
        const char* what;
        QVariantMap map;
    } cases[] = {
        {"relative path", mediaMap({item("clips/a.mp4", "local", false, true)})},
        {"climbing path", mediaMap({item(clip, "local", false, true),
                                    item("/media/../etc/passwd.mp4", "local", false, true)})},
        {"unknown file system",
         mediaMap({item(clip, "local", false, true), item(clip, "usb", false, true)})},
        {"no path", mediaMap({QJsonObject{{"fileSystem", "local"}}})},
        {"not an array", {{"application/type", "media"}, {"application/json", "{}"}}},
        {"bad JSON", {{"application/type", "media"}, {"application/json", "[{"}}},
        {"unknown kind", {{"application/type", "storage"}, {"application/json", "[]"}}},
        {"no kind", {{"application/json", "[]"}}},
        {"slots missing", {{"application/type", "slot"}, {"application/json", "{}"}}},
    };
    // Changes to the library go through the undo stack, so an unchanged count shows that no
    // command was issued.
    const int commands = session_->getQUndoStack()->count();
    // The last argument is the result expected from dropMimeData, and the outer check is for the
    // null pointer, so both the refusal and the missing announcement are tested.
    for (const auto& c : cases)
        EXPECT_FALSE(drop(c.map, 1, 50, false)) << c.what;
    EXPECT_EQ(handler->pendingDropCount(), 0);
    // An empty slot list is understood, and needs no drop.
    EXPECT_FALSE(drop(slotMap({}), 1, 50, true));
    // A widget drag carries its kind as a number.
    QMimeData widgetDrag;
    widgetDrag.setData("application/type", "2");
    widgetDrag.setData("application/json", "[]");
    EXPECT_FALSE(handler->dropMimeData(&widgetDrag, 1, 50));
    EXPECT_EQ(session_->getQUndoStack()->count(), commands);

    // Paths are normalised before they reach the drop.
    MediaDrop* made = drop(mediaMap({item("//clips/./a.mp4", "local", false, true)}), 1, 50);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->medias().size(), 1);
    EXPECT_EQ(made->medias()[0].getUrl(), QUrl::fromLocalFile("/clips/a.mp4"));
    made->cancel();
}

// The QML entry takes the drag object's "mimeData" map; QMimeData with both formats works alike.
TEST_F(MediaDropTest, QmlDragsAndMimeDataReachTheSameParser) {
    const QString clip = local("dragged/a.mp4");
    QObject drag;
    // QML drag objects are read through the property name alone, so a plain QObject with a dynamic
    // property can stand for one.
    drag.setProperty("mimeData", mediaMap({item(clip, "local", false, true)}));
    QSignalSpy created(handler.get(), &MediaSlotDropHandler::mediaDropCreated);
    EXPECT_TRUE(handler->dropDrag(QVariant::fromValue(&drag), 1, 55));
    // A null object, a value that is no object and an object without the property are three
    // separate ways to have no data, and each must return false.
    EXPECT_FALSE(handler->dropDrag(QVariant::fromValue<QObject*>(nullptr), 1, 55));
    EXPECT_FALSE(handler->dropDrag(QVariant(42), 1, 55));
    QObject withoutData;
    EXPECT_FALSE(handler->dropDrag(QVariant::fromValue(&withoutData), 1, 55));
    QMimeData mime;
    mime.setData("application/type", "slot");
    mime.setData("application/json", R"({"slots": [7, "x"]})");
    EXPECT_TRUE(handler->dropMimeData(&mime, 1, 56));
    // Only the two accepted drags were announced. They come in call order, the media drop first.
    ASSERT_EQ(created.size(), 2);
    auto* media = created[0].at(0).value<MediaDrop*>();
    ASSERT_EQ(media->medias().size(), 1);
    EXPECT_EQ(media->medias()[0].getName(), QStringLiteral("a.mp4"));
    auto* slots = created[1].at(0).value<MediaDrop*>();
    // An element that is not a number reads as -1.
    EXPECT_EQ(slots->collectionSlots(), (QList<int>{7, -1}));
    EXPECT_EQ(handler->pendingDropCount(), 2);
    media->cancel();
    slots->cancel();
    // A cancelled drop leaves the handler's count at once, without the event loop, although the
    // object itself is deleted later.
    EXPECT_EQ(handler->pendingDropCount(), 0);
}

TEST_F(MediaDropTest, CancelSendsNothing) {
    const QString shots = frames(local("cancelled"), QStringLiteral("c_"), 1, 60);
    MediaDrop* made = drop(mediaMap({item(shots, "local", true)}), 1, 60);
    ASSERT_TRUE(made);
    // Watches from before the first cancel, because the test has to show that this one is ignored
    // and the second one is not.
    QSignalSpy canceled(made, &MediaDrop::canceled);
    // Not while listing.
    made->cancel();
    EXPECT_TRUE(canceled.isEmpty());
    ASSERT_TRUE(waitReady(made));
    // Counted after the listing, right before the cancel that counts, so that the comparison
    // covers just that call.
    const int commands = session_->getQUndoStack()->count();
    QPointer<MediaDrop> watched(made);
    made->cancel();
    ASSERT_EQ(canceled.size(), 1);
    EXPECT_EQ(session_->getQUndoStack()->count(), commands);
    EXPECT_EQ(handler->pendingDropCount(), 0);
    EXPECT_TRUE(waitFor([&] { return watched.isNull(); }));
    // Asks the server itself, since an unchanged undo stack says nothing about writes made by
    // another route.
    EXPECT_TRUE(slotUrl(*serverLibrary(), 1, 60).isEmpty());
}

TEST_F(MediaDropTest, FailingListingEndsTheDropWhichCanThenBeCancelled) {
    ServerFileSystem* files = qobject_cast<ServerFileSystem*>(session_->serverFileSystem());
    ASSERT_TRUE(files);
    // The file storage has a connection of its own that may come up after the session's. Without
    // this wait the server case could fail for want of a connection and not because the folder is
    // missing.
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));
    const struct {
        const char* fileSystem;
        QString path;
    } cases[] = {
        {"local", local("never-made")},
        {"server", QStringLiteral("/never-made-either")},
    };
    for (const auto& c : cases) {
        MediaDrop* made = drop(mediaMap({item(c.path, c.fileSystem, true)}), 1, 70);
        ASSERT_TRUE(made) << c.fileSystem;
        // Attached after the drop was announced; this is early enough because the failure is
        // reported from the event loop.
        QSignalSpy failed(made, &MediaDrop::listingFailed);
        ASSERT_TRUE(waitFor([&] { return !failed.isEmpty(); })) << c.fileSystem;
        // A failed listing still ends in the ready state. That is what makes the cancel below
        // work, as a drop that is still listing ignores it.
        EXPECT_TRUE(made->isReady());
        EXPECT_TRUE(made->listingFailure().contains(c.path))
            << made->listingFailure().toStdString();
        // -1 stands for nothing to store, so it must not be used as a slot number.
        EXPECT_EQ(made->lastSlot(), -1);
        QSignalSpy canceled(made, &MediaDrop::canceled);
        made->cancel();
        EXPECT_EQ(canceled.size(), 1) << c.fileSystem;
    }
    EXPECT_EQ(handler->pendingDropCount(), 0);
}

// Each drop lists through its own reader: two drops listing the server's folders at the same
// time each find their own sequence.
TEST_F(MediaDropTest, TwoDropsListingAtOnceStaySeparate) {
    ServerFileSystem* files = qobject_cast<ServerFileSystem*>(session_->serverFileSystem());
    ASSERT_TRUE(files);
    ASSERT_TRUE(waitFor([&] { return files->isConnectedToServer() && files->isReady(); }));
    // The frames are written straight to the server's disk, then dropped by the path that the
    // storage shows. The different lengths, 60 and 75, would reveal results that had been mixed
    // up.
    frames(serverMedia() + "/left", QStringLiteral("l_"), 1, 60);
    frames(serverMedia() + "/right", QStringLiteral("r_"), 1, 75);

    MediaDrop* left = drop(mediaMap({item("/left", "server", true)}), 1, 80);
    MediaDrop* right = drop(mediaMap({item("/right/r_0003.png", "server", false)}), 1, 90);
    ASSERT_TRUE(left && right);
    // Both drops must still be listing here, otherwise the test would not cover two listings at
    // the same time.
    EXPECT_FALSE(left->isReady());
    EXPECT_FALSE(right->isReady());
    ASSERT_TRUE(waitFor([&] { return left->isReady() && right->isReady(); }));
    EXPECT_TRUE(left->listingFailure().isEmpty());
    EXPECT_TRUE(right->listingFailure().isEmpty());
    ASSERT_EQ(left->imageSequences().size(), 1);
    ASSERT_EQ(right->imageSequences().size(), 1);
    // Server files also get file URLs, built from the path as the storage shows it and not from
    // the server's real folder on disk.
    EXPECT_EQ(left->imageSequences()[0].id, QUrl::fromLocalFile("/left/l_%04d.png"));
    EXPECT_EQ(left->imageSequences()[0].endFrame, 60u);
    EXPECT_EQ(right->imageSequences()[0].id, QUrl::fromLocalFile("/right/r_%04d.png"));
    EXPECT_EQ(right->imageSequences()[0].endFrame, 75u);
    // Picked by a frame, the sequence is named after its prefix. A dropped folder gives its own
    // name instead, and so does the folder when the frames have no prefix.
    EXPECT_EQ(right->imageSequences()[0].name, QStringLiteral("r_"));

    QSignalSpy saved(right, &MediaDrop::saved);
    right->save();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(serverSlotBecomes(1, 90, fileUrl("/right/r_%04d.png")));
    // Cancelled only after the other drop was saved, which shows that saving one does not depend
    // on the other being finished.
    left->cancel();
}

// Every still of a result takes a slot of its own: the count covers them all, and a save that
// would write past the last slot sends nothing and says what it could not store.
TEST_F(MediaDropTest, StillsCountOneSlotEachAndWritesPastTheLastSlotAreRefused) {
    const QString shots = frames(local("late"), QStringLiteral("z_"), 1, 60);
    MediaDrop* made = drop(mediaMap({item(shots, "local", true)}), 1, 250);
    ASSERT_TRUE(made);
    ASSERT_TRUE(waitReady(made));
    // Still taken as one sequence, the 60 frames need slot 250 alone.
    EXPECT_EQ(made->lastSlot(), 250);
    QList<images::ImagesResult> results = made->imageResults();
    ASSERT_EQ(results.size(), 1);
    // As the import dialog does when the operator takes the frames as stills.
    results[0].type = images::ImageResultType::StillImage;
    made->setImageResults(results);
    // As stills the same frames need 60 slots, from 250 to 250 + 60 - 1 = 309.
    EXPECT_EQ(made->requiredSlotCount(), 60);
    EXPECT_EQ(made->lastSlot(), 309);

    const int commands = session_->getQUndoStack()->count();
    QSignalSpy saved(made, &MediaDrop::saved);
    QSignalSpy failed(made, &MediaDrop::saveFailed);
    made->save();
    // The save is all or nothing: no command is issued, and the failure names all 60 files and not
    // just those past the end.
    EXPECT_TRUE(saved.isEmpty());
    ASSERT_EQ(failed.size(), 1);
    const QStringList named = failed[0].at(0).toStringList();
    EXPECT_EQ(named.size(), 60);
    EXPECT_TRUE(named.contains(shots + "/z_0060.png"));
    EXPECT_EQ(session_->getQUndoStack()->count(), commands);
    // A refused save ends the drop too, so it cannot be saved again with other results.
    EXPECT_EQ(handler->pendingDropCount(), 0);
}

// A command that cannot be built is named, never reported as saved.
TEST_F(MediaDropTest, SaveIntoAMissingCollectionReportsWhatFailed) {
    const QString clip = local("missing/a.mp4");
    // The handler accepts a collection number that does not exist; the error shows only on save.
    MediaDrop* made = drop(mediaMap({item(clip, "local", false, true)}), 77, 1);
    ASSERT_TRUE(made);
    QSignalSpy saved(made, &MediaDrop::saved);
    QSignalSpy failed(made, &MediaDrop::saveFailed);
    made->save();
    EXPECT_TRUE(saved.isEmpty());
    ASSERT_EQ(failed.size(), 1);
    // The failure names the plain path and not the file URL, in a form that can be shown to the
    // operator.
    EXPECT_EQ(failed[0].at(0).toStringList(), QStringList{clip});
}

// Repositioning inside a collection: sources inside the target range are copied first, and a
// taken target outside them is replaced while its source is cleared.
TEST_F(MediaDropTest, SlotsAreRepositionedAndTakenTargetsReplaced) {
    // The starting URLs are read from the server and not written into the test, so it does not
    // depend on the exact media in the demo library.
    const Ref<MediaLibrary> before = serverLibrary();
    const QUrl countdown = slotUrl(*before, 1, 1);
    const QUrl tone = slotUrl(*before, 1, 3);
    const QUrl loop = slotUrl(*before, 1, 4);
    const QUrl logo = slotUrl(*before, 2, 1);
    // An empty URL also stands for a missing slot, so with empty sources the checks on the moved
    // media would prove nothing.
    ASSERT_FALSE(tone.isEmpty());
    ASSERT_FALSE(loop.isEmpty());
    ASSERT_FALSE(logo.isEmpty());

    // Slots 3 and 4 move to 4 and 5, so slot 4 is both source and target. Its media has to reach
    // slot 5 before slot 3 is written over it, or the loop would be lost.
    MediaDrop* shift = drop(slotMap({3, 4}), 1, 4);
    ASSERT_TRUE(shift);
    EXPECT_TRUE(shift->isReady());
    EXPECT_EQ(shift->lastSlot(), 5);
    QSignalSpy saved(shift, &MediaDrop::saved);
    shift->save();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_TRUE(serverSlotBecomes(1, 4, tone));
    EXPECT_TRUE(serverSlotBecomes(1, 5, loop));
    // Slot 3 lies outside the target range and is cleared. Slot 4 was a source as well but now
    // holds the tone, so it must not be cleared.
    EXPECT_TRUE(serverSlotBecomes(1, 3, QUrl()));

    // The drag data carries slot numbers without a collection, and they are read within the target
    // collection: 1 here means slot 1 of collection 2.
    MediaDrop* onto = drop(slotMap({1}), 2, 2);
    ASSERT_TRUE(onto);
    QSignalSpy ontoSaved(onto, &MediaDrop::saved);
    QSignalSpy moved(onto, &MediaDrop::collectionSlotMoved);
    onto->save();
    ASSERT_EQ(ontoSaved.size(), 1);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_TRUE(serverSlotBecomes(2, 2, logo));
    EXPECT_TRUE(serverSlotBecomes(2, 1, QUrl()));
    // Slot 1 of collection 1 has the same number as the source and must be left as it was.
    EXPECT_EQ(slotUrl(*serverLibrary(), 1, 1), countdown);
}

} // namespace
} // namespace tessarine
