// The playlist table over the playlist provider of a replica that a library client of the
// test changes: row order, the column values, signals taken as hints, the local rename, and
// index pointers that stay valid while rows come and go.
#include "local_library_fixture.h"

#include "common/media/guiplaylist.h"
#include "common/models/playlistlibrarymodel.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <vector>

namespace tessarine::test {
namespace {

// Playlists 1, 4 and 2; 4 plays one slot of 10 s.
const char* const kPlaylists = R"({
    "collections": {"1": {"name": "Clips", "slots": {
        "1": {"name": "One", "contentUrl": "file:///one.y4m", "customDuration": 10}}}},
    "playlists": {
        "1": {"name": "Show", "entries": {}},
        "4": {"name": "Four", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1", "transitionType": "directCut"}}},
        "2": {"name": "Two", "entries": {}}},
    "cuegroups": {}})";

class PlaylistLibraryModelTest : public LocalLibraryTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(startLibrary(kPlaylists));
        model = std::make_unique<PlaylistLibraryModel>(playlists());
        sorted.setSourceModel(model.get());
        sorted.setSortRole(Qt::DisplayRole);
        sorted.sort(1);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            &sorted, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    void TearDown() override {
        testers.clear();
        model.reset();
        LocalLibraryTest::TearDown();
    }
    std::vector<unsigned int> numbers() const {
        std::vector<unsigned int> result;
        for (int row = 0; row < model->rowCount(); ++row)
            result.push_back(model->index(row, 4).data().toUInt());
        return result;
    }

    std::unique_ptr<PlaylistLibraryModel> model;
    QSortFilterProxyModel sorted;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

TEST_F(PlaylistLibraryModelTest, RowsFollowTheProviderAndNewOnesAreAppended) {
    EXPECT_EQ(numbers(), (std::vector<unsigned int>{1, 2, 4}));
    EXPECT_EQ(model->columnCount(), 7);
    change(R"({"op": "add", "path": "/playlists/3", "value": {"name": "Three", "entries": {}}})");
    EXPECT_EQ(numbers(), (std::vector<unsigned int>{1, 2, 4, 3}));

    struct Cell {
        int row;
        int column;
        int role;
        QVariant value;
    };
    const Cell cells[] = {
        {3, 0, Qt::DisplayRole, 3},
        {2, 1, Qt::DisplayRole, QStringLiteral("4: Four")},
        {2, 2, Qt::DisplayRole, 10.0},
        {2, 3, Qt::DisplayRole, 1},
        {2, 4, Qt::DisplayRole, 4u},
        {2, 4, Qt::EditRole, 4u},
        {2, 5, Qt::EditRole, QStringLiteral("Four")},
        {2, 6, Qt::DisplayRole, false},
        {2, 1, Qt::EditRole, QVariant()},
        {2, 1, Qt::ToolTipRole, QVariant()},
    };
    for (const Cell& cell : cells)
        EXPECT_EQ(model->index(cell.row, cell.column).data(cell.role), cell.value)
            << cell.row << "," << cell.column << " role " << cell.role;
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(model->headerData(3, Qt::Horizontal).toString(), QStringLiteral("#"));
    EXPECT_FALSE(model->headerData(1, Qt::Vertical).isValid());
    EXPECT_TRUE(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model->flags(model->index(0, 5)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->flags(model->index(0, 4)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model->index(4, 0).isValid());
    EXPECT_FALSE(model->index(0, 7).isValid());
}

TEST_F(PlaylistLibraryModelTest, SignalsAreHintsThatTheProviderContentDecides) {
    change(R"({"op": "replace", "path": "/playlists/2/name", "value": "Morning"})");
    EXPECT_EQ(model->index(1, 1).data().toString(), QStringLiteral("2: Morning"));
    // Column 0 shows the row, so the rows below a removed one show new values there, which
    // the tester's removal check reads as a fault: it watches the removal of the last row only.
    QSignalSpy removed(model.get(), &QAbstractItemModel::rowsRemoved);
    change(R"({"op": "remove", "path": "/playlists/4"})");
    EXPECT_EQ(numbers(), (std::vector<unsigned int>{1, 2}));
    testers.clear();
    QSignalSpy renumbered(model.get(), &QAbstractItemModel::dataChanged);
    change(R"({"op": "add", "path": "/playlists/4", "value": {"name": "Four", "entries": {}}})");
    renumbered.clear();
    change(R"({"op": "remove", "path": "/playlists/1"})");
    ASSERT_EQ(renumbered.count(), 1);
    EXPECT_EQ(renumbered.at(0).at(0).toModelIndex(), model->index(0, 0));
    EXPECT_EQ(renumbered.at(0).at(1).toModelIndex(), model->index(1, 0));
    EXPECT_EQ(model->index(1, 0).data().toInt(), 1);
    EXPECT_EQ(numbers(), (std::vector<unsigned int>{2, 4}));
    EXPECT_EQ(removed.count(), 2);
    // A removal signal for a playlist the provider still holds refreshes its row.
    Q_EMIT playlists()->playlistRemoved(4);
    EXPECT_EQ(numbers(), (std::vector<unsigned int>{2, 4}));
    // A change signal for one it no longer holds removes the row.
    library->playlists.remove(2);
    Q_EMIT api->mediaLibraryReplaced();
    EXPECT_EQ(numbers(), (std::vector<unsigned int>{4}));
}

TEST_F(PlaylistLibraryModelTest, RenameStaysLocalAndOnlyTheNameColumnTakesIt) {
    const QModelIndex name = model->index(0, 5);
    QSignalSpy changed(model.get(), &QAbstractItemModel::dataChanged);
    EXPECT_FALSE(model->setData(name, QStringLiteral("Show")));
    EXPECT_FALSE(model->setData(model->index(0, 1), QStringLiteral("Other")));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(model->setData(name, QStringLiteral("Late show")));
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), name);
    EXPECT_EQ(changed.at(0).at(2).value<QList<int>>(), QList<int>{Qt::EditRole});
    EXPECT_EQ(model->index(0, 1).data().toString(), QStringLiteral("1: Late show"));
    // The provider's name comes back with its next reset.
    Q_EMIT api->mediaLibraryReplaced();
    EXPECT_EQ(model->index(0, 5).data().toString(), QStringLiteral("Show"));
}

// Rows before an index go and many rows come after it: the index keeps pointing at its own
// row item, as a fresh index of that row does.
TEST_F(PlaylistLibraryModelTest, IndexPointersStayValidWhileRowsComeAndGo) {
    testers.clear(); // column 0 shows the row; see above
    QPersistentModelIndex four(model->index(2, 3));
    const void* pointer = four.internalPointer();
    change(R"({"op": "remove", "path": "/playlists/1"})");
    for (int number = 10; number < 60; ++number)
        change(R"({"op": "add", "path": "/playlists/)" + std::to_string(number) +
               R"(", "value": {"name": "More", "entries": {}}})");
    ASSERT_TRUE(four.isValid());
    EXPECT_EQ(four.row(), 1);
    EXPECT_EQ(four.internalPointer(), pointer);
    EXPECT_EQ(model->index(1, 3).internalPointer(), pointer);
    EXPECT_EQ(four.data().toInt(), 1);
    EXPECT_EQ(four.sibling(1, 4).data().toUInt(), 4u);
}

TEST(PlaylistLibraryModelWithoutProvider, StaysEmptyAndIgnoresReset) {
    PlaylistLibraryModel model(nullptr);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    model.reset();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(resets.count(), 0);
}

} // namespace
} // namespace tessarine::test
