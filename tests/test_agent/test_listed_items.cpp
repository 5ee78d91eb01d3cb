// The entries of combo boxes, menus, list and table views and QML lists: their texts, states,
// numbers and rectangles in device pixels. The test program runs these again at
// QT_SCALE_FACTOR=2.
#include "qml_scene.h"
#include "screen_ratio.h"

#include "common/testagent/locatorresolverimpl.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <QtGui/QAccessible>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtGui/QAction>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTableWidget>
#include <QtWidgets/QTreeWidget>

namespace tessarine::test {
namespace {

using Rows = QList<QList<LocatorResolver::ListItem>>;

// A missing "name" and an empty one both give an empty string here; a test that has to tell them
// apart must ask values.contains() itself.
QString nameOf(const LocatorResolver::ListItem& item) {
    return item.values.value(QStringLiteral("name")).toString();
}

// Row by row, the names of the entries, and their indexes.
QStringList namesOf(const Rows& rows) {
    // The number is the entry's own index, not its place in the list, so gaps stay visible: a menu
    // with a separator gives "0:Open" and "2:Quit". Cells of one row are joined by a space, as in
    // "0:r0c0 0:r0c1".
    QStringList names;
    for (const auto& row : rows) {
        QStringList cells;
        for (const auto& item : row)
            cells << QStringLiteral("%1:%2").arg(item.index).arg(nameOf(item));
        names << cells.join(QLatin1Char(' '));
    }
    return names;
}

// One line for failure messages and for comparison with a literal: two rows become "0:Alpha |
// 1:Beta", and an empty list becomes an empty string.
std::string text(const QStringList& list) { return list.join(QStringLiteral(" | ")).toStdString(); }

TEST(ListedItems, ComboBoxGivesOneRowPerEntry) {
    QComboBox combo;
    combo.addItems({QStringLiteral("Alpha"), QStringLiteral("Beta"), QStringLiteral("Gamma")});
    // A current entry other than the first shows that the list neither starts at the current entry
    // nor is limited to it.
    combo.setCurrentIndex(1);
    combo.show();
    LocatorResolverImpl resolver;
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(&combo, rows));
    EXPECT_EQ(namesOf(rows), (QStringList{QStringLiteral("0:Alpha"), QStringLiteral("1:Beta"),
                                          QStringLiteral("2:Gamma")}))
        << text(namesOf(rows));
    for (const auto& row : rows) {
        // Stops the test before first() is called on an empty row, which is not allowed.
        ASSERT_EQ(row.size(), 1);
        // The popup list is never opened here, yet its entries must already have a width.
        EXPECT_GT(row.first().rect.width(), 0);
        EXPECT_TRUE(row.first().enabled);
    }
}

// Entries removed and added again under the same rows between two readings (a library change
// that takes a collection out and puts it back) are read as the combo box has them now.
TEST(ListedItems, ComboBoxEntriesRemovedAndAddedAgainAreListedAsTheyAreNow) {
    // Declared before the combo box so that it outlives it: setModel() does not take ownership,
    // and the combo box is destroyed first.
    QStandardItemModel model;
    for (const char* name : {"1: Clips", "2: Stills", "3: Spare"})
        model.appendRow(new QStandardItem(QString::fromLatin1(name)));
    QComboBox combo;
    combo.setModel(&model);
    combo.show();
    LocatorResolverImpl resolver;
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(&combo, rows));
    // The names contain a colon of their own: "0:1: Clips" is index 0 followed by the name "1:
    // Clips".
    ASSERT_EQ(text(namesOf(rows)), "0:1: Clips | 1:2: Stills | 2:3: Spare");

    model.removeRow(2);
    // Emptied before each new reading, so that rows left from the last one cannot pass for the
    // answer.
    rows.clear();
    ASSERT_TRUE(resolver.getListedItems(&combo, rows));
    EXPECT_EQ(text(namesOf(rows)), "0:1: Clips | 1:2: Stills");
    // Takes row 2 again, the row just freed, with another text. An entry remembered by its row
    // number would still read "3: Spare".
    model.appendRow(new QStandardItem(QStringLiteral("3: Spare again")));
    rows.clear();
    ASSERT_TRUE(resolver.getListedItems(&combo, rows));
    EXPECT_EQ(text(namesOf(rows)), "0:1: Clips | 1:2: Stills | 2:3: Spare again");

    // The combo box has three entries both before and after this pair of calls, so the number of
    // rows alone would not reveal the change; only the text of row 0 differs.
    model.removeRow(0);
    model.insertRow(0, new QStandardItem(QStringLiteral("1: Clips back")));
    rows.clear();
    ASSERT_TRUE(resolver.getListedItems(&combo, rows));
    EXPECT_EQ(text(namesOf(rows)), "0:1: Clips back | 1:2: Stills | 2:3: Spare again");
    for (const auto& row : rows)
        EXPECT_GT(row.first().rect.width(), 0) << nameOf(row.first()).toStdString();
}

TEST(ListedItems, MenuEntriesKeepTheNumbersOfSeparators) {
    QMenu menu;
    menu.setObjectName(QStringLiteral("fileMenu"));
    QAction* open = menu.addAction(QStringLiteral("Open"));
    open->setObjectName(QStringLiteral("openAction"));
    // The separator takes number 1 without being listed, which is why "Quit" is expected as 2.
    menu.addSeparator();
    QAction* quit = menu.addAction(QStringLiteral("Quit"));
    // A disabled entry has to stay in the list and be marked as disabled, not be dropped.
    quit->setEnabled(false);
    menu.show();
    LocatorResolverImpl resolver;
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(&menu, rows));
    // An assertion, not an expectation, because the lines below index rows[0][0] and rows[1][0].
    ASSERT_EQ(namesOf(rows), (QStringList{QStringLiteral("0:Open"), QStringLiteral("2:Quit")}))
        << text(namesOf(rows));
    // A named action with a parent has a locator; one without a name has none.
    EXPECT_EQ(rows[0][0].location, QStringLiteral("//fileMenu//openAction"));
    EXPECT_TRUE(rows[1][0].location.isEmpty());
    EXPECT_TRUE(rows[0][0].enabled);
    EXPECT_FALSE(rows[1][0].enabled);
    // actionGeometry() is relative to the menu, so the corner is mapped to global coordinates
    // before everything is scaled. The size needs scaling only.
    const QRect entry = menu.actionGeometry(open);
    const QPoint topLeft = menu.mapToGlobal(entry.topLeft());
    EXPECT_EQ(rows[0][0].rect, QRectF(topLeft.x() * ratio(), topLeft.y() * ratio(),
                                      entry.width() * ratio(), entry.height() * ratio()));
}

TEST(ListedItems, ListViewGivesOneRowPerEntryWithItsTexts) {
    QListWidget list;
    list.setGeometry(100, 100, 200, 200);
    list.addItem(QStringLiteral("First"));
    // Giving the list as parent already appends the item, so there is no addItem() call. Its text
    // is empty on purpose, which makes the expected entry "1:" with nothing after the colon.
    auto* second = new QListWidgetItem(QString(), &list);
    second->setData(Qt::AccessibleDescriptionRole, QStringLiteral("the second"));
    // Makes the second row the selected one, so that `selected` is checked in both states.
    list.setCurrentRow(1);
    list.show();
    LocatorResolverImpl resolver;
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(&list, rows));
    ASSERT_EQ(namesOf(rows), (QStringList{QStringLiteral("0:First"), QStringLiteral("1:")}))
        << text(namesOf(rows));
    const auto& first = rows[0][0];
    const auto& other = rows[1][0];
    // "name" is there even when empty; an empty description is left out.
    EXPECT_TRUE(other.values.contains(QStringLiteral("name")));
    EXPECT_FALSE(first.values.contains(QStringLiteral("description")));
    EXPECT_EQ(other.values.value(QStringLiteral("description")).toString(),
              QStringLiteral("the second"));
    EXPECT_FALSE(first.selected);
    EXPECT_TRUE(other.selected);
    EXPECT_TRUE(first.visible);
    // visualItemRect() is relative to the viewport, so the viewport does the mapping below;
    // mapping through the list itself would be off by the width of its frame.
    const QRect cell = list.visualItemRect(list.item(0));
    const QPoint topLeft = list.viewport()->mapToGlobal(cell.topLeft());
    EXPECT_EQ(first.rect, QRectF(topLeft.x() * ratio(), topLeft.y() * ratio(),
                                 cell.width() * ratio(), cell.height() * ratio()));
}

TEST(ListedItems, TableWithHeadersGivesItsRowsWithoutTheHeaders) {
    QTableWidget table(2, 3);
    table.setGeometry(100, 100, 400, 200);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(QStringLiteral("r%1c%2").arg(r).arg(c)));
    // Labels that differ from the cell texts: if header cells were taken for entries, "A" or "one"
    // would turn up among the names.
    table.setHorizontalHeaderLabels({"A", "B", "C"});
    table.setVerticalHeaderLabels({"one", "two"});
    table.show();
    LocatorResolverImpl resolver;
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(&table, rows));
    // The index of a cell is its row, the same for all three columns. The column follows only from
    // the cell's place within the row.
    EXPECT_EQ(namesOf(rows), (QStringList{QStringLiteral("0:r0c0 0:r0c1 0:r0c2"),
                                          QStringLiteral("1:r1c0 1:r1c1 1:r1c2")}))
        << text(namesOf(rows));
}

TEST(ListedItems, TreesAndPlainWidgetsHaveNoEntries) {
    QTreeWidget tree;
    // With a node in it, the tree cannot be refused merely for being empty. The item belongs to
    // the tree it is given.
    new QTreeWidgetItem(&tree, {QStringLiteral("node")});
    tree.show();
    QWidget plain;
    LocatorResolverImpl resolver;
    // The casts give the braced list a single element type, without which it would not compile.
    for (QObject* object : {static_cast<QObject*>(&tree), static_cast<QObject*>(&plain)}) {
        Rows rows;
        // A refusal has two parts: the call returns false, and the list passed in stays empty.
        EXPECT_FALSE(resolver.getListedItems(object, rows));
        EXPECT_TRUE(rows.isEmpty());
    }
}

TEST(ListedItems, QmlListViewEntriesAreReadThroughAccessibility) {
    QQuickWidget widget;
    widget.setGeometry(100, 100, 300, 300);
    std::string error;
    // The roles and names are written out in the QML, so this test does not depend on the controls
    // providing them, which they do only while accessibility is active.
    QQuickItem* root = showQml(widget,
                               "import QtQuick\nimport QtQuick.Controls\n"
                               "Item { width: 300; height: 300\n"
                               "  ListView { objectName: \"list\"; anchors.fill: parent\n"
                               "    Accessible.role: Accessible.List\n"
                               "    model: [\"Red\", \"Green\"]\n"
                               "    delegate: Rectangle { width: 300; height: 30\n"
                               "      Accessible.role: Accessible.ListItem\n"
                               "      Accessible.name: modelData }\n"
                               "  }\n"
                               "  ComboBox { objectName: \"noPopup\"; popup: null }\n"
                               "}\n",
                               error);
    ASSERT_NE(root, nullptr) << error;
    widget.show();
    LocatorResolverImpl resolver;
    auto* list = root->findChild<QQuickItem*>(QStringLiteral("list"));
    ASSERT_NE(list, nullptr);
    // The list makes its delegates when it is first laid out.
    auto* content = list->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    // At least two, not exactly two, since the content item may hold children besides the
    // delegates. The wait lets events run, without which the list would not be laid out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->childItems().size() >= 2; },
                                tessarine::testing::patienceMs(10000)));
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(list, rows));
    EXPECT_EQ(namesOf(rows), (QStringList{QStringLiteral("0:Red"), QStringLiteral("1:Green")}))
        << text(namesOf(rows));
    // Guards the access to rows[1] below, since the comparison of names above lets the test go on
    // after a failure.
    ASSERT_EQ(rows.size(), 2);
    // The second delegate lies below the first, which is 30 high, so its top is 100 + 30 = 130. At
    // a ratio of 2 the rectangle is (200,260 600x60).
    EXPECT_EQ(rows[1][0].rect, QRectF(100 * ratio(), 130 * ratio(), 300 * ratio(), 30 * ratio()));
    // A QML combo box without a popup has no entries to give.
    auto* combo = root->findChild<QObject*>(QStringLiteral("noPopup"));
    ASSERT_NE(combo, nullptr);
    // A list of its own, so that the entries read from the list view do not mix with this call.
    Rows none;
    EXPECT_FALSE(resolver.getListedItems(combo, none));
}

} // namespace
} // namespace tessarine::test

namespace tessarine::test {
namespace {

// Qt Quick Controls give themselves accessible roles and names only while accessibility is
// active: on the AT-SPI bus of the Xvfb run, with Qt's Linux accessibility forced on.
TEST(AgentQmlLists, ControlDelegatesAreEntriesWhileAccessibilityIsActive) {
    // The bridge turns accessibility on once it has reached the bus.
    if (!qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON") ||
        !QTest::qWaitFor([] { return QAccessible::isActive(); },
                         tessarine::testing::patienceMs(20000)))
        GTEST_SKIP() << "needs accessibility active (the Xvfb run on an AT-SPI bus)";
    // Made only after the wait above, so that the controls are created while accessibility is
    // already active.
    QQuickWidget widget;
    widget.setGeometry(100, 100, 300, 300);
    std::string error;
    // The list view is itself the root item here and is handed to the resolver directly. The
    // delegates set only `text`; the names expected below have to come from the control's own
    // accessibility support.
    QQuickItem* root = showQml(widget,
                               "import QtQuick\nimport QtQuick.Controls\n"
                               "ListView { objectName: \"list\"; width: 300; height: 300\n"
                               "  Accessible.role: Accessible.List\n"
                               "  model: [\"Red\", \"Green\", \"Blue\"]\n"
                               "  delegate: ItemDelegate { width: 300; text: modelData;\n"
                               "    highlighted: index === 1 }\n"
                               "}\n",
                               error);
    ASSERT_NE(root, nullptr) << error;
    widget.show();
    auto* content = root->property("contentItem").value<QQuickItem*>();
    ASSERT_NE(content, nullptr);
    // All three delegates must exist before the reading, or the list would be compared while still
    // incomplete.
    ASSERT_TRUE(QTest::qWaitFor([&] { return content->childItems().size() >= 3; },
                                tessarine::testing::patienceMs(10000)));
    LocatorResolverImpl resolver;
    Rows rows;
    ASSERT_TRUE(resolver.getListedItems(root, rows));
    EXPECT_EQ(namesOf(rows), (QStringList{QStringLiteral("0:Red"), QStringLiteral("1:Green"),
                                          QStringLiteral("2:Blue")}))
        << text(namesOf(rows));
    // Only a height above zero is asked for, because the delegates set no height and the control's
    // style decides it.
    for (const auto& row : rows)
        EXPECT_GT(row.first().rect.height(), 0);
}

} // namespace
} // namespace tessarine::test
