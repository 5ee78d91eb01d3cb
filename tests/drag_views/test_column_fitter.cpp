// The column fitter's fill column in a table too narrow for its columns: the names give way or
// widen so that the view's right edge falls between two columns, never through one, and the
// names never narrow below their title.
#include "common/widgets/columnfitter.h"
#include "support/patience.h"

#include <QtGui/QStandardItemModel>
#include <QtTest/QTest>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QTableView>

#include <gtest/gtest.h>

#include <ostream>

namespace tessarine::test {
namespace {

enum Column { Number, Name, Duration, EndAction, ColumnCount };

struct Table {
    Table() {
        model.setHorizontalHeaderLabels({"#", "Name", "Duration", "End action"});
        const QStringList names = {"Countdown", "A rather long name for a clip of colour bars",
                                   "Loop"};
        for (int row = 0; row < names.size(); ++row)
            model.appendRow({new QStandardItem(QString::number(row + 1)),
                             new QStandardItem(names[row]),
                             new QStandardItem(QStringLiteral("00:00:03.000")),
                             new QStandardItem(QStringLiteral("Stop"))});
        view.horizontalHeader()->setStretchLastSection(false);
        view.setModel(&model);
        fitter = new ColumnFitter(&view, {Number, Name, Duration, EndAction});
        fitter->setModel(&model);
        fitter->setFillColumn(Name);
    }
    QHeaderView* header() const { return view.horizontalHeader(); }
    int right(int column) const {
        return header()->sectionPosition(column) + header()->sectionSize(column);
    }
    // The column the viewport's right edge runs through, -1 when none.
    int cutColumn() const {
        const int edge = view.viewport()->width();
        for (int column = 0; column < ColumnCount; ++column)
            if (header()->sectionPosition(column) < edge && right(column) > edge)
                return column;
        return -1;
    }
    QStandardItemModel model;
    QTableView view;
    ColumnFitter* fitter = nullptr;
};

struct Room {
    const char* name;
    // The viewport's width as a share of what all columns need at their natural widths.
    double share;
    // False where the number and the names' title alone are wider than the view.
    bool edgeBetweenColumns = true;
};

void PrintTo(const Room& room, std::ostream* out) { *out << room.name; }

class ColumnFitterFill : public ::testing::TestWithParam<Room> {};

TEST_P(ColumnFitterFill, TheViewsEdgeFallsBetweenColumnsAndNamesKeepTheirTitle) {
    Table table;
    table.view.resize(2000, 300);
    table.view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&table.view));
    // With room to spare, every column takes what it needs: the long name far more than its
    // title.
    const int title = table.header()->sectionSizeHint(Name);
    ASSERT_TRUE(QTest::qWaitFor([&] { return table.header()->sectionSize(Name) > 3 * title; },
                                testing::patienceMs(5000)));
    const int namesNeed = table.header()->sectionSize(Name);
    int natural = 0;
    for (int column = 0; column < ColumnCount; ++column)
        natural += table.header()->sectionSize(column);
    const int frame = table.view.width() - table.view.viewport()->width();
    table.view.resize(int(natural * GetParam().share) + frame, 300);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return table.view.viewport()->width() == int(natural * GetParam().share) &&
                   (GetParam().edgeBetweenColumns ? table.cutColumn() < 0
                                                  : table.header()->sectionSize(Name) == title);
        },
        testing::patienceMs(5000)))
        << "the edge at " << table.view.viewport()->width() << " px cuts column "
        << table.cutColumn() << " (" << table.header()->sectionPosition(table.cutColumn()) << "-"
        << table.right(table.cutColumn()) << " px)";
    if (GetParam().edgeBetweenColumns)
        EXPECT_GE(table.header()->sectionSize(Name), title)
            << "the names narrowed below their title";
    else
        EXPECT_EQ(table.header()->sectionSize(Name), title) << "the names keep just their title";
    if (GetParam().share >= 1.0)
        EXPECT_EQ(table.header()->sectionSize(Name), namesNeed)
            << "with room to spare the names keep their own width";
}

const Room kRooms[] = {
    {"roomToSpare", 1.2},
    {"justEnough", 1.0},
    {"endActionOffTheEdge", 0.9},
    {"durationOffTheEdge", 0.6},
    {"hardlyTheNumber", 0.12, false},
};

INSTANTIATE_TEST_SUITE_P(AtEachWidth, ColumnFitterFill, ::testing::ValuesIn(kRooms),
                         [](const ::testing::TestParamInfo<Room>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace tessarine::test
