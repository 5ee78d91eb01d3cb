// The reader of drops onto collections: folders listed beforehand in the background, then
// answered at once from those listings, and nothing before or after a failed listing.
#include "common/filesystem/asyncfilesystemreader.h"
#include "common/filesystem/localfilesystem.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "local_tree.h"
#include "scripted_file_system.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

// Gives every test its own folder on disk with one file at each of four levels, so that a listing
// cut short at some level shows in the answer.
class AsyncReaderTest : public ::testing::Test {
protected:
    AsyncReaderTest() : root(QString::fromStdString(dir.file("drop"))) {
        test::writeTreeFile(root + "/a.mov", "aaa");
        test::writeTreeFile(root + "/show/clip.mov", "ccccc");
        test::writeTreeFile(root + "/show/stills/s1.png", "sssssss");
        test::writeTreeFile(root + "/show/stills/deep/s2.png", "ddddddddddd");
    }
    // Caches the folders as the drop handler does, and waits for the outcome.
    bool cache(const QStringList& folders, qsizetype depth) {
        // The order matters: a finished reader refuses new paths and depths until it is reset, and
        // a path keeps the depth that was set when it was added.
        reader.reset();
        reader.setFileSystem(&local);
        reader.setSearchDepth(depth);
        if (!reader.addCachePaths(folders) || !reader.startCaching())
            return false;
        // True means only that the caching ended, also when it failed; the tests check isReady()
        // for the result.
        return test::waitUntil([&] { return !reader.isCaching(); });
    }
    // Declared in order of need: root is built from dir, and the reader, declared last, is
    // destroyed before the file system it points to.
    testing::TempDir dir;
    QString root;
    LocalFileSystem local;
    AsyncFileSystemReader reader;
};

TEST_F(AsyncReaderTest, ANewReaderListsOneLevelAndIsNeitherCachingNorReady) {
    EXPECT_EQ(reader.searchDepth(), 1);
    EXPECT_TRUE(reader.cachePaths().isEmpty());
    EXPECT_FALSE(reader.isCaching());
    EXPECT_FALSE(reader.isReady());
    EXPECT_EQ(reader.fileSystem(), nullptr);
}

TEST_F(AsyncReaderTest, AFolderBelowAWholeTreeListingIsAnsweredFromIt) {
    // Depth 0 stands for the whole tree.
    ASSERT_TRUE(cache({root}, 0));
    ASSERT_TRUE(reader.isReady());
    // Asked without a final "/" and without an extension: a folder, starting the answer.
    EXPECT_EQ(reader.getFileSystemPaths(root + "/show"),
              QStringList({root + "/show/", root + "/show/stills/", root + "/show/stills/deep/",
                           root + "/show/stills/deep/s2.png", root + "/show/stills/s1.png",
                           root + "/show/clip.mov"}));
    const std::vector<std::filesystem::path> whole =
        reader.getFileSystemPaths(std::filesystem::path(dir.file("drop")));
    // Four folders and four files. Each folder is followed by its subfolders with their content,
    // then by its own files, so the root comes first and its a.mov last.
    ASSERT_EQ(whole.size(), 8u);
    EXPECT_EQ(whole.front(), std::filesystem::path(dir.file("drop/")));
    EXPECT_EQ(whole.back(), std::filesystem::path(dir.file("drop/a.mov")));
}

TEST_F(AsyncReaderTest, AnswersOnlyWithinTheListedDepth) {
    // Two levels from the root: the folders in "show" are named, their content is not known.
    ASSERT_TRUE(cache({root}, 2));
    // Level one lists the root and level two lists "show", which names "stills" but does not open
    // it; s1.png and "deep" are therefore absent.
    EXPECT_EQ(reader.getFileSystemPaths(root),
              QStringList({root + "/", root + "/show/", root + "/show/stills/",
                           root + "/show/clip.mov", root + "/a.mov"}));
    // An empty list alone would not tell why there is no answer, so the warning is checked too; it
    // names the folder with the final "/" added.
    test::QtMessageCapture capture;
    EXPECT_TRUE(reader.getFileSystemPaths(root + "/show/stills").isEmpty());
    EXPECT_EQ(capture.count(QtWarningMsg,
                            QStringLiteral("Unable to find paths for \"%1/show/stills/\"").arg(root)),
              1);
}

TEST_F(AsyncReaderTest, NothingIsAnsweredWhileCachingOrAfterAFailedListing) {
    reader.setFileSystem(&local);
    reader.setSearchDepth(0);
    // One folder that cannot be listed fails the whole caching: the root exists, yet it is not
    // answered afterwards either.
    ASSERT_TRUE(reader.addCachePaths({root, QString::fromStdString(dir.file("missing"))}));
    ASSERT_TRUE(reader.startCaching());
    EXPECT_TRUE(reader.isCaching());
    EXPECT_TRUE(reader.getFileSystemPaths(root).isEmpty());
    ASSERT_TRUE(test::waitUntil([&] { return !reader.isCaching(); }));
    EXPECT_FALSE(reader.isReady());
    EXPECT_TRUE(reader.getFileSystemPaths(root).isEmpty());
    // A failed caching may start again directly; it fails the same way.
    EXPECT_TRUE(reader.startCaching());
}

TEST_F(AsyncReaderTest, ASecondCachingNeedsAReset) {
    ASSERT_TRUE(cache({root}, 0));
    test::QtMessageCapture capture;
    EXPECT_FALSE(reader.startCaching());
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("Directory caching was already "
                                                       "running/not valid. Skipping request")),
              1);
    // Refused while finished: the listings stay as they were.
    EXPECT_FALSE(reader.addCachePath(root + "/show"));
    // The setter returns nothing, so the refusal shows only in the depth still being 0.
    reader.setSearchDepth(3);
    EXPECT_EQ(reader.searchDepth(), 0);
    EXPECT_TRUE(reader.isReady());
    reader.reset();
    EXPECT_FALSE(reader.isReady());
    EXPECT_TRUE(reader.cachePaths().isEmpty());
}

TEST_F(AsyncReaderTest, CachePathsAreFoldersAddedOnceAndAllOrNone) {
    QSignalSpy changed(&reader, &AsyncFileSystemReader::cachePathsChanged);
    // The empty path in the middle refuses the whole list, including the valid folder before it,
    // and no signal is sent.
    EXPECT_FALSE(reader.addCachePaths({"/media/a", "", "/media/b"}));
    EXPECT_TRUE(reader.cachePaths().isEmpty());
    EXPECT_EQ(changed.count(), 0);
    // The folders need not exist, and no file system is set yet. Paths are compared with a final
    // "/", so three entries become two, kept sorted.
    EXPECT_TRUE(reader.addCachePaths({"/media/b", "/media/a", "/media/a/"}));
    EXPECT_EQ(reader.cachePaths(), QStringList({"/media/a/", "/media/b/"}));
    test::QtMessageCapture capture;
    // A folder already present counts as success, although nothing is added.
    EXPECT_TRUE(reader.addCachePath("/media/a"));
    EXPECT_EQ(capture.count(QtDebugMsg, QStringLiteral("Path \"/media/a/\" is already part in "
                                                       "search paths: QList(\"/media/a/\", "
                                                       "\"/media/b/\")")),
              1);
    // Two signals over both accepted calls, which were given four paths and kept two.
    EXPECT_EQ(changed.count(), 2);
    EXPECT_EQ(reader.cachePaths().size(), 2);
}

TEST_F(AsyncReaderTest, StartingNeedsPathsAndAFileSystem) {
    // Refused first for want of paths, then, with a path added, for want of a file system.
    EXPECT_FALSE(reader.startCaching());
    ASSERT_TRUE(reader.addCachePath(root));
    EXPECT_FALSE(reader.startCaching());
    EXPECT_FALSE(reader.isCaching());
    reader.setFileSystem(&local);
    QSignalSpy caching(&reader, &AsyncFileSystemReader::isCachingChanged);
    EXPECT_TRUE(reader.startCaching());
    // Checked before the wait, while only the start has been signalled.
    EXPECT_EQ(caching.count(), 1);
    // Refused while running.
    QSignalSpy depth(&reader, &AsyncFileSystemReader::searchDepthChanged);
    // The depth is still the default 1, so 4 would be a real change; the silence comes from the
    // refusal, not from an equal value.
    reader.setSearchDepth(4);
    EXPECT_EQ(depth.count(), 0);
    reader.setFileSystem(nullptr);
    EXPECT_EQ(reader.fileSystem(), &local);
    ASSERT_TRUE(test::waitUntil([&] { return !reader.isCaching(); }));
    EXPECT_TRUE(reader.isReady());
}

TEST_F(AsyncReaderTest, SettingTheSameDepthEmitsNothing) {
    QSignalSpy depth(&reader, &AsyncFileSystemReader::searchDepthChanged);
    reader.setSearchDepth(1);
    EXPECT_EQ(depth.count(), 0);
    reader.setSearchDepth(0);
    EXPECT_EQ(depth.count(), 1);
}

// One lister per folder that another listing does not already cover, as deep as asked.
TEST(AsyncReaderListers, OnlyUncoveredFoldersAreListed) {
    struct Case {
        const char* name;
        QList<QPair<QString, qsizetype>> paths; // folder and the depth it was added with
        QStringList listed;                      // folders whose listing was asked for
    };
    // What counts is the depth left at the inner folder, one level down. From 3, two levels remain
    // and cover a depth of 1; from 2, one remains, too little for 2, so "/m/x/" is listed twice.
    const QList<Case> cases = {
        {"a whole tree covers a folder inside it",
         {{"/m/", 0}, {"/m/x/", 0}},
         {"/m/", "/m/x/", "/m/x/y/"}},
        {"a limited listing covers a shallower folder inside",
         {{"/m/", 3}, {"/m/x/", 1}},
         {"/m/", "/m/x/", "/m/x/y/"}},
        {"a limited listing does not cover a whole tree inside",
         {{"/m/", 1}, {"/m/x/", 0}},
         {"/m/", "/m/x/", "/m/x/y/"}},
        {"a limited listing does not cover a deeper one inside",
         {{"/m/", 2}, {"/m/x/", 2}},
         {"/m/", "/m/x/", "/m/x/", "/m/x/y/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::ScriptedFileSystem server;
        // Named as the server names folders, with a final "/".
        server.directories["/m/"] = {{QStringLiteral("x"), QStringLiteral("/m/x/")}};
        server.directories["/m/x/"] = {{QStringLiteral("y"), QStringLiteral("/m/x/y/")}};
        // The empty entries are needed: the scripted file system fails a folder without one, and
        // that would fail the caching.
        server.directories["/m/x/y/"] = {};
        for (const QString& folder : {"/m/", "/m/x/", "/m/x/y/"})
            server.files[folder] = {};
        AsyncFileSystemReader reader;
        reader.setFileSystem(&server);
        for (const auto& [path, depth] : c.paths) {
            // Set before each path, since one reader holds folders of different depths.
            reader.setSearchDepth(depth);
            ASSERT_TRUE(reader.addCachePath(path));
        }
        ASSERT_TRUE(reader.startCaching());
        ASSERT_TRUE(test::waitUntil([&] { return !reader.isCaching(); }));
        ASSERT_TRUE(reader.isReady());
        QStringList listed;
        // The files of a folder are asked for separately, so only the "dirs " entries count;
        // mid(5) cuts off that prefix.
        for (const QString& asked : std::as_const(server.askedPaths))
            if (asked.startsWith(QLatin1String("dirs ")))
                listed << asked.mid(5);
        // Compares order and repeats as well, so a folder listed once too often fails the case.
        EXPECT_EQ(listed, c.listed);
        // Every added folder is answered, whichever listing serves it.
        for (const auto& [path, depth] : c.paths)
            EXPECT_FALSE(reader.getFileSystemPaths(path).isEmpty()) << path.toStdString();
    }
}

} // namespace
} // namespace tessarine
