// The files model over a file system the test scripts: metadata at hand when a row is handed
// out, and reloads while the file system is loading.
#include "common/files/filesmodel.h"

#include "files/scripted_file_system.h"
#include "files/wait_until.h"
#include "files_models/model_names.h"

#include <gtest/gtest.h>

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

using test::columnTexts;
using test::fetchAll;
using test::waitUntil;

// Every ".mov" path is a file whose metadata is known at once.
class KnowingFileSystem : public test::ScriptedFileSystem {
public:
    KnowingFileSystem() {
        directories.insert(QStringLiteral("/"), {});
        QList<FileSystemFile> listed;
        for (int i = 1; i <= 12; ++i) {
            FileSystemFile file;
            file.name = QStringLiteral("clip%1.mov").arg(i, 2, 10, QLatin1Char('0'));
            file.sizeBytes = 1024 * i;
            file.directory = FileSystemDirectory{QString(), QStringLiteral("/")};
            listed << file;
        }
        files.insert(QStringLiteral("/"), listed);
    }
    ItemType getType(QString path) override {
        return path.endsWith(QLatin1String(".mov")) ? File : Unknown;
    }
    bool requestMetadata(QString path, FileMetadata& result) override {
        asked << path;
        result.videoCodec = QStringLiteral("prores");
        result.mediaType = MediaType::videoFile;
        result.durationMs = 1000;
        return true;
    }
    QStringList asked;
};

TEST(ScriptedFilesModel, MetadataAtHandFillsEachRowOnceItIsHandedOut) {
    KnowingFileSystem fileSystem;
    FilesModel model(&fileSystem);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    ASSERT_TRUE(waitUntil([&] { return model.canFetchMore(QModelIndex()); }));
    model.fetchMore(QModelIndex());
    // Metadata is asked for the rows handed out, and only for those, each updated once it is
    // there (the tester checks that no update names a row views do not know yet).
    EXPECT_EQ(fileSystem.asked.size(), model.rowCount());
    EXPECT_EQ(changed.size(), model.rowCount());
    EXPECT_EQ(columnTexts(model, FilesModel::VideoCodecRole),
              QStringList(model.rowCount(), "prores"));
    EXPECT_EQ(model.data(model.index(9, 0), FilesModel::DurationTextRole).toString(),
              "00:00:01.000");
    fetchAll(model);
    EXPECT_EQ(fileSystem.asked.size(), 12);
    EXPECT_EQ(model.rowCount(), 12);
}

TEST(ScriptedFilesModel, ReloadWhileLoadingKeepsTheRowsUntilTheFileSystemIsReady) {
    KnowingFileSystem fileSystem;
    FilesModel model(&fileSystem);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_TRUE(waitUntil([&] { return model.canFetchMore(QModelIndex()); }));
    model.fetchMore(QModelIndex());
    const int rows = model.rowCount();
    ASSERT_GT(rows, 0);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);

    fileSystem.loading = true;
    model.reload();
    EXPECT_TRUE(resets.isEmpty());
    EXPECT_EQ(model.rowCount(), rows);

    fileSystem.loading = false;
    Q_EMIT fileSystem.isReadyChanged(false);
    QCoreApplication::processEvents();
    EXPECT_TRUE(resets.isEmpty());
    Q_EMIT fileSystem.isReadyChanged(true);
    ASSERT_TRUE(waitUntil([&] { return !resets.isEmpty(); }));
}

} // namespace
} // namespace tessarine
