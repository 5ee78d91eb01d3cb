// The selection model that QML list views drive: ranges added to what is selected, the count
// of ranges, and selecting every row.
#include "common/models/selectionmodel.h"

#include <gtest/gtest.h>

#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

// rows × 2 items.
std::unique_ptr<QStandardItemModel> table(int rows) {
    auto model = std::make_unique<QStandardItemModel>(rows, 2);
    // Each cell gets its own text: row 3, column 1 holds "7". setItem passes ownership of the item
    // to the model.
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 2; ++column)
            model->setItem(row, column, new QStandardItem(QString::number(row * 2 + column)));
    return model;
}

TEST(SelectionModel, RangesAddToTheSelectionAndAreCountedAsRanges) {
    const auto model = table(10);
    QAbstractItemModelTester tester(model.get(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    SelectionModel selection(model.get());
    QSignalSpy counted(&selection, &SelectionModel::selectionCountChanged);
    selection.selectRange(model->index(2, 0), model->index(4, 0));
    // Rows 2 to 4 form one range, so the count is 1 and not 3; row 7 does not touch them and adds
    // a second.
    EXPECT_EQ(selection.selectionCount(), 1);
    selection.selectRange(model->index(7, 0), model->index(7, 0));
    EXPECT_EQ(selection.selectionCount(), 2);
    EXPECT_EQ(counted.size(), 2);
    for (int row : {2, 3, 4, 7})
        EXPECT_TRUE(selection.isSelected(model->index(row, 0))) << row;
    for (int row : {1, 5, 6, 8})
        EXPECT_FALSE(selection.isSelected(model->index(row, 0))) << row;
    EXPECT_EQ(selection.property("selectionCount").value<qsizetype>(), 2);

    // Rows that leave the model leave the selection, and the count says so.
    model->removeRows(7, 1);
    // Only the range of row 7 goes, while rows 2 to 4 stay selected. The removal itself sends the
    // third count signal.
    EXPECT_EQ(selection.selectionCount(), 1);
    EXPECT_EQ(counted.size(), 3);
}

TEST(SelectionModel, SelectAllTakesTheFirstColumnOfEveryRowAndKeepsTheRest) {
    const auto model = table(5);
    SelectionModel selection(model.get());
    // Selected before the spy exists, so its own signal isn't counted. This cell lies outside the
    // first column and has to survive selectAll.
    selection.select(model->index(2, 1), QItemSelectionModel::Select);
    QSignalSpy counted(&selection, &SelectionModel::selectionCountChanged);
    ASSERT_TRUE(QMetaObject::invokeMethod(&selection, "selectAll"));
    for (int row = 0; row < 5; ++row) {
        EXPECT_TRUE(selection.isSelected(model->index(row, 0))) << row;
        EXPECT_EQ(selection.isSelected(model->index(row, 1)), row == 2) << row;
    }
    // All rows are selected in one step, so the count is announced once and not once per row.
    EXPECT_EQ(counted.size(), 1);
}

// With no rows there is no range to select, and neither signal may be sent.
TEST(SelectionModel, SelectAllOfNothingChangesNothing) {
    const auto empty = table(0);
    SelectionModel selection(empty.get());
    QSignalSpy changed(&selection, &QItemSelectionModel::selectionChanged);
    QSignalSpy counted(&selection, &SelectionModel::selectionCountChanged);
    selection.selectAll();
    EXPECT_EQ(changed.size(), 0);
    EXPECT_EQ(counted.size(), 0);
    EXPECT_EQ(selection.selectionCount(), 0);

    // As QML makes it: no model yet.
    SelectionModel unbound;
    // Without a model there are no rows to ask for, so the call has to return without touching
    // one.
    unbound.selectAll();
    EXPECT_EQ(unbound.selectionCount(), 0);
}

// The top level has five rows and the parent two, so a selection of two indexes shows that the
// rows were counted under the given parent.
TEST(SelectionModel, SelectAllUnderAParentCountsThatParentsRows) {
    QStandardItemModel tree;
    auto* small = new QStandardItem("small");
    small->appendRow(new QStandardItem("a"));
    small->appendRow(new QStandardItem("b"));
    tree.appendRow(small);
    for (int i = 0; i < 4; ++i)
        tree.appendRow(new QStandardItem(QString::number(i)));
    SelectionModel selection(&tree);
    const QModelIndex parent = tree.index(0, 0);
    selection.selectAll(parent);
    EXPECT_EQ(selection.selectedIndexes().size(), 2);
    EXPECT_TRUE(selection.isSelected(tree.index(1, 0, parent)));
    // Same row number but a different parent: the top-level row 1 must stay unselected.
    EXPECT_FALSE(selection.isSelected(tree.index(1, 0)));
}

} // namespace
} // namespace tessarine::test
