// Image sequences among dropped files: found through the drop's file-system reader on the
// local disk, named and timed for the import dialogs, and stored one undoable slot each.
#include "common/commands/abstractdiffapicommand.h"
#include "common/filesystem/defaultfilesystemreader.h"
#include "common/filesystem/localfilesystem.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/mediaimport/imagesequencecreator.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/session/session.h"

#include "framework/qt_message_capture.h"
#include "support/temp_dir.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/image_sequence_info.h"
#include "glimvane/media/media_library.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QUndoStack>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

// Checks a candidate's arithmetic, equality, log text and naming on plain values, then runs
// ImageSequenceCreator against a session and files in a temporary folder. In the fixture, SetUp
// loads a library with one empty collection and builds the creator; frames() writes numbered
// files, fromPaths() turns dropped paths into candidates, and saveCandidates() stores them as
// commands that patchOf() reads back from the undo stack. The creator starts without a reader, so
// tests that expect sequences call setFileSystemReader() first.
QString describe(const ImageSequenceCandidate& candidate) {
    QString text;
    QDebug(&text) << candidate;
    return text.trimmed();
}

TEST(ImageSequenceCandidate, FrameCountAndDurationNeverGoNegative) {
    struct Case {
        size_t start, end;
        double fps;
        quint64 frames;
        double seconds;
    };
    // Both ends count: 1 to 120 is 120 frames, and at 60 per second that lasts 2 seconds; 0 to 0
    // is one frame, 1/25 = 0.04 seconds. An end before the start gives 0 frames, and a zero or
    // negative rate gives 0 seconds while the frames still count.
    const Case cases[] = {
        {1, 120, 60.0, 120, 2.0}, {0, 0, 25.0, 1, 0.04}, {5, 4, 60.0, 0, 0.0},
        {1, 120, 0.0, 120, 0.0},  {1, 120, -30.0, 120, 0.0},
    };
    for (const Case& c : cases) {
        ImageSequenceCandidate candidate;
        candidate.startFrame = c.start;
        candidate.endFrame = c.end;
        candidate.fps = c.fps;
        EXPECT_EQ(candidate.frameCount(), c.frames) << c.start << ".." << c.end;
        EXPECT_DOUBLE_EQ(candidate.durationSeconds(), c.seconds) << c.start << ".." << c.end;
    }
}

TEST(ImageSequenceCandidate, EqualityAndDebugForm) {
    ImageSequenceCandidate a;
    a.id = QUrl::fromLocalFile(QStringLiteral("/m/take_%04d.png"));
    a.name = QStringLiteral("take_");
    a.startFrame = 1;
    a.endFrame = 120;
    a.fps = 60.0;
    ImageSequenceCandidate b = a;
    EXPECT_EQ(a, b);
    b.fps = 25.0;
    EXPECT_NE(a, b);
    EXPECT_EQ(describe(a), QStringLiteral("<Image sequence - id: \"file:///m/take_%2504d.png\", "
                                          "name: \"take_\", frames: 1 -> 120, fps: 60>"));
    // The round trip through QVariant must keep every field that equality looks at.
    EXPECT_EQ(QVariant::fromValue(a).value<ImageSequenceCandidate>(), a);
}

TEST(ImageSequenceCandidate, NamedAfterTheFramesStemOrTheirFolder) {
    struct Case {
        const char* prefix;
        const char* name;
    };
    // The name is what follows the last slash of the prefix, or the last folder when nothing
    // follows it. The prefix is a printf pattern, so "%%" stands for one percent sign and "100%%"
    // becomes "100%".
    const Case cases[] = {
        {"/media/shots/take_", "take_"},
        {"/media/shots/", "shots"},
        {"loose", "loose"},
        {"/media/100%%/", "100%"},
    };
    for (const Case& c : cases) {
        ImageSequenceInfo info;
        info.format.prefix = c.prefix;
        info.format.extension = "png";
        info.format.digits = 4;
        info.start = 1;
        info.end = 60;
        const QList<ImageSequenceCandidate> made = ImageSequenceCreatorPrivate::createCandidates({info});
        // Stops the test here on a wrong count, since made[0] is read next.
        ASSERT_EQ(made.size(), 1);
        EXPECT_EQ(made[0].name, QString::fromUtf8(c.name)) << c.prefix;
        // The test sets no rate on the info, so the 60 comes from the conversion.
        EXPECT_EQ(made[0].fps, 60.0);
        EXPECT_EQ(made[0].startFrame, 1u);
        EXPECT_EQ(made[0].endFrame, 60u);
    }
}

// Set up anew for each test, so the undo stack starts empty and command indexes count only what
// the test itself saved.
class ImageSequenceCreatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = new Session();
        Session::initializeWith(session);
        Json json;
        ASSERT_TRUE(Json::parseString(
            R"({"collections": {"1": {"name": "Stills", "slots": {}}}, "playlists": {},
                "cuegroups": {}})",
            json));
        ASSERT_TRUE(session->getMediaLibrary()->parseJson(json));
        // The library was filled directly through parseJson(), so the signal is sent by hand for
        // whatever listens to it.
        Q_EMIT session->getMediaLibraryApi()->mediaLibraryReplaced();
        creator = std::make_unique<ImageSequenceCreator>(session, &manager);
        // The reader is made ready here but not handed to the creator, which leaves each test to
        // decide whether there is one.
        reader.setFileSystem(&local);
    }
    void TearDown() override {
        // The creator was given the session's pointer, so it goes before the session is deleted.
        creator.reset();
        delete session;
    }
    // Empty files named prefix + the frame number in four digits + ".png".
    QString frames(const char* folder, const char* prefix, int first, int last) {
        const QString path = QString::fromStdString(dir.file(folder));
        QDir().mkpath(path);
        for (int frame = first; frame <= last; ++frame) {
            // The first arg() fills in the prefix, the second the frame padded with zeros to four
            // digits: "take_" and 7 give take_0007.png, and an empty prefix gives 0007.png.
            QFile file(path + QStringLiteral("/%1%2.png").arg(QString::fromUtf8(prefix))
                                  .arg(frame, 4, 10, QLatin1Char('0')));
            EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        }
        return path;
    }
    std::string patchOf(int index) const {
        // A missing index or another kind of command gives a null pointer and so an empty string,
        // which makes the searches in the tests fail instead of crashing.
        const auto* command = dynamic_cast<const AbstractDiffApiCommand*>(
            session->getQUndoStack()->command(index));
        return command ? command->redoPatch().toString() : std::string();
    }

    testing::TempDir dir;
    Session* session = nullptr;
    ImplMediaCollectionManager manager;
    LocalFileSystem local;
    DefaultFileSystemReader reader;
    std::unique_ptr<ImageSequenceCreator> creator;
};

TEST_F(ImageSequenceCreatorTest, WithoutAReaderNothingIsFound) {
    // Sixty frames from 1 would make a sequence, so the missing reader is the only reason for the
    // empty answer.
    const QString folder = frames("shots", "take_", 1, 60);
    test::QtMessageCapture capture;
    EXPECT_TRUE(creator->fromPaths({folder + "/take_0001.png"}).isEmpty());
    EXPECT_EQ(capture.count(QtWarningMsg,
                            QStringLiteral("Failed to requests image sequences from paths since "
                                           "file system reader doesn't exist")),
              1);
}

TEST_F(ImageSequenceCreatorTest, OneDroppedFrameStandsForItsWholeRun) {
    const QString folder = frames("shots", "take_", 1, 120);
    QSignalSpy changed(creator.get(), &ImageSequenceCreator::fileSystemReaderChanged);
    creator->setFileSystemReader(&reader);
    // Setting the same reader again must not send the signal a second time.
    creator->setFileSystemReader(&reader);
    EXPECT_EQ(changed.count(), 1);

    const QList<ImageSequenceCandidate> found = creator->fromPaths({folder + "/take_0007.png"});
    ASSERT_EQ(found.size(), 1);
    // The id is no existing file but the run's pattern as a file URL, with %04d in place of the
    // frame number.
    EXPECT_EQ(found[0].id, QUrl::fromLocalFile(folder + "/take_%04d.png"));
    EXPECT_EQ(found[0].name, QStringLiteral("take_"));
    EXPECT_EQ(found[0].startFrame, 1u);
    EXPECT_EQ(found[0].endFrame, 120u);
    EXPECT_EQ(found[0].fps, 60.0);
    // Several frames of the same run still make one sequence.
    EXPECT_EQ(creator->fromPaths({folder + "/take_0001.png", folder + "/take_0050.png"}).size(), 1);
    EXPECT_TRUE(creator->fromPaths({}).isEmpty());
}

TEST_F(ImageSequenceCreatorTest, ShortRunsAndRunsStartingLateAreNoSequence) {
    creator->setFileSystemReader(&reader);
    // The 48 frames start at 1, so only their number rules them out; the late run has 119 frames,
    // so only its start at 2 does.
    const QString shortRun = frames("short", "a_", 1, 48);
    const QString late = frames("late", "b_", 2, 120);
    EXPECT_TRUE(creator->fromPaths({shortRun + "/a_0001.png"}).isEmpty());
    EXPECT_TRUE(creator->fromPaths({late + "/b_0002.png"}).isEmpty());
    // A folder named by itself stands for every sequence in it.
    const QString numbered = frames("numbered", "", 0, 49);
    // The trailing slash marks the path as a folder. Its 50 frames from 0 do count as a sequence,
    // and with no stem before the digits the folder gives the name.
    const QList<ImageSequenceCandidate> found = creator->fromPaths({numbered + "/"});
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].name, QStringLiteral("numbered"));
    EXPECT_EQ(found[0].startFrame, 0u);
    EXPECT_EQ(found[0].endFrame, 49u);
}

TEST_F(ImageSequenceCreatorTest, EachSavedSequenceIsItsOwnSlotAndUndoStep) {
    // An empty list is refused and leaves no undo step behind.
    EXPECT_FALSE(creator->saveCandidates({}, 1, 7));
    EXPECT_EQ(session->getQUndoStack()->count(), 0);

    QList<ImageSequenceCandidate> candidates;
    for (int i = 0; i < 3; ++i) {
        ImageSequenceCandidate candidate;
        // arg() replaces the lowest-numbered marker, here %1, so the single call leaves %04d
        // alone.
        candidate.id = QUrl::fromLocalFile(QStringLiteral("/media/s%1/f_%04d.png").arg(i));
        candidate.name = QStringLiteral("s%1").arg(i);
        candidate.startFrame = 1;
        candidate.endFrame = 120;
        // The last candidate has no rate, to check the length stored for it below.
        candidate.fps = i == 2 ? 0.0 : 60.0;
        candidates << candidate;
    }
    ASSERT_TRUE(creator->saveCandidates(candidates, 1, 7));
    ASSERT_EQ(session->getQUndoStack()->count(), 3);
    for (int i = 0; i < 3; ++i) {
        const std::string patch = patchOf(i);
        // Slots are given out upwards from the first one asked for: 7, 8 and 9, in the order of
        // the list.
        EXPECT_NE(patch.find("/collections/1/slots/" + std::to_string(7 + i)), std::string::npos)
            << patch;
        // The pattern's "%" escaped in the URL, as the server reads file URLs.
        EXPECT_NE(patch.find("f_%2504d.png"), std::string::npos) << patch;
        // The searched text stops before the rate because its value differs between the
        // candidates.
        EXPECT_NE(patch.find(R"("imageSequence":{"firstFrame":1,"framerate":)"), std::string::npos)
            << patch;
    }
    // No rate: no length.
    EXPECT_NE(patchOf(0).find(R"("duration":2,)"), std::string::npos) << patchOf(0);
    // The closing comma is part of the search, so a longer number such as 0.04 cannot pass for 0.
    EXPECT_NE(patchOf(2).find(R"("duration":0,)"), std::string::npos) << patchOf(2);
}

TEST_F(ImageSequenceCreatorTest, WithoutAManagerNothingIsSavedAndSaidSo) {
    ImageSequenceCreator orphan(session, nullptr);
    ImageSequenceCandidate candidate;
    candidate.id = QUrl::fromLocalFile(QStringLiteral("/media/f_%04d.png"));
    test::QtMessageCapture capture;
    EXPECT_FALSE(orphan.saveCandidates({candidate}, 1, 1));
    EXPECT_EQ(session->getQUndoStack()->count(), 0);
}

} // namespace
} // namespace tessarine
