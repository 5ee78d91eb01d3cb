// The path model: its preset rows, the directories it takes and the ten it keeps.
#include "common/files/pathmodel.h"
#include "common/filesystem/defaultfilesystemprovider.h"
#include "common/filesystem/homelocations.h"
#include "common/filesystem/pathutils.h"

#include "files/scripted_file_system.h"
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

// Paths are appended to a model over the local file system, and its rows are then compared with a
// real temporary tree of ten folders and one file. The folders d0 to d9 are as many as the model
// keeps, so they can fill it completely. A model starts with preset rows that depend on its file
// system, and those count towards the limit as well.
class PathModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 10; ++i)
            QDir().mkpath(root + QStringLiteral("/d%1").arg(i));
        QFile file(root + "/clip.mov");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // Gives a folder in the form the model lists it, normalised and with a trailing slash, so it
    // can be compared with a row directly.
    QString folder(int i) const { return normalizedPath(root + QStringLiteral("/d%1/").arg(i)); }

    // Has to stay declared before root, whose initialiser asks it for a path.
    testing::TempDir dir;
    QString root = QString::fromStdString(dir.file("paths"));
    FileSystem* local = DefaultFileSystemProvider::instance()->getLocalFileSystem();
};

TEST_F(PathModelTest, LocalModelStartsAtHomeAndTheDrivesPage) {
    PathModel model(local);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(columnTexts(model, PathModel::PathRole),
              QStringList({normalizedPath(QDir::homePath() + "/"),
                           LocalHomeLocations::instance()->homePath()}));
    EXPECT_TRUE(columnTexts(model, PathModel::PathRole).first().endsWith('/'));
    EXPECT_EQ(model.roleNames().value(PathModel::PathRole), "path");
}

TEST_F(PathModelTest, OtherFileSystemsStartAtTheirRootAndNoneStartsEmpty) {
    test::ScriptedFileSystem scripted;
    PathModel model(&scripted);
    EXPECT_EQ(columnTexts(model, Qt::DisplayRole), QStringList({"/"}));

    PathModel none(nullptr);
    QAbstractItemModelTester tester(&none, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(none.rowCount(), 0);
    // The directory exists, but without a file system the model takes nothing.
    none.append(root);
    EXPECT_EQ(none.rowCount(), 0);
}

TEST_F(PathModelTest, TakesOnlyNewDirectories) {
    PathModel model(local);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    struct Case {
        QString path;
        int rowsAfter;
    };
    // The counts build on each other: the two preset rows, then one more for d0. The last two
    // cases spell that same folder differently, so the count stays at 3.
    for (const Case& c : {Case{root + "/clip.mov", 2},    // a file
                          Case{root + "/missing", 2},     // nothing there
                          Case{root + "/d0", 3},          // taken with "/"
                          Case{root + "/d0/", 3},         // already listed
                          Case{root + "/d1/../d0", 3}}) { // the same after normalising
        SCOPED_TRACE(c.path.toStdString());
        model.append(c.path);
        EXPECT_EQ(model.rowCount(), c.rowsAfter);
    }
    EXPECT_EQ(columnTexts(model, PathModel::PathRole).last(), folder(0));
}

TEST_F(PathModelTest, KeepsTheTenNewestRowsPresetsFirstToGo) {
    PathModel model(local);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Two presets and eight folders make exactly ten rows, so nothing has to go yet.
    for (int i = 0; i < 8; ++i)
        model.append(folder(i));
    EXPECT_EQ(model.rowCount(), 10);
    EXPECT_TRUE(removed.isEmpty());

    model.append(folder(8));
    ASSERT_EQ(removed.size(), 1);
    // The signal's arguments 1 and 2 are the first and last removed row. Both are 0, so a single
    // row went, the oldest.
    EXPECT_EQ(removed.first().at(1).toInt(), 0);
    EXPECT_EQ(removed.first().at(2).toInt(), 0);
    model.append(folder(9));
    QStringList expected;
    for (int i = 0; i < 10; ++i)
        expected << folder(i);
    // The ninth and tenth folders have each pushed out one preset, leaving the folders in the
    // order they were added.
    EXPECT_EQ(columnTexts(model, PathModel::PathRole), expected);
}

TEST_F(PathModelTest, Headers) {
    PathModel model(local);
    EXPECT_EQ(model.headerData(4, Qt::Vertical).toString(), "5");
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), "Path");
    EXPECT_FALSE(model.headerData(1, Qt::Horizontal).isValid());
    // A negative section gives a placeholder text, while one past the single column gives an
    // invalid value.
    EXPECT_EQ(model.headerData(-1, Qt::Horizontal).toString(), "?");
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
}

} // namespace
} // namespace tessarine
