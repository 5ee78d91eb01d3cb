// The collection table, its selector for QML and the sorted selector over a provider that the
// test drives by hand: rows, the selection and its announcements, and the model signals that
// views need when a provider's signal disagrees with its content.
#include "scripted_library_provider.h"

#include "framework/qt_message_capture.h"

#include "common/models/collectionmodel.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/sortedcollectionselectormodel.h"

#include <gtest/gtest.h>

#include <QtCore/QSortFilterProxyModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <memory>
#include <vector>

namespace tessarine::test {
namespace {

using Selection = std::pair<int, int>;

// Holds the hand-driven provider with a plain table, the selector and two sorting proxies over the
// selector, and records the announced selections. The provider is declared first so that it
// outlives the models that point to it, and the testers come after the models so that they go
// before them.
class CollectionModels : public ::testing::Test {
protected:
    void SetUp() override {
        // The numbers leave a gap between 2 and 5, so a later collection 3 lands at different rows
        // in the appending selector and the sorted proxy. No signal is sent here: the models start
        // empty and each test fills them itself.
        provider.put(1, QStringLiteral("Intro"));
        provider.put(2, QStringLiteral("News"));
        provider.put(5, QStringLiteral("Music"));
        plain = std::make_unique<CollectionModel>(&provider);
        selector = std::make_unique<CollectionSelectorModel>(&provider);
        sorted = std::make_unique<SortedCollectionSelectorModel>(selector.get());
        // An ordinary Qt proxy sorted by name, downwards. It has to map the selector's rows to
        // another order, so wrong row signals would upset it.
        generic.setSourceModel(selector.get());
        generic.sort(1, Qt::DescendingOrder);
        // The testers follow the signals of the models in every test and stop the program when one
        // breaks the rules of item models, even where the test itself expects nothing about it.
        for (QAbstractItemModel* model : std::initializer_list<QAbstractItemModel*>{
                 plain.get(), selector.get(), sorted.get(), &generic})
            testers.push_back(std::make_unique<QAbstractItemModelTester>(
                model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        QObject::connect(selector.get(), &CollectionSelectorModel::selectionChanged,
                         [this](int collection, int row) {
                             // Keeps the collection number and the row of each announcement in
                             // order, so tests can compare the whole history and see surplus ones
                             // too.
                             selections.push_back({collection, row});
                         });
        // The row recorded here is one of the sorted proxy, which may differ from the selector's
        // row for the same collection.
        QObject::connect(sorted.get(), &SortedCollectionSelectorModel::selectionChanged,
                         [this](int collection, int row) {
                             sortedSelections.push_back({collection, row});
                         });
    }
    // The collection numbers from column 0 in the model's own row order; one comparison thus
    // checks both content and order.
    static std::vector<unsigned int> numbers(const QAbstractItemModel& model) {
        std::vector<unsigned int> result;
        for (int row = 0; row < model.rowCount(); ++row)
            result.push_back(model.index(row, 0).data().toUInt());
        return result;
    }

    ScriptedLibraryProvider provider;
    std::unique_ptr<CollectionModel> plain;
    std::unique_ptr<CollectionSelectorModel> selector;
    std::unique_ptr<SortedCollectionSelectorModel> sorted;
    QSortFilterProxyModel generic;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    std::vector<Selection> selections;
    std::vector<Selection> sortedSelections;
};

// The selector follows the provider's reset by itself, while the plain table waits for a call of
// its own.
TEST_F(CollectionModels, ResetFillsInProviderOrderAndSelectsTheFirst) {
    EXPECT_EQ(plain->rowCount(), 0);
    EXPECT_EQ(selector->rowCount(), 0);
    // The spy must exist before the reset, or a layout signal sent during it would go unseen.
    QSignalSpy layouts(selector.get(), &QAbstractItemModel::layoutChanged);
    Q_EMIT provider.reset();
    EXPECT_EQ(plain->rowCount(), 0) << "a plain model fills only when its owner resets it";
    EXPECT_EQ(numbers(*selector), (std::vector<unsigned int>{1, 2, 5}));
    EXPECT_EQ(selections, (std::vector<Selection>{{1, 0}}));
    EXPECT_EQ(selector->getSelectedCollectionIndex(), 1);
    // The reset alone tells the views; a layout signal inside it is not allowed.
    EXPECT_EQ(layouts.count(), 0);

    plain->reset();
    EXPECT_EQ(numbers(*plain), (std::vector<unsigned int>{1, 2, 5}));
    EXPECT_EQ(plain->columnCount(), 2);
    // The third column is the selector's addition, the label that joins number and name.
    EXPECT_EQ(selector->columnCount(), 3);
    EXPECT_EQ(plain->index(2, 1).data().toString(), QStringLiteral("Music"));
    EXPECT_EQ(plain->headerData(0, Qt::Horizontal).toString(), QStringLiteral("#"));
    EXPECT_EQ(plain->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name"));
    EXPECT_EQ(selector->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Combined label"));
    EXPECT_FALSE(plain->headerData(0, Qt::Vertical).isValid());
}

// The roles for QML answer with their own values whatever the column: the index is in the name
// column, yet the display role gives "12: Demo".
TEST_F(CollectionModels, RolesGiveNumberNameAndTheCombinedLabel) {
    provider.put(12, QStringLiteral("Demo"));
    // The selector copies the provider's content when it is reset, so collection 12 has no row
    // before this call.
    selector->reset();
    const QModelIndex row = selector->index(selector->getRowForCollectionIndex(12), 1);
    EXPECT_EQ(row.data(CollectionSelectorModel::DisplayTextRole).toString(),
              QStringLiteral("12: Demo"));
    EXPECT_EQ(row.data(CollectionSelectorModel::EditTextRole).toString(), QStringLiteral("Demo"));
    EXPECT_EQ(row.data(CollectionSelectorModel::CollectionNumberRole).toUInt(), 12u);
    EXPECT_EQ(row.siblingAtColumn(2).data().toString(), QStringLiteral("12: Demo"));
    EXPECT_FALSE(row.data(Qt::ToolTipRole).isValid());
    const QHash<int, QByteArray> names = selector->roleNames();
    // The names are a replacement for Qt's default roles, not an addition to them; QML sees just
    // these three.
    EXPECT_EQ(names.size(), 3);
    EXPECT_EQ(names.value(CollectionSelectorModel::DisplayTextRole), "displayText");
    EXPECT_EQ(names.value(CollectionSelectorModel::EditTextRole), "editText");
    EXPECT_EQ(names.value(CollectionSelectorModel::CollectionNumberRole), "collectionNumber");
    // Rows the model does not have answer nothing.
    EXPECT_EQ(selector->getCollectionIndexForRow(4), -1);
    // With four collections the rows run from 0 to 3, so 4 lies just past the end and -1 just
    // before the start.
    EXPECT_EQ(selector->getCollectionIndexForRow(-1), -1);
    EXPECT_EQ(selector->getCollection(QModelIndex()), nullptr);
}

// The selector puts a new collection last whatever its number and selects it; the sorted proxy
// shows the same selection at its own row.
TEST_F(CollectionModels, AddedCollectionIsAppendedSelectedAndSortedInTheProxy) {
    selector->reset();
    // The reset has already announced the first collection; clearing leaves just what the addition
    // causes.
    selections.clear();
    sortedSelections.clear();
    provider.put(3, QStringLiteral("Ads"));
    Q_EMIT provider.collectionAdded(3);
    EXPECT_EQ(numbers(*selector), (std::vector<unsigned int>{1, 2, 5, 3}));
    EXPECT_EQ(numbers(*sorted), (std::vector<unsigned int>{1, 2, 3, 5}));
    EXPECT_EQ(selections, (std::vector<Selection>{{3, 3}}));
    // Collection 3 sits at row 2 here, between 2 and 5, against row 3 in the selector.
    EXPECT_EQ(sortedSelections, (std::vector<Selection>{{3, 2}}));

    // A repeated or unknown addition changes nothing and says why.
    QtMessageCapture capture;
    // The first signal repeats a collection that already has a row; the second names one the
    // provider does not hold, so looking it up gives null.
    Q_EMIT provider.collectionAdded(3);
    Q_EMIT provider.collectionAdded(9);
    EXPECT_EQ(numbers(*selector), (std::vector<unsigned int>{1, 2, 5, 3}));
    EXPECT_EQ(selections.size(), 1u);
    // Once from each of the two models that follow the provider.
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("was added when it already existed")), 2);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("wasn't found in a library")), 2);
}

// The selection moves only when its own collection goes: first an unselected one is removed, then
// the selected one, then the last one left.
TEST_F(CollectionModels, RemovingTheSelectedCollectionSelectsTheFirst) {
    selector->reset();
    selector->setSelectedCollectionIndex(2);
    selections.clear();
    provider.drop(5);
    // The content changes before the signal, so a model that asks the provider while handling it
    // sees the new state.
    Q_EMIT provider.collectionRemoved(5);
    EXPECT_TRUE(selections.empty()) << "an unselected collection leaves the selection";
    provider.drop(2);
    Q_EMIT provider.collectionRemoved(2);
    EXPECT_EQ(selections, (std::vector<Selection>{{1, 0}}));
    provider.drop(1);
    Q_EMIT provider.collectionRemoved(1);
    // With no collection left, the empty selection is announced as -1 for both the number and the
    // row.
    EXPECT_EQ(selections, (std::vector<Selection>{{1, 0}, {-1, -1}}));
    EXPECT_EQ(selector->rowCount(), 0);

    // The capture starts here so that it counts just the repeated removal. The plain table was not
    // filled in this test and has no row to remove either, hence one warning from it and one from
    // the selector.
    QtMessageCapture capture;
    Q_EMIT provider.collectionRemoved(1);
    EXPECT_EQ(capture.count(QtWarningMsg, QStringLiteral("wasn't part of the model")), 2);
}

// A change signal for a collection the provider no longer holds drops its row with the remove
// signals, and the rows after it keep their collection numbers.
TEST_F(CollectionModels, VanishedCollectionIsRemovedWithRemoveSignals) {
    // Collection 7 gives a second row behind the one that vanishes, so the test sees more than one
    // row move up.
    provider.put(7, QStringLiteral("Late"));
    selector->reset();
    QSignalSpy aboutToRemove(selector.get(), &QAbstractItemModel::rowsAboutToBeRemoved);
    QSignalSpy removed(selector.get(), &QAbstractItemModel::rowsRemoved);
    QSignalSpy layouts(selector.get(), &QAbstractItemModel::layoutChanged);
    // A persistent index on Music, collection 5 at row 2. Qt moves it along only if the model
    // announces the removal properly.
    QPersistentModelIndex music(selector->index(2, 0));
    selections.clear();
    provider.drop(2);
    // A change signal, not a removal: the selector finds out that collection 2 is gone when it
    // looks it up.
    Q_EMIT provider.collectionChanged(2);
    // Fatal, because the lines below read the first recorded signal and there must be one.
    ASSERT_EQ(aboutToRemove.count(), 1);
    // Arguments 1 and 2 are the first and last removed row; both are 1, so exactly the row of
    // collection 2 goes.
    EXPECT_EQ(aboutToRemove.at(0).at(1).toInt(), 1);
    EXPECT_EQ(aboutToRemove.at(0).at(2).toInt(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(layouts.count(), 0);
    EXPECT_EQ(numbers(*selector), (std::vector<unsigned int>{1, 5, 7}));
    EXPECT_EQ(selector->getRowForCollectionIndex(2), -1);
    // Finding rows by collection number must shift with the removal: 5 moves from row 2 to 1, and
    // 7 from 3 to 2.
    EXPECT_EQ(selector->getRowForCollectionIndex(5), 1);
    EXPECT_EQ(selector->getRowForCollectionIndex(7), 2);
    // The index held since before the removal followed its collection to row 1 and still reads 5.
    EXPECT_EQ(music.row(), 1);
    EXPECT_EQ(music.data().toUInt(), 5u);
    EXPECT_EQ(numbers(*sorted), (std::vector<unsigned int>{1, 5, 7}));
    // The row count changed: the first collection is selected again.
    EXPECT_EQ(selections, (std::vector<Selection>{{1, 0}}));

    // A change of a collection still there takes the provider's object and reports its row.
    QSignalSpy changed(selector.get(), &QAbstractItemModel::dataChanged);
    // Puts a new object under the same number, so the new name can appear only if the model takes
    // the provider's object again.
    provider.put(7, QStringLiteral("Later"));
    Q_EMIT provider.collectionChanged(7);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), selector->index(2, 0));
    // The reported range runs to the last column, since a new name changes the combined label as
    // well.
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), selector->index(2, 2));
    EXPECT_EQ(selector->index(2, 2).data().toString(), QStringLiteral("7: Later"));
    // The row count stayed the same, so renaming announces no selection.
    EXPECT_EQ(selections.size(), 1u);
}

// A choice made in a view is announced to listeners, while one set from code through the proxy
// just changes the state.
TEST_F(CollectionModels, SelectionFromAViewIsAnnouncedAndSetQuietly) {
    selector->reset();
    selections.clear();
    // Called by its name through the meta-object; the index stands for a click on row 2, which
    // holds collection 5.
    QMetaObject::invokeMethod(selector.get(), "onSelectionChange",
                              Q_ARG(QModelIndex, selector->index(2, 0)));
    EXPECT_EQ(selections, (std::vector<Selection>{{5, 2}}));
    // The argument is a collection number, not a row. The proxy passes it on to the selector,
    // which takes it without another announcement.
    sorted->setSelectedCollectionIndex(2);
    EXPECT_EQ(selector->getSelectedCollectionIndex(), 2);
    EXPECT_EQ(selections.size(), 1u);
}

} // namespace
} // namespace tessarine::test
