// The files model over the local disk: a temporary folder of folders and media files, read in
// batches of 10, with the path rules, the drives page, the disk's change signals and media
// metadata as a file system announces it.
#include "common/files/filesmodel.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/filesystem.h"
#include "common/filesystem/homelocations.h"
#include "common/filesystem/pathutils.h"
#include "common/shell/qmlthumbnailprovider.h"

#include "files/wait_until.h"
#include "files_models/model_names.h"
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::columnTexts;
using test::fetchAll;
using test::waitUntil;

// The size is set without writing any content. A failed assertion returns from this helper only,
// and the caller goes on.
void writeFile(const QString& path, qint64 size) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(size));
}

// alpha/, beta/, gamma/ and 21 clips, clip01.mov of 1.5 KiB and clip02.mov of 3.5 MiB, plus a
// text file the local disk does not list.
class LocalFilesModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the tests may use local
        // without checking it.
        ASSERT_TRUE(local);
        QDir().mkpath(root);
        for (const char* folder : {"alpha", "beta", "gamma"})
            QDir(root).mkdir(QString::fromLatin1(folder));
        // Clips from the third on have 100 bytes times their number, so clip21.mov has 2100 bytes
        // and reads as 2.05 KiB.
        for (int i = 1; i <= 21; ++i)
            writeFile(root + QStringLiteral("/clip%1.mov").arg(i, 2, 10, QLatin1Char('0')),
                      i == 1   ? 1536
                      : i == 2 ? 3 * 1024 * 1024 + 512 * 1024
                               : 100 * i);
        writeFile(root + QStringLiteral("/notes.txt"), 10);
    }

    // The model once its deferred first listing has come, with every row fetched.
    void settle(FilesModel& model) {
        ASSERT_TRUE(waitUntil([&] { return model.canFetchMore(QModelIndex()); }));
        fetchAll(model);
    }

    // Looks among the rows fetched so far and gives -1 if the name is not there, so the model has
    // to be settled first.
    int rowOf(const FilesModel& model, const QString& name) const {
        return static_cast<int>(columnTexts(model, FilesModel::NameRole).indexOf(name));
    }

    // Takes the entry as the file system itself lists it, so metadata announced with it names the
    // file the way the model knows it. An unknown name gives an empty entry.
    FileSystemFile listedFile(const QString& name) const {
        QList<FileSystemFile> files;
        local->getFiles(shown, files);
        for (const FileSystemFile& file : files)
            if (file.name == name)
                return file;
        return {};
    }

    // The initialisers below build on one another, so the order matters: the folder, its path,
    // then the normalised path with the closing slash that directoryPath() is compared with.
    testing::TempDir dir;
    QString root = QString::fromStdString(dir.file("media"));
    QString shown = normalizedPath(root + QLatin1Char('/'));
    FileSystem* local = DefaultFileSystemProvider::instance()->getLocalFileSystem();
};

TEST_F(LocalFilesModelTest, FolderAppearsInBatchesOfTenWithSizes) {
    FilesModel model(local, root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.directoryPath(), shown);
    EXPECT_EQ(model.fileSystem(), local);
    // The first listing waits for the event loop.
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.canFetchMore(QModelIndex()));

    // Views (the tester is one) and the test fetch alike: every batch counts.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(waitUntil([&] { return model.canFetchMore(QModelIndex()); }));
    fetchAll(model);
    // "..", three folders and 21 clips: 25 rows in batches of 10, 10 and 5.
    QList<std::pair<int, int>> batches;
    // rowsInserted carries the parent, the first row and the last row, so entries 1 and 2 are the
    // range of the batch.
    for (const QList<QVariant>& batch : inserted)
        batches << std::make_pair(batch.at(1).toInt(), batch.at(2).toInt());
    EXPECT_EQ(batches, (QList<std::pair<int, int>>{{0, 9}, {10, 19}, {20, 24}}));

    const QStringList names = columnTexts(model, FilesModel::NameRole);
    // The way up comes first, then the folders, then the files, so clip n stands in row n + 3 and
    // clip21.mov in row 24.
    EXPECT_EQ(names.mid(0, 6),
              QStringList({"..", "alpha", "beta", "gamma", "clip01.mov", "clip02.mov"}));
    EXPECT_EQ(names.last(), "clip21.mov");
    EXPECT_FALSE(names.contains("notes.txt"));

    struct Row {
        int row;
        bool isDirectory;
        QString path;
        QVariant number;
        QVariant size;
    };
    const QString parent = normalizedPath(QString::fromStdString(dir.file("")) + "/");
    // The number is read from the digits in the file's name, 21 for clip21.mov. Folders have
    // neither a number nor a size, and those roles answer with an invalid QVariant, not with 0.
    for (const Row& expected : {Row{0, true, normalizedPath(parent), QVariant(), QVariant()},
                                Row{1, true, shown + "alpha", QVariant(), QVariant()},
                                Row{4, false, shown + "clip01.mov", 1, QString("1.50 KiB")},
                                Row{5, false, shown + "clip02.mov", 2, QString("3.50 MiB")},
                                Row{24, false, shown + "clip21.mov", 21, QString("2.05 KiB")}}) {
        SCOPED_TRACE(expected.row);
        const QModelIndex index = model.index(expected.row, 0);
        EXPECT_EQ(model.data(index, FilesModel::IsDirectoryRole).toBool(), expected.isDirectory);
        // Both sides are normalised, so the check compares folders and files and not spellings of
        // their paths.
        EXPECT_EQ(normalizedPath(model.data(index, FilesModel::AbsolutePathRole).toString()),
                  normalizedPath(expected.path));
        EXPECT_EQ(model.data(index, FilesModel::NumberRole), expected.number);
        EXPECT_EQ(model.data(index, FilesModel::SizeRole), expected.size);
    }
    // The display role of column c answers for role 257 + c.
    EXPECT_EQ(model.data(model.index(4, 0)).toString(), "clip01.mov");
    // Columns follow the roles from NameRole on, so this difference is the column that shows the
    // size.
    EXPECT_EQ(model.data(model.index(4, FilesModel::SizeRole - FilesModel::NameRole)).toString(),
              "1.50 KiB");
    EXPECT_EQ(model.columnCount(), 13);
}

TEST_F(LocalFilesModelTest, PathsAreCompletedNormalisedAndCheckedBeforeTheyAreTaken) {
    FilesModel model(local, root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    settle(model);
    QSignalSpy changed(&model, &FilesModel::directoryPathChanged);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    struct Step {
        QString path;
        QString shownAfter;
        bool announced;
    };
    const QString alpha = shown + "alpha/";
    // The steps build on one another: each starts from the folder the step before left shown, so
    // their order is part of the test.
    for (const Step& step : {
             Step{root + "/alpha", alpha, true},            // completed with "/"
             Step{root + "/alpha/", alpha, false},          // the same folder
             Step{root + "//alpha/./", alpha, false},       // normalises to it
             Step{root + "/missing", alpha, false},         // refused, nothing changes
             Step{root + "/alpha/notes.txt", alpha, false}, // no folder
             Step{root + "/alpha/..", shown, true},         // back up
         }) {
        SCOPED_TRACE(step.path.toStdString());
        const qsizetype signalsBefore = changed.size();
        const qsizetype resetsBefore = resets.size();
        model.setDirectoryPath(step.path);
        EXPECT_EQ(model.directoryPath(), step.shownAfter);
        // Signal and reset are counted before the event loop runs again, so an accepted path takes
        // effect within the call itself, with exactly one of each.
        EXPECT_EQ(changed.size() - signalsBefore, step.announced ? 1 : 0);
        EXPECT_EQ(resets.size() - resetsBefore, step.announced ? 1 : 0);
        if (step.announced)
            EXPECT_EQ(changed.last().at(0).toString(), step.shownAfter);
    }
    // A refused path keeps the rows of the shown folder.
    fetchAll(model);
    EXPECT_EQ(model.rowCount(), 25);

    // An invalid-path report with no change pending, or for another path, changes nothing.
    Q_EMIT local->invalidDirectoryPathRequest(shown);
    Q_EMIT local->invalidDirectoryPathRequest(alpha);
    // Lets anything queued by the two reports run before the path is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.directoryPath(), shown);
}

TEST_F(LocalFilesModelTest, UpwardsFromTheRootOpensTheDrivesPageWithMountedVolumesOnly) {
    LocalHomeLocations* home = LocalHomeLocations::instance();
    ASSERT_TRUE(home);
    // The drives page is read once the event loop has run its first update.
    QCoreApplication::processEvents();
    // The two locations differ in their last field as well as in name and path, and only the one
    // with 1 is expected on the page.
    const HomeLocation volume{QStringLiteral("Stick"), root + "/alpha", 1};
    const HomeLocation other{QStringLiteral("Network"), root + "/beta", 2};
    home->addHomeLocation(volume);
    home->addHomeLocation(other);

    FilesModel model(local, root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    settle(model);
    // Both paths climb above the root, and what follows the ".." makes no difference: each opens
    // the home page.
    for (const QString& path : {QStringLiteral("/.."), QStringLiteral("/../x")}) {
        SCOPED_TRACE(path.toStdString());
        model.setDirectoryPath(path);
        EXPECT_EQ(model.directoryPath(), home->homePath());
        fetchAll(model);
        EXPECT_EQ(columnTexts(model, FilesModel::NameRole), QStringList({"Stick"}));
        EXPECT_EQ(model.data(model.index(0, 0), FilesModel::AbsolutePathRole).toString(),
                  volume.path);
        EXPECT_TRUE(model.data(model.index(0, 0), FilesModel::IsDirectoryRole).toBool());
        EXPECT_FALSE(model.canFetchMore(QModelIndex()));
    }
    // A change of the drives reloads the page.
    const HomeLocation second{QStringLiteral("Card"), root + "/gamma", 1};
    home->addHomeLocation(second);
    // Fetches inside the condition because a reload starts again with no rows fetched; the row
    // count alone would not reach 2.
    ASSERT_TRUE(waitUntil([&] {
        fetchAll(model);
        return model.rowCount() == 2;
    }));
    // The home path is a page name, not a folder: the path step takes it as it is.
    model.setDirectoryPath(root);
    EXPECT_EQ(model.directoryPath(), shown);
    // The home locations are one shared instance, so what is added here would show up in later
    // tests unless it is removed.
    home->removeHomeLocation(volume);
    home->removeHomeLocation(other);
    home->removeHomeLocation(second);
}

TEST_F(LocalFilesModelTest, FolderMadeOnDiskAppearsAndOnlyNearChangesReload) {
    FilesModel model(local, root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    settle(model);
    ASSERT_TRUE(QDir(root).mkdir("delta"));
    // The new folder sorts between beta and gamma, which puts it in row 3 after "..", alpha and
    // beta. The rows are fetched again at each try, as the reload discards them.
    ASSERT_TRUE(waitUntil([&] {
        fetchAll(model);
        return rowOf(model, "delta") == 3;
    }));

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    struct Report {
        QString path;
        bool reloads;
    };
    // A change reloads the model if it is in the shown folder or a direct child of it, with or
    // without a closing slash. Deeper folders do not count, and neither does the last path, which
    // only begins with the same text as the shown folder.
    for (const Report& report :
         {Report{shown + "alpha/deep/", false}, Report{shown + "alpha/deep", false},
          Report{shown + "alpha", true}, Report{shown + "alpha/", true}, Report{shown, true},
          Report{root + "x", false}}) {
        SCOPED_TRACE(report.path.toStdString());
        const qsizetype before = resets.size();
        // Sent by hand, so the outcome depends on the path alone and not on when the disk reports
        // a change.
        Q_EMIT local->directoryChanged(FileSystemDirectory{QString(), report.path});
        QCoreApplication::processEvents();
        EXPECT_EQ(resets.size() - before, report.reloads ? 1 : 0);
    }
}

TEST_F(LocalFilesModelTest, FileRowsShowMetadataOnceItArrives) {
    FilesModel model(local, root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    settle(model);
    const int row = rowOf(model, "clip01.mov");
    ASSERT_EQ(row, 4);
    // The index can be used to the end of the test, since metadata changes the contents of a row
    // and neither moves rows nor resets the model.
    const QModelIndex index = model.index(row, 0);

    // The local disk has no metadata: the row reads the defaults.
    EXPECT_FALSE(model.data(index, FilesModel::DurationTextRole).isValid());
    EXPECT_FALSE(model.data(index, FilesModel::DurationValueMsRole).isValid());
    EXPECT_EQ(model.data(index, FilesModel::VideoCodecRole).toString(), "");
    EXPECT_EQ(model.data(index, FilesModel::IsPlayableRole).toBool(), false);
    EXPECT_EQ(model.data(index, FilesModel::MediaStateRole).toUInt(), 9u);
    EXPECT_EQ(model.data(index, FilesModel::ThumbnailRole).toUrl(), QUrl());
    EXPECT_EQ(model.data(index, FilesModel::MediaCaveatsRole).toStringList(), QStringList());

    FileMetadata metadata;
    metadata.videoCodec = QStringLiteral("h264");
    metadata.durationMs = 83456;
    metadata.isPlayable = true;
    metadata.mediaState = MediaState::PlayableWithCaveats;
    metadata.mediaType = MediaType::videoFile;
    metadata.mediaCaveats = {QStringLiteral("Odd frame rate")};
    metadata.thumbnail = QUrl(QStringLiteral("file:///media/clip01.mov"));
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Announced in the name of the disk, which has no metadata of its own for the file, so the row
    // can only get these values through the signal.
    Q_EMIT local->fileMetadataChanged(listedFile("clip01.mov"), metadata);
    ASSERT_TRUE(waitUntil([&] { return !changed.isEmpty(); }));
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), row);
    // The change reaches the last of the 13 columns, so a view redraws the columns that depend on
    // metadata too.
    EXPECT_EQ(changed.first().at(1).value<QModelIndex>().column(), 12);
    // 83456 ms are 1 minute, 23 seconds and 456 ms.
    EXPECT_EQ(model.data(index, FilesModel::DurationTextRole).toString(), "00:01:23.456");
    EXPECT_EQ(model.data(index, FilesModel::DurationValueMsRole).toULongLong(), 83456u);
    EXPECT_DOUBLE_EQ(model.data(index, FilesModel::DurationValueSecRole).toDouble(), 83.456);
    EXPECT_EQ(model.data(index, FilesModel::VideoCodecRole).toString(), "h264");
    EXPECT_TRUE(model.data(index, FilesModel::IsPlayableRole).toBool());
    // The number behind PlayableWithCaveats, which was set above; the role hands out the plain
    // value and not the enum.
    EXPECT_EQ(model.data(index, FilesModel::MediaStateRole).toUInt(), 7u);
    EXPECT_EQ(model.data(index, FilesModel::MediaCaveatsRole).toStringList(),
              QStringList({"Odd frame rate"}));
    // The picture is asked of the thumbnail provider under a URL of its own, new at each read.
    const QUrl image = model.data(index, FilesModel::ThumbnailRole).toUrl();
    const QString thumbnail = image.toString(QUrl::FullyEncoded);
    // Only the beginning is compared because the time at the end differs from read to read. The
    // file's own URL is percent-encoded, so it stays a single query value, and parsing must give
    // it back unchanged.
    EXPECT_TRUE(
        thumbnail.startsWith("image://thumbnails/?file=file%3A%2F%2F%2Fmedia%2Fclip01.mov&time="))
        << thumbnail.toStdString();
    QString file;
    ASSERT_TRUE(QmlThumbnailProvider::parseIdInUrl(image, file));
    EXPECT_EQ(file, "file:///media/clip01.mov");

    // Metadata of a file in another folder changes no row.
    FileSystemFile elsewhere = listedFile("clip02.mov");
    // The shown folder has a clip02.mov too, so a match by name alone would wrongly change its
    // row.
    elsewhere.directory.fullPath = shown + "alpha/";
    // Cleared so that the check below sees only what the next report causes.
    changed.clear();
    Q_EMIT local->fileMetadataChanged(elsewhere, metadata);
    QCoreApplication::processEvents();
    EXPECT_TRUE(changed.isEmpty());
}

TEST(DurationText, ReadsAsATimeOfDayBelowOneDay) {
    struct Case {
        quint64 ms;
        const char* text;
    };
    // 86399999 ms is the last moment of a day; one more gives an empty text and does not start
    // again at zero. The last value is beyond 32 bits: cut down to them it would be 0 and read as
    // "00:00:00.000".
    for (const Case& c :
         {Case{0, "00:00:00.000"}, Case{83456, "00:01:23.456"}, Case{86399999, "23:59:59.999"},
          Case{86400000, ""}, Case{1ULL << 40, ""}}) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(formatDurationText(c.ms), QString::fromLatin1(c.text));
    }
}

TEST_F(LocalFilesModelTest, DurationTextFollowsTheMediaType) {
    FilesModel model(local, root);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    settle(model);
    struct Case {
        MediaType type;
        quint64 ms;
        QVariant text;
    };
    // Each case has a duration of its own, so the wait sees its own metadata arrive.
    for (const Case& c : {Case{MediaType::imageFile, 5000, QString("-")},
                          Case{MediaType::unknown, 5001, QString("-")},
                          Case{MediaType::audioFile, 5002, QString("00:00:05.002")},
                          Case{MediaType::imageSequence, 5003, QString("00:00:05.003")},
                          Case{MediaType::videoFile, 86400000, QString("")}}) {
        SCOPED_TRACE(static_cast<int>(c.type));
        FileMetadata metadata;
        metadata.mediaType = c.type;
        metadata.durationMs = c.ms;
        Q_EMIT local->fileMetadataChanged(listedFile("clip03.mov"), metadata);
        ASSERT_TRUE(waitUntil([&] {
            // Waits on the raw milliseconds, which are passed on for all these types, including
            // those whose text is only "-". Row 6 is clip03.mov.
            return model.data(model.index(6, 0), FilesModel::DurationValueMsRole).toULongLong() ==
                   c.ms;
        }));
        EXPECT_EQ(model.data(model.index(6, 0), FilesModel::DurationTextRole), c.text);
    }
}

} // namespace
} // namespace tessarine
