// The object inspector on a scene replica of the test's own: the editor each property gets and
// its limits, the editing cycle through the properties model (64 bits kept, a visit writing
// nothing), what opens an editor, how values are drawn, and the panel's title and table.
#include "framework/qt_message_capture.h"
#include "loopback/loopback_clients.h"
#include "object_tree/fatal_model_tester.h"

#include "common/models/propertiesmodel.h"
#include "common/widgets/doubleedit.h"
#include "common/widgets/enumedit.h"
#include "common/widgets/inspector.h"
#include "common/widgets/inspectordelegate.h"
#include "common/widgets/intedit.h"
#include "common/widgets/propertiesinspector.h"
#include "common/widgets/zvedit.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/core/propertyinfo.h"
#include "glimvane/object/scene.h"

#include <gtest/gtest.h>

#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLineEdit>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace tessarine {
namespace {

// Where a property gives no usable limit, an integer editor is expected to span all 64 bits, from
// kLowest to kHighest. The table below holds limits as doubles, so kHighest, 2^63 - 1, is compared
// there as 2^63.
constexpr qint64 kLowest = std::numeric_limits<qint64>::min();
constexpr qint64 kHighest = std::numeric_limits<qint64>::max();
// This is lowest() and not min(), because min() of a floating type is its smallest positive normal
// number and not its most negative one.
constexpr double kLowestDouble = std::numeric_limits<double>::lowest();
constexpr double kHighestDouble = std::numeric_limits<double>::max();
using test::kFatal;

// SetUp adds only the player above this object and then expects to find the object itself below
// it. The job and the storage are added by their own paths.
constexpr const char* kFeedPath = "/device/players/0/program";
constexpr const char* kJobPath = "/device/system/jobs/copy";
constexpr const char* kStoragePath = "/device/system/storages/usb";

// One row of the editor table: the first fields are copied into a PropertyInfo, the last two say
// what createEditor must make of it. The name serves only to label a failure.
struct EditorCase {
    const char* name;
    VariantType type;
    // An undefined Variant means that no limit is given. A limit need not have the property's own
    // type: some rows pass decimals, booleans or a text for an integer.
    Variant min;
    Variant max;
    // Each choice gets its position as its number, so {"off", "on"} becomes off = 0 and on = 1. A
    // list that is not empty decides the editor whatever the type: the integer enumeration has
    // limits 0 and 1 too, yet must get an EnumEdit.
    std::vector<std::string> enums;
    // The editor's class, "" for none.
    const char* editor;
    // The limits of a number editor.
    std::optional<std::pair<double, double>> limits;
};

// Every row goes through a fresh description, model and editor. The integer rows pin how limits
// are converted: decimals are cut towards zero (-1.9 gives -1, 2.9 gives 2), values beyond 64 bits
// stop at the ends of the range (1e30 gives kHighest), booleans count as 0 and 1, and a text
// counts as no limit while the other limit, 7, still holds.
TEST(InspectorDelegateTest, EachPropertyGetsTheEditorOfItsKindWithWideLimitsWhereNoneAreGiven) {
    using Limits = std::pair<double, double>;
    const Variant none;
    const std::vector<EditorCase> cases = {
        {"bool", VariantType::Bool, none, none, {}, "QCheckBox", std::nullopt},
        {"int 0..100",
         VariantType::Int,
         Variant(0LL),
         Variant(100LL),
         {},
         "tessarine::IntEdit",
         Limits(0, 100)},
        {"int without limits",
         VariantType::Int,
         none,
         none,
         {},
         "tessarine::IntEdit",
         Limits(double(kLowest), double(kHighest))},
        {"int with a lower limit only",
         VariantType::Int,
         Variant(-5LL),
         none,
         {},
         "tessarine::IntEdit",
         Limits(-5, double(kHighest))},
        {"int with decimal limits",
         VariantType::Int,
         Variant(-1.9),
         Variant(2.9),
         {},
         "tessarine::IntEdit",
         Limits(-1, 2)},
        {"int with limits beyond 64 bits",
         VariantType::Int,
         Variant(-1e30),
         Variant(1e30),
         {},
         "tessarine::IntEdit",
         Limits(double(kLowest), double(kHighest))},
        {"int with boolean limits",
         VariantType::Int,
         Variant(false),
         Variant(true),
         {},
         "tessarine::IntEdit",
         Limits(0, 1)},
        {"int with a text limit",
         VariantType::Int,
         Variant("low"),
         Variant(7LL),
         {},
         "tessarine::IntEdit",
         Limits(double(kLowest), 7)},
        {"double -1.5..2.5",
         VariantType::Double,
         Variant(-1.5),
         Variant(2.5),
         {},
         "tessarine::DoubleEdit",
         Limits(-1.5, 2.5)},
        {"double without limits",
         VariantType::Double,
         none,
         none,
         {},
         "tessarine::DoubleEdit",
         Limits(kLowestDouble, kHighestDouble)},
        {"double with int and boolean limits",
         VariantType::Double,
         Variant(-3LL),
         Variant(true),
         {},
         "tessarine::DoubleEdit",
         Limits(-3, 1)},
        {"string", VariantType::String, none, none, {}, "QLineEdit", std::nullopt},
        {"undefined", VariantType::Undefined, none, none, {}, "QLineEdit", std::nullopt},
        {"int array", VariantType::IntArray, none, none, {}, "QLineEdit", std::nullopt},
        {"uuid", VariantType::Uuid, none, none, {}, "QLineEdit", std::nullopt},
        {"colour", VariantType::Color, none, none, {}, "QLineEdit", std::nullopt},
        {"string enumeration",
         VariantType::String,
         none,
         none,
         {"play", "pause", "stop"},
         "tessarine::EnumEdit",
         std::nullopt},
        {"int enumeration",
         VariantType::Int,
         Variant(0LL),
         Variant(1LL),
         {"off", "on"},
         "tessarine::EnumEdit",
         std::nullopt},
        {"timecode", VariantType::Timecode, none, none, {}, "", std::nullopt},
        {"vector", VariantType::VariantVector, none, none, {}, "", std::nullopt},
        {"map", VariantType::VariantMap, none, none, {}, "", std::nullopt},
        {"pointer", VariantType::Pointer, none, none, {}, "", std::nullopt},
    };
    InspectorDelegate delegate;
    QWidget parent;
    for (const EditorCase& row : cases) {
        SCOPED_TRACE(row.name);
        // The model below stores only a bare pointer to this description. The reference is
        // declared before the model and so outlives it within each pass, which keeps the pointer
        // valid while createEditor reads it.
        Ref<PropertyInfo> property(new PropertyInfo);
        property->type = row.type;
        property->name = "p";
        property->min = row.min;
        property->max = row.max;
        for (size_t i = 0; i < row.enums.size(); ++i)
            property->enums.push_back({row.enums[i], static_cast<int32_t>(i)});
        QStandardItemModel model(1, 2);
        model.setData(model.index(0, 0), QVariant::fromValue(static_cast<void*>(property.get())),
                      Qt::UserRole);
        // The value cell finds the description in the name cell of its row.
        QWidget* editor = delegate.createEditor(&parent, QStyleOptionViewItem(), model.index(0, 1));
        // An empty class name in the row means that no editor may be made at all; the rest of the
        // checks would need one.
        if (!*row.editor) {
            EXPECT_EQ(editor, nullptr);
            continue;
        }
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->parentWidget(), &parent);
        // className() names the exact class, so a QLineEdit row would fail on a subclass with its
        // own meta-object, which a qobject_cast would let through.
        EXPECT_STREQ(editor->metaObject()->className(), row.editor);
        if (auto* edit = qobject_cast<IntEdit*>(editor)) {
            // The limits are optional in the table, so they are checked before they are
            // dereferenced. A number editor in a row without limits is an error in the row.
            ASSERT_TRUE(row.limits);
            // Both sides are compared as doubles, the form in which the table holds them. Small
            // limits are exact, and at the top of the range 2^63 - 1 turns into 2^63 on both
            // sides.
            EXPECT_EQ(double(edit->min()), row.limits->first);
            EXPECT_EQ(double(edit->max()), row.limits->second);
        }
        if (auto* edit = qobject_cast<DoubleEdit*>(editor)) {
            ASSERT_TRUE(row.limits);
            EXPECT_EQ(edit->min(), row.limits->first);
            EXPECT_EQ(edit->max(), row.limits->second);
        }
        if (auto* edit = qobject_cast<EnumEdit*>(editor)) {
            std::vector<std::string> items;
            for (int i = 0; i < edit->count(); ++i) {
                items.push_back(edit->itemText(i).toStdString());
                // itemData() reads the user role. It has to be empty: the entry carries its text
                // alone and not the number that the description gave the choice.
                EXPECT_FALSE(edit->itemData(i).isValid());
            }
            EXPECT_EQ(items, row.enums);
        }
        // The parent lives until the end of the test, so without this the editors of all rows
        // would gather in it.
        delete editor;
    }
}

// The delegate moves values through the editor's USER property, the one its meta-object marks as
// such. A plain QWidget has none, so filling it and reading it back must each leave both sides
// alone.
TEST(InspectorDelegateTest, AnEditorWithoutUserPropertyIsNeitherFilledNorRead) {
    InspectorDelegate delegate;
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 1), QStringLiteral("kept"));
    QWidget editor;
    // Made before the two delegate calls, so that their warnings are caught.
    test::QtMessageCapture messages;
    delegate.setEditorData(&editor, model.index(0, 1));
    delegate.setModelData(&editor, &model, model.index(0, 1));
    // The count covers the call that fills the editor and the one that reads it back.
    EXPECT_EQ(messages.count(QtWarningMsg, "No USER property set for  QWidget"), 2);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "kept");
}

// Gives each test a scene with a feed, a job and a storage, a table to inspect them in, and a
// record of every property modification. Tests compare the record with what they expect, mostly
// with nothing, so an unwanted write shows even if it stores the value already held.
class InspectorTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::registerPlaceholderTypes();
        scene = new Scene;
        ASSERT_TRUE(scene->addObject("/device/players/0"));
        ASSERT_TRUE(scene->addObject(kJobPath));
        // 6LL << 40 is 6597069766656, which needs more than 32 bits. Both sizes matter to the test
        // that leaves editors untouched, as it reads them again at its end.
        ASSERT_TRUE(scene->addObject(
            kStoragePath, {{"totalSize", Variant(6LL << 40)}, {"availableSize", Variant(-1LL)}}));
        feed = scene->findObject(kFeedPath);
        job = scene->findObject(kJobPath);
        storage = scene->findObject(kStoragePath);
        ASSERT_TRUE(feed && job && storage);
        // Registered after the objects are made, so making them leaves no entries. Only
        // modifications are recorded, as name=value: setting itemsFinished to 12 adds
        // "itemsFinished=12".
        scene->addChangeCallback(
            [this](Scene*, int count, const SceneChange* changes, void*) {
                for (int i = 0; i < count; ++i)
                    if (changes[i].type == SceneChangeType::modified)
                        written.push_back(changes[i].property->name + "=" +
                                          changes[i].value.asString(3));
            },
            this);
    }
    // The callback captures this fixture, so it must be gone before the fixture is. The same
    // pointer was given at registration and serves here to find the callback again.
    void TearDown() override {
        if (scene)
            scene->removeChangeCallback(this);
    }

    // A table on one object, shown in an active window so that editors take the focus.
    void show(Object* object) {
        // May be called again with another object: the same table and model are then pointed at
        // it.
        table.model()->setObject(object, scene.get());
        // The tests click at cell rectangles in the viewport without scrolling first, so the rows
        // have to fit into the window.
        table.resize(600, 900);
        table.show();
        QApplication::setActiveWindow(&table);
        // A fatal assertion only leaves this function, not the test, which is why callers wrap
        // show() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&table));
    }
    // Finds the value cell, in column 1, by the property's name, so the tests do not depend on the
    // order of the rows.
    QModelIndex valueCell(const char* property) const {
        return table.model()->index(table.model()->indexOf(QString::fromLatin1(property)), 1);
    }
    // A view places an open editor over its cell as an index widget, so looking at each value cell
    // finds it. Null means that none is open; tests poll for that after a commit or an Escape,
    // because the editor may go only once events are processed.
    QWidget* openEditor() const {
        for (int row = 0; row < table.model()->rowCount(); ++row)
            if (QWidget* editor = table.indexWidget(table.model()->index(row, 1)))
                return editor;
        return nullptr;
    }
    // The plain click comes first so that the cell is already current when the double click
    // arrives.
    void doubleClick(const QModelIndex& cell) {
        const QPoint centre = table.visualRect(cell).center();
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, centre);
    }
    // The widget of the editor that takes its keys.
    static QWidget* keyTarget(QWidget* editor) {
        // QTest sends a key straight to the widget it is given and does not follow the focus
        // proxy. An editor built around an inner field would otherwise get the keys in its outer
        // widget.
        return editor->focusProxy() ? editor->focusProxy() : editor;
    }
    // A missing property is reported as a failure but does not stop the test; the caller then goes
    // on with an undefined Variant.
    static Variant valueOf(Object* object, const char* name) {
        Variant out;
        EXPECT_TRUE(object->getProperty(name, out)) << name;
        return out;
    }

    // Made once the types are registered: a scene builds its skeleton from them.
    Ref<Scene> scene;
    // These three are looked up in the scene and are not owned here.
    Object* feed = nullptr;
    Object* job = nullptr;
    Object* storage = nullptr;
    PropertiesInspector table;
    // The recorded modifications in the order they came. A test that prepares values through the
    // scene clears this before the part it measures.
    std::vector<std::string> written;
};

// Goes from gestures that must not open an editor to those that must. The record has to be empty
// after both halves, so neither opening an editor nor cancelling it may write.
TEST_F(InspectorTest, ClickingAndMovingThroughCellsOpensNoEditorButADeliberateEditDoes) {
    ASSERT_NO_FATAL_FAILURE(show(feed));
    // Watches the model for the rest of the test and checks its consistency as it changes.
    QAbstractItemModelTester tester(table.model(), kFatal);
    EXPECT_FALSE(table.verticalHeader()->isVisible());
    EXPECT_EQ(table.columnWidth(0), 256);
    EXPECT_EQ(table.columnWidth(1), 256);
    const QModelIndex volume = valueCell("volume");
    ASSERT_TRUE(volume.isValid());

    // A click selects; a second click on the selected cell still only selects.
    for (int click = 0; click < 2; ++click) {
        QTest::mouseClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(volume).center());
        EXPECT_EQ(table.currentIndex(), volume);
        // An editor here would mean that the view also edits on a selected click or whenever the
        // current cell changes.
        EXPECT_EQ(openEditor(), nullptr);
    }
    // Moving with the keys through every row only moves.
    table.setCurrentIndex(table.model()->index(0, 1));
    // The current cell starts in row 0, so the first key press must reach row 1, and each further
    // press exactly one row more.
    for (int row = 1; row < table.model()->rowCount(); ++row) {
        QTest::keyClick(&table, Qt::Key_Down);
        ASSERT_EQ(table.currentIndex().row(), row);
        EXPECT_EQ(openEditor(), nullptr);
    }
    EXPECT_TRUE(written.empty());

    // The edit key and a double click open the value's editor, filled with the value.
    table.setCurrentIndex(volume);
    QTest::keyClick(&table, Qt::Key_F2);
    QWidget* editor = openEditor();
    ASSERT_NE(editor, nullptr);
    // The editor shows its content through its "value" property, which must equal what the model
    // gives for editing.
    EXPECT_EQ(editor->property("value"), volume.data(Qt::EditRole));
    // Escape closes the editor without a commit. The wait after it lets the event loop remove the
    // widget, or the next openEditor() could still find this one.
    QTest::keyClick(keyTarget(editor), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return openEditor() == nullptr; }));
    doubleClick(valueCell("endAction"));
    editor = openEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_STREQ(editor->metaObject()->className(), "tessarine::EnumEdit");
    EXPECT_EQ(qobject_cast<EnumEdit*>(editor)->currentText(),
              QString::fromStdString(valueOf(feed, "endAction").asString()));
    QTest::keyClick(keyTarget(editor), Qt::Key_Escape);
    EXPECT_TRUE(written.empty());
}

TEST_F(InspectorTest, LeavingEditorsUntouchedWritesNothingWhateverTheirLimits) {
    // Every editable property of a feed, a job (64-bit counts without limits) and a storage
    // (sizes beyond 32 bits, one below its declared minimum): opened and left three ways.
    for (Object* object : {feed, job, storage}) {
        ASSERT_NO_FATAL_FAILURE(show(object));
        // Counts the editors opened on this object and picks the way out of each: the first is
        // left with Escape, the second by a click on another row, the third with Return, and so on
        // in turn. More than two must open, so every way is used on every object.
        int visited = 0;
        for (int row = 0; row < table.model()->rowCount(); ++row) {
            const QModelIndex cell = table.model()->index(row, 1);
            SCOPED_TRACE(cell.siblingAtColumn(0).data().toString().toStdString());
            // Read-only properties are passed over here; those that are editable but of a kind
            // without an editor are passed over after the attempt to open one.
            if (!(cell.flags() & Qt::ItemIsEditable))
                continue;
            table.setCurrentIndex(cell);
            // Opens the editor directly, without depending on which keys or clicks the view
            // accepts.
            table.edit(cell);
            QWidget* editor = openEditor();
            if (!editor)
                continue; // a kind without editor
            ++visited;
            SCOPED_TRACE(visited % 3);
            switch (visited % 3) {
            case 0: QTest::keyClick(keyTarget(editor), Qt::Key_Return); break;
            case 1: QTest::keyClick(keyTarget(editor), Qt::Key_Escape); break;
            default: {
                // Another row's value taken with the mouse commits the open editor (the names
                // cannot be taken).
                const QModelIndex other = table.model()->index(row == 0 ? 1 : row - 1, 1);
                // The row above is used, and row 1 for row 0, which has none above it: row 5 is
                // left by a click on row 4.
                QTest::mouseClick(table.viewport(), Qt::LeftButton, {},
                                  table.visualRect(other).center());
            }
            }
            // The next row must start without an open editor, because openEditor() returns the
            // first one it finds and could take this one for the new row's.
            ASSERT_TRUE(QTest::qWaitFor([&] { return openEditor() == nullptr; }));
        }
        EXPECT_GT(visited, 2);
    }
    // Compared with an empty list rather than tested for emptiness, so that a failure prints the
    // writes that happened.
    EXPECT_EQ(written, std::vector<std::string>{});
    EXPECT_EQ(valueOf(storage, "totalSize").as<long long>(), 6LL << 40);
    // An editor that pulled -1 up to its minimum and wrote that back on leaving would be seen
    // here.
    EXPECT_EQ(valueOf(storage, "availableSize").as<long long>(), -1);
}

TEST_F(InspectorTest, AnIntegerEditKeepsAll64Bits) {
    // The value is 9007199254740993; on its way through a double it would become 9007199254740992.
    // Likewise kAfter, -4611686018427387907, would lose its final 3 and end in 4.
    constexpr long long kBefore = (1LL << 53) + 1; // no double holds it
    constexpr long long kAfter = -(1LL << 62) - 3;
    // Puts the first value in through the scene itself, so the editor under test has no part in
    // it.
    ScenePointer pointer;
    pointer.kind = ScenePointer::Kind::Property;
    pointer.object = job;
    pointer.element = PathElement("itemsFinished");
    ASSERT_TRUE(scene->replaceProperty(pointer, Variant(kBefore)));
    // Drops what preparing the value recorded, so that the check below sees the edit alone.
    written.clear();
    ASSERT_NO_FATAL_FAILURE(show(job));
    const QModelIndex cell = valueCell("itemsFinished");
    EXPECT_EQ(cell.data().toString(), QString::number(kBefore));

    doubleClick(cell);
    auto* edit = qobject_cast<IntEdit*>(openEditor());
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(edit->value(), kBefore);
    // With all the text selected, the first typed character replaces the old number instead of
    // adding to it.
    edit->lineEdit()->selectAll();
    QTest::keyClicks(edit->lineEdit(), QString::number(kAfter));
    QTest::keyClick(edit->lineEdit(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openEditor() == nullptr; }));
    // Exactly one entry: the commit by Return and the closing of the editor must not each write
    // the value.
    EXPECT_EQ(written, std::vector<std::string>{"itemsFinished=" + std::to_string(kAfter)});
    EXPECT_EQ(valueOf(job, "itemsFinished").as<long long>(), kAfter);
    EXPECT_EQ(cell.data().toString(), QString::number(kAfter));
}

// Paints one cell into an image and judges it by its pixels alone. The cell is marked selected and
// focused and the highlight is blue, so a selection background or a highlighted text would leave
// pixels that red text on white cannot give.
TEST(InspectorDelegatePaintTest, AValueIsPlainLeftAlignedTextInThePensColourWithoutSelection) {
    QStandardItemModel model(1, 2);
    model.setData(model.index(0, 1), QStringLiteral("WWWW"));
    QStyleOptionViewItem option;
    // The cell leaves a margin of 10 pixels at the sides and 5 above and below within the image,
    // so drawing outside it would be seen and not cut off.
    option.rect = QRect(10, 5, 200, 30);
    option.state = QStyle::State_Selected | QStyle::State_HasFocus | QStyle::State_Enabled;
    option.palette.setColor(QPalette::Highlight, Qt::blue);
    QImage picture(220, 40, QImage::Format_ARGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setPen(Qt::red);
    InspectorDelegate().paint(&painter, option, model.index(0, 1));
    // The painter has to finish before the pixels are read.
    painter.end();

    // Every pixel that changed is the pen's (antialiased against white); the text sits at the
    // left edge, centred vertically, and nothing is drawn outside the cell.
    QRect drawn;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            const QColor pixel = picture.pixelColor(x, y);
            if (pixel == Qt::white)
                continue;
            // Red mixed with white keeps its red part at 255 and has equal green and blue: at half
            // cover about (255, 128, 128). Pure blue has no red and fails at once.
            ASSERT_EQ(pixel.red(), 255) << x << "," << y;
            ASSERT_EQ(pixel.green(), pixel.blue()) << x << "," << y;
            // Grows from an empty rectangle to the smallest one that holds every drawn pixel.
            drawn |= QRect(x, y, 1, 1);
        }
    ASSERT_FALSE(drawn.isEmpty());
    EXPECT_TRUE(option.rect.contains(drawn));
    // A few pixels of slack are left here and in the vertical check, since the ink of a glyph need
    // not fill its box evenly.
    EXPECT_LE(drawn.left() - option.rect.left(), 3);
    EXPECT_LE(std::abs(drawn.center().y() - option.rect.center().y()), 2);
}

// Before the first inspect() the panel has a title but no table. Each call must then set the title
// to the object's path and leave a single table.
TEST_F(InspectorTest, ThePanelShowsOneTableOfTheLastInspectedObjectUnderItsPath) {
    Inspector inspector;
    EXPECT_EQ(inspector.titleLabel()->text(), "Properties");
    EXPECT_EQ(inspector.titleLabel()->property("title"), QVariant(true));
    EXPECT_EQ(inspector.table(), nullptr);
    EXPECT_TRUE(inspector.findChildren<PropertiesInspector*>().isEmpty());
    EXPECT_GE(inspector.minimumWidth(), 400);

    inspector.inspect(scene.get(), feed);
    EXPECT_EQ(inspector.titleLabel()->text(), kFeedPath);
    inspector.inspect(scene.get(), job);
    EXPECT_EQ(inspector.titleLabel()->text(), kJobPath);
    // Searched right after the second call, with no event loop turn between. A first table left in
    // the panel and only scheduled for deletion would still be counted.
    const QList<PropertiesInspector*> tables = inspector.findChildren<PropertiesInspector*>();
    ASSERT_EQ(tables.size(), 1);
    EXPECT_EQ(tables.front(), inspector.table());
    EXPECT_EQ(tables.front()->model()->object(), job);
    EXPECT_EQ(tables.front()->model()->rowCount(), static_cast<int>(job->getProperties().size()));
}

} // namespace
} // namespace tessarine
