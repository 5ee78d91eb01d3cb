// The scene's object tree as an item model: rows, names, paths and the roles of the objects,
// and rows that follow the scene's additions and removals under the model tester.
#include "scene_test_support.h"

#include "common/models/objecttreemodel.h"

#include "glimvane/object/scene.h"

#include <QtTest/QAbstractItemModelTester>

namespace tessarine::test {
namespace {

// Fills a replica scene by path and checks how ObjectTreeModel mirrors it. SetUp gives the model
// its scene before a QAbstractItemModelTester is put on it, so row changes that tests cause
// through addObject, removeObject or clear pass under a tester that ends the run on a broken model
// rule. Tests then look up indexes by path and compare them with the scene's own objects, or read
// the row changes from a RowLog. A model without a scene is tested outside the fixture.
class ObjectTreeModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = makeReplica();
        model.setScene(scene.get());
        tester = std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    }
    void TearDown() override {
        // The tester goes first, so it no longer watches when the model loses its scene on the
        // next line.
        tester.reset();
        model.setScene(nullptr);
    }
    // An unknown path gives an invalid index, whose data() is an empty QVariant, so the result is
    // then an empty string.
    std::string name(const QString& path) {
        return model.index(path).data().toString().toStdString();
    }

    // Declared before the model and so destroyed after it: the model is handed only the raw
    // pointer.
    Ref<Scene> scene;
    ObjectTreeModel model;
    std::unique_ptr<QAbstractItemModelTester> tester;
};

TEST(ObjectTreeModelWithoutScene, HasNoRowsAndFindsNothing) {
    ObjectTreeModel model;
    QtMessageCapture messages;
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.index(QStringLiteral("/device")).isValid());
    EXPECT_EQ(messages.count(QtWarningMsg, "Could not find "), 1);
}

TEST_F(ObjectTreeModelTest, FindsObjectsByPathAndNamesTheirRows) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    const QModelIndex player = model.index(QStringLiteral("/device/players/0"));
    ASSERT_TRUE(player.isValid());
    EXPECT_EQ(player.data().toString(), "0");
    EXPECT_EQ(player.parent().data().toString(), "players");
    EXPECT_EQ(player.parent().parent().data().toString(), "device");
    // Above "0" come "players" and "device", then the invalid root index: the scene itself has no
    // row.
    EXPECT_FALSE(player.parent().parent().parent().isValid());
    EXPECT_EQ(player.data(ObjectTreeModel::ObjectRole).value<void*>(),
              scene->findObject("/device/players/0"));
    EXPECT_EQ(player.parent().data(ObjectTreeModel::SceneRole).value<void*>(), scene.get());
    EXPECT_EQ(player.data(Qt::ToolTipRole).toString(), "Player");
    EXPECT_EQ(model.object(player), scene->findObject("/device/players/0"));
    // The counterpart of the missing row: the invalid index stands for the scene.
    EXPECT_EQ(model.object(QModelIndex()), scene.get());
    // A path without a leading slash is resolved from the given index, one with a slash from the
    // root.
    EXPECT_EQ(model.index(QStringLiteral("preview"), player),
              model.index(QStringLiteral("/device/players/0/preview")));

    // Capturing starts only here, so the lookups above are not counted. The three misses differ:
    // properties are no rows, player 7 is not in an existing array, and "nothing" is unknown at
    // the top.
    QtMessageCapture messages;
    for (const char* path : {"/device/players/0/properties/name", "/device/players/7", "/nothing"})
        EXPECT_FALSE(model.index(QString::fromLatin1(path)).isValid()) << path;
    EXPECT_EQ(messages.count(QtWarningMsg, "Could not find "), 3);
    EXPECT_FALSE(model.index(QStringLiteral("/")).isValid());
}

TEST_F(ObjectTreeModelTest, MapRowsFollowKeyOrder) {
    ASSERT_TRUE(scene->addObject("/device/timecodes/sources/internal0"));
    // Added second, yet it takes row 0, because "analog0" sorts before "internal0".
    ASSERT_TRUE(scene->addObject("/device/timecodes/sources/analog0"));
    EXPECT_EQ(model.index(QStringLiteral("/device/timecodes/sources/analog0")).row(), 0);
    EXPECT_EQ(model.index(QStringLiteral("/device/timecodes/sources/internal0")).row(), 1);
    // "aes0" sorts before "analog0" and pushes it from row 0 to row 1; the lookup by path must
    // still find it there.
    ASSERT_TRUE(scene->addObject("/device/timecodes/sources/aes0"));
    EXPECT_EQ(model.index(QStringLiteral("/device/timecodes/sources/analog0")).row(), 1);
    EXPECT_EQ(name("/device/timecodes/sources/analog0"), "analog0");
}

TEST_F(ObjectTreeModelTest, IconsFollowTheTypeAndItsBases) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    // The array of players shows its item type's icon; the system object's type is in no row
    // of the table, nor are its bases.
    EXPECT_TRUE(model.index(QStringLiteral("/device/players")).data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(
        model.index(QStringLiteral("/device/players/0")).data(Qt::DecorationRole).isValid());
    EXPECT_FALSE(model.index(QStringLiteral("/device/system")).data(Qt::DecorationRole).isValid());
}

// The scene tells of an added object once it is in the tree, and of a removed one while it
// still is: the views must still see the old rows at the begin of each change.
TEST_F(ObjectTreeModelTest, SubtreesComeAndGoOneAnnouncedRowAtATime) {
    RowLog log(&model);
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/0"));
    ASSERT_TRUE(scene->addObject("/device/players/0/mappings/1"));
    ASSERT_TRUE(scene->addObject("/device/players/1"));
    ASSERT_TRUE(scene->removeObject("/device/players/0"));
    // A line gives the change, the parent's name, the row, and the parent's row count before and
    // after. The player arrives as one row although it brings four children, and the mappings
    // inside it get no remove lines of their own.
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "insert players 0 0 -> 1",
                             "insert mappings 0 0 -> 1",
                             "insert mappings 1 1 -> 2",
                             "insert players 1 1 -> 2",
                             // The player's four named children first, the player last.
                             "remove 0 0 4 -> 3",
                             "remove 0 0 3 -> 2",
                             "remove 0 0 2 -> 1",
                             "remove 0 0 1 -> 0",
                             "remove players 0 2 -> 1",
                         }));
    // Players are an array: once player 0 is gone, the former player 1 moves up and answers to the
    // path and name "0".
    EXPECT_EQ(name("/device/players/0"), "0");
    EXPECT_EQ(model.rowCount(model.index(QStringLiteral("/device/players"))), 1);
}

TEST_F(ObjectTreeModelTest, EmptiedSceneLosesItsVariablePartsOnly) {
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    ASSERT_TRUE(scene->addObject("/device/system/jobs/3"));
    ASSERT_TRUE(scene->addObject("/device/system/storages/usb"));
    ASSERT_TRUE(scene->clear());
    // An invalid parent would give the count of top-level rows, which is at least one, so 0 also
    // shows that the container itself is still there.
    EXPECT_EQ(model.rowCount(model.index(QStringLiteral("/device/players"))), 0);
    EXPECT_EQ(model.rowCount(model.index(QStringLiteral("/device/system/jobs"))), 0);
    EXPECT_TRUE(model.index(QStringLiteral("/device/showConfiguration")).isValid());
}

TEST_F(ObjectTreeModelTest, SettingTheSameSceneAgainChangesNothing) {
    // Made after SetUp has set the scene, so it counts only what the second call does.
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.setScene(scene.get());
    EXPECT_EQ(resets.count(), 0);
    RowLog log(&model);
    // If the second setScene had registered the model with the scene twice, this one player would
    // be logged as two rows.
    ASSERT_TRUE(scene->addObject("/device/players/0"));
    EXPECT_EQ(log.lines.size(), 1u) << "one registration, one row";
}

} // namespace
} // namespace tessarine::test
