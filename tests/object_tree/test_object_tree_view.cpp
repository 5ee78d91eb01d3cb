// The object tree view on a model of the test's own that carries objects and their scene in
// the object tree model's roles: what a change of its selection hands on.
#include "loopback/loopback_clients.h"

#include "common/devtools/objecttreeview.h"
#include "common/widgets/selection.h"

#include "glimvane/object/scene.h"

#include <gtest/gtest.h>

#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>

namespace tessarine {
namespace {

constexpr int kObjectRole = Qt::UserRole + 1;
constexpr int kSceneRole = Qt::UserRole + 2;

class ObjectTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The signal's arguments, for the spies.
        qRegisterMetaType<Scene*>();
        qRegisterMetaType<Object*>();
        test::registerPlaceholderTypes();
        scene = new Scene;
        ASSERT_TRUE(scene->addObject("/device/players/0"));
        ASSERT_TRUE(scene->addObject("/device/players/1"));
        for (const char* path : {"/device/players/0", "/device/players/1", "/device/system"}) {
            Object* object = scene->findObject(path);
            ASSERT_NE(object, nullptr);
            objects.push_back(object);
            QList<QStandardItem*> row{new QStandardItem(QString::fromLatin1(path)),
                                      new QStandardItem(QStringLiteral("second column"))};
            for (QStandardItem* item : row) {
                item->setData(QVariant::fromValue(static_cast<void*>(object)), kObjectRole);
                item->setData(QVariant::fromValue(static_cast<void*>(scene.get())), kSceneRole);
            }
            model.appendRow(row);
        }
        // A row whose roles hold no pointers.
        model.appendRow(new QStandardItem(QStringLiteral("plain")));
        view.setModel(&model);
    }
    void select(std::initializer_list<QModelIndex> indexes) {
        QItemSelection selection;
        for (const QModelIndex& index : indexes)
            selection.select(index, index);
        view.selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    }

    // Made once the types are registered: a scene builds its skeleton from them.
    Ref<Scene> scene;
    std::vector<Object*> objects;
    QStandardItemModel model;
    ObjectTreeView view;
};

TEST_F(ObjectTreeViewTest, WithoutASelectionObjectTheViewIgnoresItsSelection) {
    EXPECT_TRUE(view.isHeaderHidden());
    EXPECT_EQ(view.dragDropMode(), QAbstractItemView::InternalMove);
    QSignalSpy picked(&view, &ObjectTreeView::objectSelected);
    select({model.index(0, 0), model.index(1, 0)});
    EXPECT_TRUE(picked.isEmpty());
}

TEST_F(ObjectTreeViewTest, EachPickedRowOfTheFirstColumnIsHandedOnAfterEmptyingTheSelection) {
    Selection selection;
    selection.addObject(objects[2]);
    view.select(&selection);
    QSignalSpy cleared(&selection, &Selection::changed);
    QSignalSpy picked(&view, &ObjectTreeView::objectSelected);

    select({model.index(1, 0), model.index(0, 1), model.index(0, 0), model.index(3, 0)});
    EXPECT_TRUE(selection.objects().isEmpty());
    EXPECT_EQ(cleared.size(), 1);
    // The second column's cell is no row of its own; the plain row gives null pointers.
    ASSERT_EQ(picked.size(), 3);
    std::vector<std::pair<Scene*, Object*>> got;
    for (const QList<QVariant>& signal : picked)
        got.emplace_back(signal.at(0).value<Scene*>(), signal.at(1).value<Object*>());
    EXPECT_EQ(got, (std::vector<std::pair<Scene*, Object*>>{
                       {scene.get(), objects[1]}, {scene.get(), objects[0]}, {nullptr, nullptr}}));

    // A change that selects nothing new still empties the selection and hands on nothing.
    selection.addObject(objects[2]);
    picked.clear();
    view.selectionModel()->clearSelection();
    EXPECT_TRUE(selection.objects().isEmpty());
    EXPECT_TRUE(picked.isEmpty());
}

} // namespace
} // namespace tessarine
