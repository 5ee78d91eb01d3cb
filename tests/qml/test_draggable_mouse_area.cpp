// The list rows' mouse area: plain, Ctrl and Shift presses against a selection model over a
// real item model, the click that narrows a multi-selection, and the drag of the selection.
#include "qml_test_support.h"

#include <QtCore/QItemSelectionModel>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

namespace tessarine {
namespace {

// Drives real mouse events at a column of seven 30-pixel rows and compares the shared selection
// model with the rows expected. The fixture fills the item model, hands it to this QML as
// rowsModel and fetches the selection model back through the window's alias, so the tests and the
// rows act on one selection. The tests set that selection up, press or drag at a row's centre and
// read the rows back. The started and ended properties count the drag signals, and the drag visual
// is looked for among the children of root.
const QByteArray kRows = R"(
import QtQuick
import QtQml.Models
import ZvCommon

Window {
    width: 300; height: 260; visible: true
    property alias selection: selection
    property int started: 0
    property int ended: 0
    ItemSelectionModel { id: selection; model: rowsModel }
    Item {
        id: root
        objectName: "root"
        anchors.fill: parent
        Column {
            Repeater {
                model: rowsModel.rowCount()
                Rectangle {
                    objectName: "row" + index
                    width: 300; height: 30
                    ZvDraggableMouseArea {
                        objectName: "area" + index
                        selectionModel: selection
                        contentModel: rowsModel
                        rowIndex: index
                        isSelected: selection.hasSelection && selection.isRowSelected(index, undefined)
                        dragParent: root
                        onDragStarted: started++
                        onDragEnded: ended++
                        Rectangle { width: 300; height: 30; color: "grey" }
                    }
                }
            }
        }
    }
}
)";

class DraggableRows : public ::testing::Test {
protected:
    // The model is filled and set on the context before the QML is created, because the Repeater
    // takes its count from a plain rowCount() call that is not evaluated again when rows are added
    // later. A fatal failure here keeps the test body from running, so the tests use window_ and
    // selection_ unchecked.
    void SetUp() override {
        for (const char* text : {"a", "b", "c", "d", "", "f", "g"})
            model_.appendRow(new QStandardItem(QLatin1String(text)));
        context_.setContextProperty(QStringLiteral("rowsModel"), &model_);
        auto object = test::createQml(kRows, &context_);
        window_.reset(qobject_cast<QQuickWindow*>(object.release()));
        ASSERT_TRUE(window_);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
        selection_ = window_->property("selection").value<QItemSelectionModel*>();
        ASSERT_TRUE(selection_);
    }

    // Repeater delegates have no Qt parent: the search walks the item tree.
    static QQuickItem* findItem(QQuickItem* root, const QString& name) {
        // Depth first, each child checked before its own subtree; root itself is not compared.
        for (QQuickItem* child : root->childItems()) {
            if (child->objectName() == name)
                return child;
            if (QQuickItem* found = findItem(child, name))
                return found;
        }
        return nullptr;
    }

    QPoint rowPoint(int row) const { return QPoint(150, row * 30 + 15); }
    // selectedIndexes() promises no row order, so the rows are sorted before comparing. The model
    // has one column, so a row appears once.
    QList<int> selectedRows() const {
        QList<int> rows;
        for (const QModelIndex& index : selection_->selectedIndexes())
            rows << index.row();
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // Leaves the current index where it was, so a test that needs the start of a range sets it
    // itself.
    void select(const QList<int>& rows) {
        selection_->clearSelection();
        for (int row : rows)
            selection_->select(model_.index(row, 0), QItemSelectionModel::Select);
    }

    // Members are destroyed in reverse order: the window goes before the context and the model its
    // QML uses.
    QStandardItemModel model_;
    QQmlContext context_{test::engine()->rootContext()};
    std::unique_ptr<QQuickWindow> window_;
    // Belongs to the QML window, so it is valid while window_ lives.
    QItemSelectionModel* selection_ = nullptr;
};

TEST_F(DraggableRows, PlainPressSelectsTheRowAlone) {
    select({0, 1});
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, rowPoint(3));
    EXPECT_EQ(selectedRows(), QList<int>({3}));
    EXPECT_EQ(selection_->currentIndex().row(), 3);
}

// Pressing one row of a selection keeps it (for a drag); the click then narrows it.
TEST_F(DraggableRows, PressOnASelectedRowKeepsTheSelectionUntilTheClick) {
    select({1, 2, 3});
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, rowPoint(2));
    EXPECT_EQ(selectedRows(), QList<int>({1, 2, 3}));
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, rowPoint(2));
    EXPECT_EQ(selectedRows(), QList<int>({2}));
}

TEST_F(DraggableRows, ShiftPressSelectsTheRangeFromTheCurrentRow) {
    selection_->setCurrentIndex(model_.index(2, 0), QItemSelectionModel::ClearAndSelect);
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::ShiftModifier, rowPoint(5));
    // Row 4, whose text is empty, is taken into the range, unlike under a Ctrl press.
    EXPECT_EQ(selectedRows(), QList<int>({2, 3, 4, 5}));
    EXPECT_EQ(selection_->currentIndex().row(), 5);
}

TEST_F(DraggableRows, CtrlPressTogglesAndLeavesEmptyRowsAlone) {
    select({1});
    // Row 4 is the one with the empty text: the press neither adds it nor drops row 1.
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::ControlModifier, rowPoint(4));
    EXPECT_EQ(selectedRows(), QList<int>({1}));
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::ControlModifier, rowPoint(3));
    EXPECT_EQ(selectedRows(), QList<int>({1, 3}));
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::ControlModifier, rowPoint(1));
    EXPECT_EQ(selectedRows(), QList<int>({3}));
}

// Dragging a row of a three-row selection moves a visual three rows high with the mouse.
TEST_F(DraggableRows, DraggingCarriesTheWholeSelection) {
    select({1, 2, 3});
    QQuickItem* area = findItem(window_->contentItem(), QStringLiteral("area2"));
    ASSERT_TRUE(area);
    QTest::mousePress(window_.get(), Qt::LeftButton, {}, rowPoint(2));
    // Six moves of (4, 6) each, ending (24, 36) from the press, well past the usual drag threshold
    // of about ten pixels.
    for (int step = 1; step <= 6; ++step)
        QTest::mouseMove(window_.get(), rowPoint(2) + QPoint(step * 4, step * 6));
    ASSERT_TRUE(area->property("dragActive").toBool());
    EXPECT_EQ(window_->property("started").toInt(), 1);
    EXPECT_EQ(area->property("payloadRowsModel").toList().size(), 3);
    // The visual is a child of root, the area's dragParent, and not of the dragged row.
    QQuickItem* visual = nullptr;
    for (QQuickItem* child : findItem(window_->contentItem(), QStringLiteral("root"))->childItems())
        if (child->objectName() == QLatin1String("dragVisual") && child->isVisible())
            visual = child;
    ASSERT_TRUE(visual);
    // Three selected rows of 30 pixels each.
    EXPECT_EQ(visual->height(), 90);
    EXPECT_EQ(visual->width(), 300);
    // The visual moved with the mouse from over its row.
    EXPECT_GT(visual->y(), 60);
    QTest::mouseRelease(window_.get(), Qt::LeftButton, {}, rowPoint(2) + QPoint(24, 36));
    EXPECT_FALSE(area->property("dragActive").toBool());
    EXPECT_EQ(window_->property("ended").toInt(), 1);
    // After a drag the release must not narrow the selection as that of a click does.
    EXPECT_EQ(selectedRows(), QList<int>({1, 2, 3}));
}

} // namespace
} // namespace tessarine
