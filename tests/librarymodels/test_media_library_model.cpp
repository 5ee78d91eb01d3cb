// The media library tree over the providers of a replica that a library client of the test
// changes: its fixed shape (checked indexes included), the values of slot rows, the rows each
// source's signal reports, and QML reading its named roles and those of the collection chooser.
#include "local_library_fixture.h"

#include "framework/qt_message_capture.h"

#include "common/media/compositeproxy.h"
#include "common/media/mediadataaggregator.h"
#include "common/media/mediastateprovider.h"
#include "common/models/collectionselectormodel.h"
#include "common/models/medialibrarymodel.h"
#include "common/models/sortedcollectionselectormodel.h"
#include "common/models/sortedlibrarymodel.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QPixmap>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <set>

namespace tessarine::test {
namespace {

// Collection 2 "News": slot 1 (in 2, out 5, 10 s), slot 3 (in 6, out 5, 10 s), slot 7 (in 1,
// no out point, 10 s, the same file as slot 1), slot 9 (infinite). Collection 4 "Music":
// slot 2. Playlist 1 plays 2/3 as entry 1.0.
const char* const kModelLibrary = R"({
    "collections": {
        "2": {"name": "News", "slots": {
            "1": {"name": "Open", "contentUrl": "file:///media/open.y4m", "customDuration": 10,
                  "inpoint": 2, "outpoint": 5},
            "3": {"name": "Three", "contentUrl": "file:///media/three.mov", "customDuration": 10,
                  "inpoint": 6, "outpoint": 5},
            "7": {"name": "Seven", "contentUrl": "file:///media/open.y4m", "customDuration": 10,
                  "inpoint": 1},
            "9": {"name": "Live", "contentUrl": "file:///media/live.png", "customDuration": 5,
                  "infiniteDuration": true}}},
        "4": {"name": "Music", "slots": {
            "2": {"name": "Tone", "contentUrl": "file:///media/tone.wav", "customDuration": 30}}}},
    "playlists": {"1": {"name": "Show", "entries": {
        "1.0": {"mediaUrl": "core://collections/2/slots/3", "transitionType": "directCut"}}}},
    "cuegroups": {}})";

class MediaLibraryModelTest : public LocalLibraryTest {
protected:
    void SetUp() override {
        // Stops before the model is given a provider if the library could not be started.
        ASSERT_NO_FATAL_FAILURE(startLibrary(kModelLibrary));
        // Only the collections are connected here. Aggregator and state provider stay unset, and
        // the tests on missing thumbnails and default states rely on that; a test that needs them
        // sets them itself.
        model.setMediaLibaryProvider(collections());
        sorted.setSourceModel(&model);
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            &sorted, QAbstractItemModelTester::FailureReportingMode::Fatal));
    }
    // The testers go first, so they no longer watch when the base takes the library down. The
    // model and its proxy are members and last until the fixture is destroyed.
    void TearDown() override {
        testers.clear();
        LocalLibraryTest::TearDown();
    }
    // Turns numbers, which start at 1, into rows, which start at 0: slot 7 of collection 2 in
    // column 4 is row 6, column 4, under row 1. The parent is taken in column 0, the only one with
    // children.
    QModelIndex slotIndex(int collection, int slot, int column = 0) const {
        return model.index(slot - 1, column, model.index(collection - 1, 0));
    }
    // "collection/slot" of each row reported, one entry per dataChanged over whole rows.
    static std::vector<std::string> rowsOf(const QSignalSpy& spy) {
        // Rows are written as numbers again: slot 3 of collection 2 as "2/3", a run of slots as
        // "6/1-255", a collection as "4". For collections only the first row of the range is
        // written.
        std::vector<std::string> rows;
        for (const QList<QVariant>& call : spy) {
            const QModelIndex from = call.at(0).toModelIndex();
            const QModelIndex to = call.at(1).toModelIndex();
            // Each signal has to span all ten columns, 0 to 9; one for a single column fails here
            // whichever test collected it.
            EXPECT_EQ(from.column(), 0);
            EXPECT_EQ(to.column(), 9);
            const QModelIndex parent = from.parent();
            rows.push_back(
                parent.isValid()
                    ? std::to_string(parent.row() + 1) + "/" + std::to_string(from.row() + 1) +
                          (from.row() != to.row() ? "-" + std::to_string(to.row() + 1) : "")
                    : std::to_string(from.row() + 1));
        }
        return rows;
    }

    // Declared before the proxy and the testers, which refer to it and are therefore destroyed
    // earlier.
    MediaLibraryModel model;
    SortedLibraryModel sorted;
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
};

// The tree has 255 collections of 255 slots whatever the library holds. Only two collections exist
// in this one, yet the counts are the full ones.
TEST_F(MediaLibraryModelTest, FixedShapeWithCheckedIndexes) {
    EXPECT_EQ(model.rowCount(), 255);
    EXPECT_EQ(model.rowCount(model.index(0, 0)), 255);
    // Children hang on column 0 alone; the other columns of the same collection report none.
    EXPECT_EQ(model.rowCount(model.index(0, 1)), 0);
    EXPECT_EQ(model.rowCount(slotIndex(2, 1)), 0);
    EXPECT_EQ(model.columnCount(), 10);
    // The column count does not depend on the parent, so it is 10 even below a slot that has no
    // rows.
    EXPECT_EQ(model.columnCount(slotIndex(2, 1)), 10);
    EXPECT_EQ(sorted.rowCount(), 255);
    EXPECT_EQ(sorted.rowCount(sorted.index(1, 0)), 255);
    // Rows and columns outside the shape give no index, so no slot identifier comes from them.
    const QModelIndex news = model.index(1, 0);
    // Covers one past the last row and column (255 and 10), negative values, and a row far outside
    // combined with a good column.
    for (const auto& [row, column] :
         std::vector<std::pair<int, int>>{{255, 0}, {-1, 0}, {0, 10}, {0, -1}, {300, 3}})
        EXPECT_FALSE(model.index(row, column).isValid()) << row << "," << column;
    EXPECT_FALSE(model.index(255, 0, news).isValid());
    EXPECT_FALSE(model.index(0, 10, news).isValid());
    EXPECT_FALSE(model.index(0, 0, model.index(1, 3)).isValid()) << "only column 0 has children";
    EXPECT_FALSE(model.index(0, 0, slotIndex(2, 1)).isValid()) << "slots have no children";
    // An invalid index and the index of a collection both give 0/0, which is no slot, since
    // numbers start at 1.
    EXPECT_EQ(model.slotIdForModelIndex(QModelIndex()), (SlotIdentifier{0, 0}));
    EXPECT_EQ(model.slotIdForModelIndex(news), (SlotIdentifier{0, 0}));
    // The far corner: row 254 in both levels gives 255/255, the highest pair there is.
    EXPECT_EQ(model.slotIdForModelIndex(slotIndex(255, 255)), (SlotIdentifier{255, 255}));
    // A slot's parent must equal the collection's index in column 0, or views could not match the
    // two levels.
    EXPECT_EQ(slotIndex(2, 7).parent(), news);
    EXPECT_EQ(model.headerData(4, Qt::Horizontal).toString(), QStringLiteral("Name"));
    // Not each column has a title: 6 has none, and vertical headers have none even where the
    // horizontal one exists.
    EXPECT_FALSE(model.headerData(6, Qt::Horizontal).isValid());
    EXPECT_FALSE(model.headerData(4, Qt::Vertical).isValid());
}

TEST_F(MediaLibraryModelTest, SlotRowsReadTheSlotsAndEmptyOnesOnlyTheirNumber) {
    struct Cell {
        const char* name;
        // Made while the table is built and used in the loop after it. That works because the
        // library does not change during this test.
        QModelIndex index;
        int role;
        QVariant value;
    };
    // The effective length is the out point less the in point: 5 - 2 = 3 for slot 1. Slot 3 has
    // its out point before its in point, so the full duration is used instead: 10 - 6 = 4. Slot 7
    // has no out point: 10 - 1 = 9, shown as 00:00:09.000.
    const Cell cells[] = {
        {"collection number", model.index(1, 0), Qt::DisplayRole, 2},
        {"collection name", model.index(1, 1), Qt::DisplayRole, QStringLiteral("News")},
        {"missing collection number", model.index(2, 0), Qt::DisplayRole, 3},
        {"missing collection name", model.index(2, 1), Qt::DisplayRole, QVariant()},
        {"collection other role", model.index(1, 0), MediaLibraryModel::NumberRole, QVariant()},
        {"empty slot number", slotIndex(2, 2), Qt::DisplayRole, 2},
        {"empty slot number role", slotIndex(2, 2), MediaLibraryModel::NumberRole, 2},
        {"empty slot state", slotIndex(2, 2, 2), MediaLibraryModel::PlayableRole, 9u},
        {"empty slot name", slotIndex(2, 2, 4), Qt::DisplayRole, QVariant()},
        {"empty slot name role", slotIndex(2, 2), MediaLibraryModel::NameRole, QVariant()},
        {"name", slotIndex(2, 1, 4), Qt::DisplayRole, QStringLiteral("Open")},
        {"name role in any column", slotIndex(2, 1, 8), MediaLibraryModel::NameRole,
         QStringLiteral("Open")},
        {"in 2 out 5", slotIndex(2, 1, 5), Qt::DisplayRole, 3.0},
        {"in 6 out 5", slotIndex(2, 3), MediaLibraryModel::DurationSecondsRole, 4.0},
        {"in 1 no out", slotIndex(2, 7), MediaLibraryModel::DurationSecondsRole, 9.0},
        {"duration text", slotIndex(2, 7), MediaLibraryModel::DurationRole,
         QStringLiteral("00:00:09.000")},
        {"outpoint", slotIndex(2, 1, 8), Qt::DisplayRole, 5.0},
        {"no outpoint gives the duration", slotIndex(2, 7), MediaLibraryModel::OutpointRole, 10.0},
        {"inpoint", slotIndex(2, 3), MediaLibraryModel::InpointRole, 6.0},
        {"infinite text", slotIndex(2, 9), MediaLibraryModel::DurationRole,
         QStringLiteral("Infinite")},
        {"infinite flag", slotIndex(2, 9), MediaLibraryModel::HasInfiniteDurationRole, true},
        {"infinite column", slotIndex(2, 9, 6), Qt::DisplayRole, true},
        {"finite column", slotIndex(2, 1, 6), Qt::DisplayRole, false},
        {"url", slotIndex(4, 2, 9), Qt::DisplayRole,
         QUrl(QStringLiteral("file:///media/tone.wav"))},
        {"url role", slotIndex(4, 2), MediaLibraryModel::UrlRole,
         QUrl(QStringLiteral("file:///media/tone.wav"))},
        {"state without a provider", slotIndex(4, 2), MediaLibraryModel::StateRole, 9u},
        {"playable in column 3", slotIndex(4, 2, 3), MediaLibraryModel::PlayableRole, 9u},
        {"playable elsewhere", slotIndex(4, 2, 4), MediaLibraryModel::PlayableRole, QVariant()},
        {"no thumbnail without aggregator", slotIndex(4, 2, 1), Qt::DecorationRole, QVariant()},
        {"caveats role", slotIndex(4, 2), MediaLibraryModel::CaveatsRole, QVariant()},
        // Audio files play through the video path: their name classifies them so.
        {"media type from the name", slotIndex(4, 2), MediaLibraryModel::MediaTypeRole,
         QVariant::fromValue(MediaType::videoFile)},
        {"media type of an unknown name", slotIndex(2, 1), MediaLibraryModel::MediaTypeRole,
         QVariant::fromValue(MediaType::unknown)},
        {"other role", slotIndex(4, 2), Qt::ToolTipRole, QVariant()},
    };
    // An invalid index also answers with an empty QVariant, so a row that expects one proves
    // something only if its row and column lie inside the tree.
    for (const Cell& cell : cells)
        EXPECT_EQ(cell.index.data(cell.role), cell.value) << cell.name;
    // Only the scheme and the host are compared: they send QML to the image provider called
    // thumbnails. The rest of the address is left open.
    const QUrl thumb = slotIndex(4, 2).data(MediaLibraryModel::ThumbRole).toUrl();
    EXPECT_EQ(thumb.scheme(), QStringLiteral("image"));
    EXPECT_EQ(thumb.host(), QStringLiteral("thumbnails"));
    const QHash<int, QByteArray> names = model.roleNames();
    const std::set<QByteArray> expected{"mediaState",
                                        "number",
                                        "thumb",
                                        "name",
                                        "duration",
                                        "inpoint",
                                        "outpoint",
                                        "mediaType",
                                        "durationSeconds",
                                        "hasInfiniteDuration",
                                        "url"};
    EXPECT_EQ(std::set<QByteArray>(names.begin(), names.end()), expected);
    // The set above would hide a name given to two roles, so the number of roles is compared too:
    // eleven roles with eleven different names.
    EXPECT_EQ(names.size(), 11);
}

// An address resolves by its numbers, not by what is stored: slot 4/200 is empty and still has a
// row. A playlist entry leads to the slot it plays, here 2/3. Addresses of whole collections or
// playlists, the number 0 and plain files give no index.
TEST_F(MediaLibraryModelTest, AddressesResolveToSlotRows) {
    struct Case {
        const char* address;
        QModelIndex expected;
    };
    const Case cases[] = {
        {"core://collections/2/slots/7", slotIndex(2, 7)},
        {"core://collections/4/slots/200", slotIndex(4, 200)},
        {"core://playlists/1/entries/1.0", slotIndex(2, 3)},
        {"core://collections/2", QModelIndex()},
        {"core://playlists/1", QModelIndex()},
        {"core://collections/0/slots/3", QModelIndex()},
        {"file:///media/tone.wav", QModelIndex()},
        {"", QModelIndex()},
    };
    for (const Case& item : cases)
        EXPECT_EQ(model.getSlotIndexFromMediaAddress(QString::fromLatin1(item.address)),
                  item.expected)
            << item.address;
    // This overload takes an address in place of an index, followed by the column; column 4 holds
    // the name.
    EXPECT_EQ(model.data(QStringLiteral("core://collections/2/slots/1"), 4, Qt::DisplayRole),
              QVariant(QStringLiteral("Open")));
    // Starts after the successful read, so the warning can only come from the address that names
    // no slot.
    QtMessageCapture capture;
    EXPECT_FALSE(model.data(QStringLiteral("core://collections/2"), 4, Qt::DisplayRole).isValid());
    EXPECT_TRUE(capture.contains(QStringLiteral("Index not valid, returning invalid variant")));

    // Fifty characters are the most that stay as they are. With 51 the text is cut to 47 and three
    // dots are added, which makes 50 again.
    const QString fifty(50, QLatin1Char('n'));
    EXPECT_EQ(model.shortenName(fifty), fifty);
    EXPECT_EQ(model.shortenName(fifty + QLatin1Char('x')), QString(47, QLatin1Char('n')) + "...");
}

// One spy collects the signals through the whole test. It is cleared between groups, so each
// expected list holds just the rows caused by the steps since the last clear.
TEST_F(MediaLibraryModelTest, EachSourceSignalReportsItsRows) {
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Three kinds of change at different depths: a slot's name reports the slot's row, a
    // collection's name reports the collection's row alone, and a new collection reports itself
    // and its slots.
    change(R"({"op": "replace", "path": "/collections/2/slots/3/name", "value": "Trois"})");
    change(R"({"op": "replace", "path": "/collections/4/name", "value": "Songs"})");
    change(R"({"op": "add", "path": "/collections/6", "value": {"name": "New", "slots": {}}})");
    // An added collection: its row and all its slot rows, once.
    EXPECT_EQ(rowsOf(changed), (std::vector<std::string>{"2/3", "4", "6", "6/1-255"}));
    EXPECT_EQ(slotIndex(2, 3, 4).data().toString(), QStringLiteral("Trois"));
    EXPECT_EQ(model.index(3, 1).data().toString(), QStringLiteral("Songs"));

    // A thumbnail of a file that two slots show reports both; the state of one, its rows.
    changed.clear();
    MediaDataAggregator* aggregator = session->mediaDataAggregator();
    model.setMediaDataAggregator(aggregator);
    // Set a second time on purpose: if the signals were connected twice, each row below would be
    // reported twice and the exact lists would not match.
    model.setMediaDataAggregator(aggregator);
    // The signal is emitted by hand and carries only a URL to go by, so the model has to find the
    // slots that show this file. Slots 1 and 7 of collection 2 share it.
    Q_EMIT aggregator->thumbnailChanged(QUrl(QStringLiteral("file:///media/open.y4m")), nullptr);
    std::vector<std::string> rows = rowsOf(changed);
    // The order in which the two slots are reported is left open, so the rows are sorted before
    // the comparison.
    std::sort(rows.begin(), rows.end());
    EXPECT_EQ(rows, (std::vector<std::string>{"2/1", "2/7"}));
    changed.clear();
    // The spy is not cleared until the states have been signalled too, so the list below holds
    // this row first and then the one from the state provider.
    Q_EMIT aggregator->thumbnailInvalidated(QUrl(QStringLiteral("file:///media/tone.wav")));
    MediaStateProvider* states = session->compositeProxy()->mediaStateProvider();
    model.setMediaStateProvider(states);
    Q_EMIT states->mediaStateChanged(QUrl(QStringLiteral("file:///media/three.mov")));
    // No slot shows this file, so the signal must add no row.
    Q_EMIT states->mediaStateChanged(QUrl(QStringLiteral("file:///nowhere.mov")));
    EXPECT_EQ(rowsOf(changed), (std::vector<std::string>{"4/2", "2/3"}));

    // With an aggregator, a slot's thumbnail is at least a placeholder picture.
    EXPECT_EQ(slotIndex(4, 2, 1).data(Qt::DecorationRole).typeId(), QMetaType::QPixmap);
    // Without a role, data() asks for the display role, and column 1 answers that with the picture
    // as well.
    EXPECT_EQ(slotIndex(4, 2, 1).data().typeId(), QMetaType::QPixmap);
    // The placeholder is for occupied slots only: slot 4/3 is empty and has no picture, aggregator
    // or not.
    EXPECT_FALSE(slotIndex(4, 3, 1).data(Qt::DecorationRole).isValid());
    EXPECT_TRUE(model.mediaCaveats(slotIndex(4, 3)).isEmpty());

    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    // A replaced library is reported as one reset of the model, not as a long run of row changes.
    Q_EMIT api->mediaLibraryReplaced();
    EXPECT_EQ(resets.count(), 1);
    // A source set to null is no longer followed.
    model.setMediaStateProvider(nullptr);
    // Cleared after the provider was taken away, so that a count of zero speaks only for the
    // signal that follows.
    changed.clear();
    Q_EMIT states->mediaStateChanged(QUrl(QStringLiteral("file:///media/three.mov")));
    EXPECT_EQ(changed.count(), 0);
    // The state falls back to the value that the slots had before a provider was set.
    EXPECT_EQ(slotIndex(2, 3).data(MediaLibraryModel::StateRole).toUInt(), 9u);
}

// QML names the roles of the library tree (through the sorted proxy, under a collection) and
// of the collection chooser.
TEST_F(MediaLibraryModelTest, QmlReadsTheNamedRoles) {
    // The selector is made after SetUp filled the library, too late for any signal of that, so
    // reset() is called on it before QML reads the chooser.
    CollectionSelectorModel selector(collections());
    SortedCollectionSelectorModel chooser(&selector);
    selector.reset();
    QQmlEngine engine;
    // Context properties do not take ownership, so both models have to outlive the engine. They
    // do: the chooser is declared before the engine and so destroyed after it, and the sorted
    // model is a member.
    engine.rootContext()->setContextProperty(QStringLiteral("sortedMediaLibraryModel"), &sorted);
    engine.rootContext()->setContextProperty(QStringLiteral("collectionModel"), &chooser);
    QQmlComponent component(&engine);
    // Row 1 of the sorted tree is collection 2. Each delegate adds its role values to a list once
    // complete, and the list is read back from C++ by position. All 255 slots get a delegate; the
    // limit of 9 keeps just those with known contents.
    component.setData(R"(
        import QtQuick
        import QtQml.Models
        Item {
            property var slots: []
            property var collections: []
            Repeater {
                model: DelegateModel {
                    model: sortedMediaLibraryModel
                    rootIndex: sortedMediaLibraryModel.index(1, 0)
                    delegate: Item {
                        Component.onCompleted: if (number <= 9) slots.push([number, String(thumb),
                            mediaState, name, duration, inpoint, outpoint, mediaType,
                            durationSeconds, hasInfiniteDuration, String(url)])
                    }
                }
            }
            Repeater {
                model: collectionModel
                delegate: Item {
                    Component.onCompleted: collections.push([displayText, editText, collectionNumber])
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/roles.qml")));
    // A component with errors gives no object, and the assertion then prints the QML errors, such
    // as a role name that does not exist. The root object is declared after the engine and is
    // destroyed before it.
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    const QVariantList slots = root->property("slots").toList();
    // Slots 1 to 9 are listed whether occupied or not, so position n holds slot n + 1.
    ASSERT_EQ(slots.size(), 9);
    const QVariantList open = slots.at(0).toList();
    EXPECT_EQ(open.at(0).toInt(), 1);
    EXPECT_TRUE(open.at(1).toString().startsWith(QStringLiteral("image://thumbnails/")));
    EXPECT_EQ(open.at(2).toInt(), 9);
    EXPECT_EQ(open.at(3).toString(), QStringLiteral("Open"));
    // The positions follow the order of the push in the delegate: 4 is the duration as text, from
    // in 2 to out 5, and 8 is the same length in seconds.
    EXPECT_EQ(open.at(4).toString(), QStringLiteral("00:00:03.000"));
    EXPECT_EQ(open.at(5).toDouble(), 2.0);
    EXPECT_EQ(open.at(6).toDouble(), 5.0);
    EXPECT_EQ(open.at(7).toInt(), 0); // y4m is not a name the program classifies
    EXPECT_EQ(open.at(8).toDouble(), 3.0);
    EXPECT_FALSE(open.at(9).toBool());
    EXPECT_EQ(open.at(10).toString(), QStringLiteral("file:///media/open.y4m"));
    const QVariantList empty = slots.at(1).toList();
    EXPECT_EQ(empty.at(0).toInt(), 2);
    EXPECT_FALSE(empty.at(3).isValid()) << "an empty slot has no name";
    // Position 8 is slot 9, whose infinite flag wins over its custom duration of 5 s.
    EXPECT_EQ(slots.at(8).toList().at(4).toString(), QStringLiteral("Infinite"));

    const QVariantList chosen = root->property("collections").toList();
    // The chooser lists only the collections that exist, 2 and 4, unlike the library tree with its
    // 255 fixed rows.
    ASSERT_EQ(chosen.size(), 2);
    EXPECT_EQ(chosen.at(0).toList(),
              (QVariantList{QStringLiteral("2: News"), QStringLiteral("News"), 2}));
    // The second entry has the number 4 although it is in row 1: the number comes from the
    // collection, not from its place in the list.
    EXPECT_EQ(chosen.at(1).toList().at(2).toInt(), 4);
}

} // namespace
} // namespace tessarine::test
