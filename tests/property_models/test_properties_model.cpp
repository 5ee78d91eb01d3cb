// The properties model on a scene of the test's own: its table, the values it converts both
// ways, what an edit answers and what the scene then announces (the scene connection's
// patches), and how it follows changes made elsewhere.
#include "framework/qt_message_capture.h"
#include "property_models/scene_fixture.h"

#include "common/models/propertiesmodel.h"

#include "glimvane/graphics/color.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QSignalSpy>

#include <limits>

namespace tessarine::test {
namespace {

// Shows one object at a time in a PropertiesModel and checks the table, the edits and the updates
// against the fixture's scene. An edit goes through setData, which converts the value and writes
// it through the scene; the scene then announces the change, and the fixture records it. Changes
// from the server's side enter by serverSets and come back as dataChanged. The tests compare the
// return value, the stored value, the record and the model's signals.
class PropertiesModelTest : public LocalSceneTest {
protected:
    // Empties the record after the switch, so a test counts only the changes it makes from here
    // on.
    void show(Object* object) {
        model.setObject(object, scene.get());
        announced.clear();
    }
    // Finds the row by name, so the tests do not depend on the order of properties. An unknown
    // name gives row -1, which fails the expectation and yields an invalid index.
    QModelIndex valueCell(const char* name) {
        const int row = model.indexOf(QString::fromUtf8(name));
        EXPECT_GE(row, 0) << name;
        return model.index(row, 1);
    }

    PropertiesModel model;
    // Checks the model's signals and indexes during each test and aborts on the first
    // inconsistency. It is declared after the model because it needs it when constructed, and so
    // it is destroyed first.
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
};

TEST_F(PropertiesModelTest, ShowsEveryPropertyOfTheObjectInTwoColumns) {
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.indexOf("volume"), -1);
    show(feed);
    const std::vector<PropertyInfo*> properties = feed->getProperties();
    ASSERT_EQ(model.rowCount(), static_cast<int>(properties.size()));
    EXPECT_EQ(model.columnCount(), 2);
    const QModelIndex first = model.index(0, 0);
    // The table is flat: a valid index used as parent has no rows or columns below it.
    EXPECT_EQ(model.rowCount(first), 0);
    EXPECT_EQ(model.columnCount(first), 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        // Rows follow the order of getProperties, so row n has to match entry n by name, by
        // pointer and through both lookups.
        const PropertyInfo* property = properties[static_cast<size_t>(row)];
        EXPECT_EQ(model.index(row, 0).data().toString().toStdString(), property->name);
        EXPECT_EQ(model.index(row, 0).data(PropertiesModel::PropertyRole).value<void*>(),
                  static_cast<const void*>(property));
        EXPECT_EQ(model.property(model.index(row, 1)), property);
        EXPECT_EQ(model.indexOf(property), row);
    }

    serverSets(feed, "volume", Variant(1.5));
    const QModelIndex volume = valueCell("volume");
    // The display text is rounded to three decimals, while the edit role hands out the double
    // itself, so an editor does not start from rounded text.
    EXPECT_EQ(volume.data(Qt::DisplayRole).toString(), "1.500");
    EXPECT_EQ(volume.data(Qt::EditRole).typeId(), QMetaType::Double);
    EXPECT_EQ(volume.data(Qt::EditRole).toDouble(), 1.5);
    EXPECT_EQ(volume.data(Qt::ToolTipRole).toString(), "Double");
    EXPECT_EQ(model.index(volume.row(), 0).data(Qt::ToolTipRole).toString().toStdString(),
              feed->findProperty("volume")->description);
}

TEST_F(PropertiesModelTest, KeepsTheObjectAndSceneWhenTheSameObjectIsSetAgain) {
    show(feed);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    Ref<Scene> other(new Scene);
    // The object is the same, so the whole call is ignored: the other scene is not taken over and
    // views get no reset.
    model.setObject(feed, other.get());
    EXPECT_EQ(model.scene(), scene.get());
    EXPECT_EQ(reset.count(), 0);
    model.setObject(output, scene.get());
    EXPECT_EQ(reset.count(), 1);
    EXPECT_EQ(model.object(), output);
}

TEST_F(PropertiesModelTest, OnlyTheValueColumnOfAWritablePropertyIsEditable) {
    // An object of the test's own, outside the scene tree, so that its properties and their flags
    // can be chosen freely.
    Ref<Object> loose(new Object);
    ASSERT_TRUE(loose->addCustomProperty("label", Variant("fixed")));
    ASSERT_TRUE(loose->addCustomProperty("note", Variant("free")));
    // This flag bit is what makes "label" read-only for the model; "note" stays without it for
    // comparison.
    loose->findProperty("label")->flags |= 1;
    show(loose.get());
    EXPECT_EQ(model.flags(model.index(0, 0)), Qt::NoItemFlags);
    EXPECT_TRUE(model.flags(valueCell("note")) & Qt::ItemIsEditable);
    const QModelIndex label = valueCell("label");
    EXPECT_EQ(model.flags(label),
              Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemNeverHasChildren);
    // A read-only value stays the server's.
    EXPECT_FALSE(model.setData(label, "changed"));
    EXPECT_EQ(value(loose.get(), "label").asString(), "fixed");
    EXPECT_TRUE(announced.empty());
}

// Every accepted edit is one announced change holding the converted value; every refused one
// leaves the value and announces nothing.
TEST_F(PropertiesModelTest, AnEditWritesTheConvertedValueOrNothing) {
    const long long int64Max = std::numeric_limits<long long>::max();
    // The cases build on each other, because the scene keeps its values from one to the next. A
    // refused edit expects what the last accepted one stored: -12 stays through all five refusals
    // after it, and "loud" leaves 0.500. Moving or adding a case can change what later ones must
    // expect.
    const struct {
        const char* object;
        const char* property;
        QVariant edit;
        bool accepted;
        const char* stored; // the value as text afterwards
    } cases[] = {
        // Whole numbers keep all 64 bits, whatever Qt kind carries them.
        {kOutputPath, "dotClock", QVariant::fromValue(5000000000LL), true, "5000000000"},
        {kOutputPath, "dotClock", QVariant::fromValue(int64Max), true, "9223372036854775807"},
        {kOutputPath, "dotClock", QString("6000000000"), true, "6000000000"},
        {kOutputPath, "dotClock", QVariant(7e9), true, "7000000000"},
        {kOutputPath, "dotClock", QVariant(-12), true, "-12"},
        // What is no whole number of 64 bits writes nothing.
        {kOutputPath, "dotClock", QString("12abc"), false, "-12"},
        {kOutputPath, "dotClock", QString(""), false, "-12"},
        {kOutputPath, "dotClock", QVariant(2.5), false, "-12"},
        {kOutputPath, "dotClock", QVariant::fromValue(9223372036854775808ULL), false, "-12"},
        {kOutputPath, "dotClock", QVariant(9.3e18), false, "-12"},
        {kFeedPath, "volume", QVariant(2.25), true, "2.250"},
        {kFeedPath, "volume", QString("0.5"), true, "0.500"},
        {kFeedPath, "volume", QString("loud"), false, "0.500"},
        {kFeedPath, "muted", QVariant(true), true, "true"},
        {kFeedPath, "muted", QString("false"), true, "false"},
        {kFeedPath, "muted", QString("maybe"), false, "false"},
        {kFeedPath, "media", QString("file:///media/ü.mov"), true, "file:///media/ü.mov"},
    };
    for (const auto& c : cases) {
        Object* object = scene->findObject(c.object);
        SCOPED_TRACE(std::string(c.property) + " " + c.edit.toString().toStdString());
        show(object);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        EXPECT_EQ(model.setData(valueCell(c.property), c.edit), c.accepted);
        EXPECT_EQ(value(object, c.property).asString(3), c.stored);
        if (c.accepted) {
            EXPECT_EQ(announced,
                      std::vector<std::string>{std::string(c.property) + "=" + c.stored});
            // Only the announcement has to be single; the model may emit dataChanged more than
            // once for an edit.
            EXPECT_GE(changed.count(), 1);
        } else {
            EXPECT_TRUE(announced.empty());
            EXPECT_EQ(changed.count(), 0);
        }
    }
    // The whole 64 bits come back for editing.
    show(output);
    // The number needs 33 bits and ends in 1, so both a 32-bit cut and a lost last digit would
    // show.
    serverSets(output, "dotClock", Variant(5000000001LL));
    EXPECT_EQ(valueCell("dotClock").data(Qt::EditRole).toLongLong(), 5000000001LL);
}

TEST_F(PropertiesModelTest, RefusesEditsItCannotApply) {
    // The object is not in the scene tree. serverSets still works on it, because its pointer
    // carries the object itself and not a path.
    Ref<Object> loose(new Object);
    ASSERT_TRUE(loose->addCustomProperty("tint", Variant(Color{0.5f, 0.25f, 1.0f, 1.0f})));
    ASSERT_TRUE(loose->addCustomProperty("volume", Variant(1.0)));
    show(loose.get());
    QtMessageCapture messages;
    // The value shown already: nothing to do.
    serverSets(loose.get(), "volume", Variant(1.5));
    announced.clear();
    EXPECT_FALSE(model.setData(valueCell("volume"), 1.5));
    // The same value as the text a view shows.
    EXPECT_FALSE(model.setData(valueCell("volume"), "1.500"));
    EXPECT_EQ(messages.count(QtDebugMsg, "no change"), 2);
    // The name column is no value.
    EXPECT_FALSE(model.setData(model.index(valueCell("volume").row(), 0), "gain"));
    // A kind the model does not convert.
    EXPECT_FALSE(model.setData(valueCell("tint"), "red"));
    EXPECT_EQ(messages.count(QtDebugMsg, "Could not convert "), 1);
    EXPECT_TRUE(announced.empty());
}

TEST_F(PropertiesModelTest, AnswersFalseWhenTheSceneRefusesTheWrite) {
    Ref<RefusingObject> refusing(new RefusingObject(TypeInfo::get("Feed")));
    show(refusing.get());
    QtMessageCapture messages;
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // The value 3.0 converts and differs, so the edit gets as far as the write. When that fails,
    // setData must answer false and emit no dataChanged, or views would take the edit as done.
    EXPECT_FALSE(model.setData(valueCell("volume"), 3.0));
    EXPECT_EQ(changed.count(), 0);
    EXPECT_TRUE(announced.empty());
    EXPECT_EQ(messages.count(QtWarningMsg, "Could not set property"), 1);
}

TEST_F(PropertiesModelTest, FollowsChangesOfItsObjectOnly) {
    show(feed);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    serverSets(output, "width", Variant(1920));
    // The preview feed of the same player also has a property called volume, so the model has to
    // tell changes apart by object and not by name alone.
    serverSets(scene->findObject("/device/players/0/preview"), "volume", Variant(2.0));
    EXPECT_EQ(changed.count(), 0);
    serverSets(feed, "volume", Variant(3.0));
    ASSERT_EQ(changed.count(), 1);
    const QModelIndex volume = valueCell("volume");
    // Both corners are the same cell, so a view repaints one value and, with no reset, keeps its
    // selection.
    EXPECT_EQ(changed.at(0).at(0).toModelIndex(), volume);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex(), volume);
    EXPECT_TRUE(changed.at(0).at(2).value<QList<int>>().contains(Qt::DisplayRole));
    EXPECT_EQ(volume.data().toString(), "3.000");
    EXPECT_EQ(reset.count(), 0);
}

TEST_F(PropertiesModelTest, ACustomPropertyThatAppearsLaterBecomesARow) {
    Ref<Object> loose(new Object);
    ASSERT_TRUE(loose->addCustomProperty("label", Variant("one")));
    show(loose.get());
    // Counted before "note" exists. After the server's change there must be exactly one more row,
    // showing "second" and not the value the property was created with.
    const int rows = model.rowCount();
    ASSERT_TRUE(loose->addCustomProperty("note", Variant("first")));
    serverSets(loose.get(), "note", Variant("second"));
    ASSERT_EQ(model.rowCount(), rows + 1);
    EXPECT_EQ(valueCell("note").data().toString(), "second");
}

TEST_F(PropertiesModelTest, KeepsItsObjectReadableAfterTheSceneDropsIt) {
    // A plain pointer, which does not keep the player alive. Reading the name after the removal
    // therefore relies on the model holding the object itself.
    Object* player = scene->findObject("/device/players/0");
    show(player);
    serverSets(player, "name", Variant("Left"));
    ASSERT_TRUE(scene->removeObject("/device/players/0"));
    EXPECT_EQ(valueCell("name").data().toString(), "Left");
}

} // namespace
} // namespace tessarine::test
