// The object tree window on the session's scene replica, linked to the loopback server: the
// tree lists the server's objects and follows them, the inspector beside it edits a property
// the server then holds (64-bit numbers included), and merely looking around sends nothing
// (the server's record of every patch-link line says so).
#include "object_tree/fatal_model_tester.h"
#include "object_tree/server_fixture.h"

#include "common/devtools/objecttreeview.h"
#include "common/devtools/objecttreewidget.h"
#include "common/models/objecttreemodel.h"
#include "common/models/propertiesmodel.h"
#include "common/widgets/enumedit.h"
#include "common/widgets/inspector.h"
#include "common/widgets/intedit.h"
#include "common/widgets/propertiesinspector.h"
#include "common/widgets/zvedit.h"
#include "common/widgets/zvlabel.h"

#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"

#include <QtCore/QPointer>
#include <QtTest/QAbstractItemModelTester>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>

#include <set>

namespace tessarine::test {
namespace {

// The tests expect the server to hold these objects from the start; none of them adds one.
constexpr const char* kJob = "/device/system/jobs/index";
constexpr const char* kStorage = "/device/system/storages/internal";
constexpr const char* kFeed = "/device/players/0/program";

// Every object below the root as a path, named as the tree names its rows: array items by
// index, map entries by key, other children by name.
void collectPaths(Object* object, const std::string& path, std::set<std::string>& out) {
    // Walks the tree depth first and adds each child's path before going below it. Called with the
    // root and "", it gives "/device", then "/device/players" and so on; the root itself is not
    // added. A scene that another thread may change has to be locked by the caller.
    std::vector<std::pair<std::string, Object*>> children;
    if (const ObjectArray* array = Scene::asObjectArray(object)) {
        // The size is read before the item is appended, so the first item is named "0", the second
        // "1".
        for (Object* item : array->items())
            children.emplace_back(std::to_string(children.size()), item);
    } else if (const ObjectMap* map = Scene::asObjectMap(object)) {
        for (const auto& [key, item] : map->items())
            children.emplace_back(key, item);
    } else {
        children = object->getChildItems();
    }
    for (const auto& [name, child] : children) {
        out.insert(path + "/" + name);
        collectPaths(child, path + "/" + name, out);
    }
}

// The counterpart of collectPaths on the view's side: it builds the same kind of paths from the
// text in column 0, starting at an invalid index for the top level. Since both fill a set, the
// results can be compared whatever the order of rows and children.
void collectRows(const QAbstractItemModel& model, const QModelIndex& parent,
                 const std::string& path, std::set<std::string>& out) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        const std::string rowPath = path + "/" + index.data().toString().toStdString();
        out.insert(rowPath);
        collectRows(model, index, rowPath, out);
    }
}

// Opens the object tree window on a session that is already loaded and keeps a consistency check
// on its model while a test runs. Tests pick a row in the tree, work in the table that the
// inspector then shows, and compare with the server's scene or with the lines recorded on its
// link.
class ObjectTreeServerTest : public ServerSideTest {
protected:
    void SetUp() override {
        ServerSideTest::SetUp();
        // A skip in the base class only leaves the base SetUp, so it has to be looked for here
        // before going on without a connection.
        if (IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(connectAndLoad());
        // No show() follows: the window is expected to show itself, which the first test checks.
        // It is not deleted here either, as closing it does that.
        window = new ObjectTreeWidget;
        QApplication::setActiveWindow(window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        tree = window->treeView();
        tester.emplace(tree->model(), kFatal);
    }
    void TearDown() override {
        // The tester observes the session's model, so it goes first, before anything it watches is
        // taken down.
        tester.reset();
        // The window is null if SetUp was skipped or stopped early, and then there is nothing to
        // close.
        if (window)
            window->close();
        // It deletes itself once closed.
        EXPECT_TRUE(waitFor([&] { return window.isNull(); }));
        // Comes last because the window shows the session's model and has to be gone before the
        // session is.
        ServerSideTest::TearDown();
    }

    // The cast is unchecked. It rests on the view showing the session's own object tree model,
    // which the first test compares.
    ObjectTreeModel* treeModel() const { return static_cast<ObjectTreeModel*>(tree->model()); }
    // Asked for anew on each use, because a pick may change which table the inspector shows and
    // there is none to use before the first pick.
    PropertiesInspector* table() const { return window->inspector()->table(); }

    // Picks the object's row with the mouse; the inspector then shows the object.
    void pick(const char* path) {
        const QModelIndex row = treeModel()->index(QString::fromLatin1(path));
        ASSERT_TRUE(row.isValid()) << path;
        // Opens the parents of the row and brings it into the viewport. Without this a row in a
        // closed branch has no rectangle to click on.
        tree->scrollTo(row);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(row).center());
        // The title changing to the path is the sign that the selection has gone from the tree to
        // the inspector; only then may the table be used.
        ASSERT_TRUE(waitFor([&] { return window->inspector()->titleLabel()->text() == path; }))
            << window->inspector()->titleLabel()->text().toStdString();
        ASSERT_NE(table(), nullptr);
    }
    QModelIndex valueCell(const char* property) const {
        const PropertiesModel* model = table()->model();
        return model->index(model->indexOf(QString::fromLatin1(property)), 1);
    }
    // Null means that no editor is open. The helpers that commit an edit wait for this, so that
    // the next one starts on a table without editors.
    QWidget* openEditor() const {
        for (int row = 0; row < table()->model()->rowCount(); ++row)
            if (QWidget* editor = table()->indexWidget(table()->model()->index(row, 1)))
                return editor;
        return nullptr;
    }
    // Returns null if the double click opened nothing, which callers check before they type.
    QWidget* openEditorOn(const QModelIndex& cell) {
        const QPoint centre = table()->visualRect(cell).center();
        QTest::mouseClick(table()->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(table()->viewport(), Qt::LeftButton, {}, centre);
        return openEditor();
    }
    // Keys have to go to the inner field of an editor that has one, since QTest does not follow
    // the focus proxy.
    static QWidget* keyTarget(QWidget* editor) {
        return editor->focusProxy() ? editor->focusProxy() : editor;
    }
    // Types text into a number field or text field, replacing what it held, and commits.
    void typeAndCommit(QWidget* editor, const QString& text) {
        // Number editors and text editors both end up at a line edit here. A drop-down that cannot
        // be typed into does not, and fails the assertion with its class name.
        auto* field = qobject_cast<QLineEdit*>(keyTarget(editor));
        ASSERT_NE(field, nullptr) << editor->metaObject()->className();
        field->selectAll();
        QTest::keyClicks(field, text);
        QTest::keyClick(field, Qt::Key_Return);
        ASSERT_TRUE(waitFor([&] { return openEditor() == nullptr; }));
    }

    // Becomes null by itself when the window is deleted, which is what TearDown waits for.
    QPointer<ObjectTreeWidget> window;
    ObjectTreeView* tree = nullptr;
    // Optional, so that it can be made once the window has its model and ended before the window
    // closes.
    std::optional<QAbstractItemModelTester> tester;
};

TEST_F(ObjectTreeServerTest, TheTreeListsTheServersObjectsAndFollowsThem) {
    EXPECT_GE(window->minimumWidth(), 1000);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_TRUE(tree->isHeaderHidden());
    EXPECT_EQ(tree->model(), session_->objectTreeModel());

    // Returns both sets, the server's first and the tree's second, rather than a verdict, so that
    // a mismatch can be printed after the wait has given up.
    const auto theSame = [&] {
        std::set<std::string> server, rows;
        peer.sync();
        {
            // The lock covers only the walk through the peer's scene and is released before the
            // tree's rows are read.
            std::lock_guard lock(*peer.scene().getMutex());
            collectPaths(&peer.scene(), "", server);
        }
        collectRows(*tree->model(), QModelIndex(), "", rows);
        return std::make_pair(server, rows);
    };
    std::pair<std::set<std::string>, std::set<std::string>> both;
    EXPECT_TRUE(waitFor([&] {
        both = theSame();
        return both.first == both.second;
    }));
    // Adds nothing when the wait succeeded; after a timeout it prints the two sets that still
    // differ.
    EXPECT_EQ(both.second, both.first);
    // Two empty sets would be equal as well, so a few known objects are looked for by their paths.
    for (const char* path : {kJob, kStorage, kFeed, "/device/players/1",
                             "/device/players/0/mappings/1", "/device/timecodes/sources/internal0"})
        EXPECT_TRUE(both.second.count(path)) << path;

    // Another client adds a job and removes a mapping: the tree follows.
    ASSERT_TRUE(peer.send(R"([{"op":"add","path":"/device/system/jobs/extra","value":{}}])"));
    ASSERT_TRUE(peer.send(R"([{"op":"remove","path":"/device/players/0/mappings/1"}])"));
    // Waits for the two changes themselves before comparing everything again. Right after sending,
    // the server and the tree could still agree on the old state.
    EXPECT_TRUE(waitFor([&] {
        std::set<std::string> rows;
        collectRows(*tree->model(), QModelIndex(), "", rows);
        return rows.count("/device/system/jobs/extra") &&
               !rows.count("/device/players/0/mappings/1");
    }));
    EXPECT_TRUE(waitFor([&] {
        both = theSame();
        return both.first == both.second;
    }));
    EXPECT_EQ(both.second, both.first);
}

// Picks two objects in turn and checks the table of the second, so rows or a table left from the
// first would be noticed. Every cell must show the text that the server's own value gives.
TEST_F(ObjectTreeServerTest, PickingARowShowsTheObjectsPropertiesAsTheServerHasThem) {
    ASSERT_NO_FATAL_FAILURE(pick(kStorage));
    ASSERT_NO_FATAL_FAILURE(pick(kJob));
    EXPECT_EQ(window->findChildren<PropertiesInspector*>().size(), 1);
    // Made after the picks, because it must watch the model of the table now shown.
    QAbstractItemModelTester tableTester(table()->model(), kFatal);
    const PropertiesModel* model = table()->model();
    // Makes sure that the loop below has rows to compare.
    ASSERT_GT(model->rowCount(), 3);
    peer.sync();
    for (int row = 0; row < model->rowCount(); ++row) {
        const std::string name = model->index(row, 0).data().toString().toStdString();
        Variant server;
        // Taken anew for each row and released at the end of each pass. The property is read by
        // its full path, such as /device/system/jobs/index/properties/itemsFinished.
        std::lock_guard lock(*peer.scene().getMutex());
        ASSERT_TRUE(peer.scene().getProperty(std::string(kJob) + "/properties/" + name, server))
            << name;
        EXPECT_EQ(model->index(row, 1).data().toString().toStdString(), server.asString(3)) << name;
    }
}

// Selects three rows in a single step, as a range selection would. The view has to report each
// object by its own signal and in the order given, and the inspector must end on the last with
// only one table left.
TEST_F(ObjectTreeServerTest, SeveralPickedRowsEachReachTheInspectorWhichEndsOnTheLast) {
    // The spy stores signal arguments as QVariants, so the pointer types have to be known to the
    // meta-type system before it is made.
    qRegisterMetaType<Scene*>();
    qRegisterMetaType<Object*>();
    QSignalSpy picked(tree, &ObjectTreeView::objectSelected);
    QItemSelection rows;
    for (const char* path : {kFeed, kStorage, kJob}) {
        const QModelIndex row = treeModel()->index(QString::fromLatin1(path));
        rows.select(row, row);
    }
    tree->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    // Must hold before the loop, and is checked without a wait: the signals are sent while
    // select() runs.
    ASSERT_EQ(picked.size(), 3);
    std::vector<std::string> paths;
    for (const QList<QVariant>& signal : picked) {
        auto* scene = signal.at(0).value<Scene*>();
        auto* object = signal.at(1).value<Object*>();
        ASSERT_EQ(scene, session_->getScene());
        Path path;
        // Turns the pointer back into a path, so that the comparison below names the objects
        // instead of showing addresses.
        ASSERT_TRUE(scene->pathOf(object, path));
        paths.push_back(path.toString());
    }
    EXPECT_EQ(paths, (std::vector<std::string>{kFeed, kStorage, kJob}));
    EXPECT_EQ(window->inspector()->titleLabel()->text(), kJob);
    EXPECT_EQ(window->findChildren<PropertiesInspector*>().size(), 1);
}

// One edit and the line it must cause. The json field is written as it stands in the patch, so a
// text carries its quotes ("\"pause\"") and a number does not.
struct EditCase {
    const char* object;
    const char* property;
    // Typed into a text or number field, or chosen in a drop-down.
    QString input;
    // The value as the server's patch-link line carries it.
    std::string json;
};

// Makes each edit through the editor as a user would, then checks it twice: on the link, where
// exactly one line may mention the object, and in the server's scene. The integer case is 2^52 +
// 1, far beyond 32 bits yet exact as a double; 0.375 is 3/8 and exact in binary too.
TEST_F(ObjectTreeServerTest, AnEditInTheInspectorReachesTheServerOnceAndOnlyThatEdit) {
    const std::vector<EditCase> cases = {
        {kJob, "itemsFinished", QStringLiteral("4503599627370497"), "4503599627370497"},
        {kStorage, "name", QStringLiteral("Archive"), "\"Archive\""},
        {kFeed, "volume", QStringLiteral("0.375"), "0.375"},
        {kFeed, "endAction", QStringLiteral("pause"), "\"pause\""},
    };
    for (const EditCase& edit : cases) {
        SCOPED_TRACE(edit.property);
        ASSERT_NO_FATAL_FAILURE(pick(edit.object));
        // Remembers how many lines there were, so that only those sent after this point are
        // judged. It is taken after the pick and before the editor opens, so a line caused by
        // opening would count.
        const size_t before = linkLines().size();
        QWidget* editor = openEditorOn(valueCell(edit.property));
        ASSERT_NE(editor, nullptr);
        if (auto* choice = qobject_cast<EnumEdit*>(editor)) {
            // Picking the value already held is no edit and rightly sends nothing.
            ASSERT_NE(choice->currentText(), edit.input);
            const int wanted = choice->findText(edit.input);
            // findText() gives -1 for a text that is not among the choices, and setting that index
            // would clear the selection.
            ASSERT_GE(wanted, 0);
            choice->setCurrentIndex(wanted);
            QTest::keyClick(choice, Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return openEditor() == nullptr; }));
        } else {
            ASSERT_NO_FATAL_FAILURE(typeAndCommit(editor, edit.input));
        }
        const std::string path = std::string(edit.object) + "/properties/" + edit.property;
        // For the volume this is one replace of /device/players/0/program/properties/volume with
        // 0.375. A second line for the same edit, or one for another property of the object, makes
        // the lists differ.
        EXPECT_EQ(linesMentioning(before, edit.object),
                  std::vector<std::string>{replaceLine(path, edit.json)});
        // Compared as text, so that one condition serves integers, decimals and strings alike.
        const Variant held = serverValue(path, [&](const Variant& v) {
            return PropertiesModel::toQVariant(v).toString() == edit.input;
        });
        EXPECT_EQ(PropertiesModel::toQVariant(held).toString(), edit.input);
    }
}

// Does everything a curious user might do without changing a value: picks objects, clicks cells,
// moves with the keys, opens editors and commits them as they are. None of it may put a line about
// these objects on the link.
TEST_F(ObjectTreeServerTest, LookingAroundAndLeavingEditorsUntouchedSendsNothing) {
    // Taken once, before the first pick, so that picking is covered as well as the work in the
    // tables.
    const size_t before = linkLines().size();
    int editorsLeft = 0;
    for (const char* path : {kJob, kStorage, kFeed, "/device/system/discovery"}) {
        SCOPED_TRACE(path);
        ASSERT_NO_FATAL_FAILURE(pick(path));
        const PropertiesModel* model = table()->model();
        // Every cell clicked, then the keys down the value column.
        for (int row = 0; row < model->rowCount(); ++row)
            for (int column = 0; column < 2; ++column)
                QTest::mouseClick(table()->viewport(), Qt::LeftButton, {},
                                  table()->visualRect(model->index(row, column)).center());
        table()->setCurrentIndex(model->index(0, 1));
        for (int row = 1; row < model->rowCount(); ++row)
            QTest::keyClick(table(), Qt::Key_Down);
        // Neither the clicks nor the keys may have left an editor open; the next loop opens its
        // own.
        EXPECT_EQ(openEditor(), nullptr);
        // Every editor opened and committed as it came.
        for (int row = 0; row < model->rowCount(); ++row) {
            const QModelIndex cell = model->index(row, 1);
            if (!(cell.flags() & Qt::ItemIsEditable))
                continue;
            table()->setCurrentIndex(cell);
            QTest::keyClick(table(), Qt::Key_F2);
            QWidget* editor = openEditor();
            if (!editor)
                continue;
            ++editorsLeft;
            // Return commits the editor, unlike Escape, so this shows that a commit of an
            // unchanged value is not sent.
            QTest::keyClick(keyTarget(editor), Qt::Key_Return);
            ASSERT_TRUE(waitFor([&] { return openEditor() == nullptr; }));
        }
    }
    // Guards against passing because hardly any editor opened.
    EXPECT_GT(editorsLeft, 10);
    // The trailing slash takes in everything below the player, the feed included.
    for (const char* path : {kJob, kStorage, "/device/players/0/", "/device/system/discovery"})
        EXPECT_EQ(linesMentioning(before, path), std::vector<std::string>{}) << path;
}

// Sends a large number in each direction: typed in the inspector and read from the server, then
// set on the server and read in the inspector.
TEST_F(ObjectTreeServerTest, NumbersBeyond32BitsGoBothWaysExactly) {
    // The patch link carries numbers as doubles: exact up to 2^53.
    constexpr long long kTotal = (1LL << 53) - 1;
    // The two values are 9007199254740991 and -4503599627370503. Both fit a double exactly,
    // whereas 2^53 + 1 would arrive as 2^53.
    constexpr long long kFinished = -(1LL << 52) - 7;
    const std::string total = std::string(kStorage) + "/properties/totalSize";
    const std::string finished = std::string(kJob) + "/properties/itemsFinished";

    ASSERT_NO_FATAL_FAILURE(pick(kStorage));
    QWidget* editor = openEditorOn(valueCell("totalSize"));
    ASSERT_NE(qobject_cast<IntEdit*>(editor), nullptr);
    // The size the server starts with, 549755813888, is itself beyond 32 bits.
    EXPECT_EQ(qobject_cast<IntEdit*>(editor)->value(), 512LL << 30);
    ASSERT_NO_FATAL_FAILURE(typeAndCommit(editor, QString::number(kTotal)));
    EXPECT_EQ(serverValue(total, [](const Variant& v) { return v.as<long long>() == kTotal; })
                  .as<long long>(),
              kTotal);

    // The server's value shows, and an editor opened on it holds it, to the last digit.
    ASSERT_TRUE(peer.send(replaceLine(finished, std::to_string(kFinished))));
    ASSERT_NO_FATAL_FAILURE(pick(kJob));
    // Taken after the pick, since the index belongs to the model of the table now shown.
    const QModelIndex cell = valueCell("itemsFinished");
    // The change comes over the link at its own time. The editor is opened only once the cell
    // shows it, because it is filled on opening.
    ASSERT_TRUE(waitFor([&] { return cell.data().toString() == QString::number(kFinished); }));
    editor = openEditorOn(cell);
    ASSERT_NE(qobject_cast<IntEdit*>(editor), nullptr);
    EXPECT_EQ(qobject_cast<IntEdit*>(editor)->value(), kFinished);
    // Leaves without a commit, so that no editor is open when the window closes.
    QTest::keyClick(keyTarget(editor), Qt::Key_Escape);
}

} // namespace
} // namespace tessarine::test
