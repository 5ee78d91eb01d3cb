// Object and widget mappers: one object or widget per row under the root, through inserts,
// removals and resets.
#include "framework/qt_message_capture.h"

#include "common/widgets/objectmapper.h"
#include "common/widgets/widgetmapper.h"

#include <QtCore/QPointer>
#include <QtCore/QStringListModel>
#include <QtCore/QTimer>
#include <QtTest/QSignalSpy>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarine::test {

// Drives ObjectMapper and WidgetMapper over small Qt models and compares the signals they send
// with expected lists. A mapper is given an object type, a root and, for widgets, a layout;
// setting the model or root announces the rows under it, and later inserts, removals and resets of
// the model are followed from there. MapperLog turns those announcements into text lines, which
// each test drains after a step. Signals sent before a log or lambda is connected are not seen, so
// the order of setup calls decides what a test observes.
class MappedLabel : public QLabel {
    Q_OBJECT
public:
    // The mapper gets only the class's static meta-object, and Qt can construct through that only
    // when the constructor is marked invokable.
    Q_INVOKABLE MappedLabel() = default;
};

class MappedThing : public QObject {
    Q_OBJECT
public:
    Q_INVOKABLE MappedThing() = default;
};

namespace {

// "added <row> <object?>" and "removed <row> <object?> <rows the model still has>".
class MapperLog : public QObject {
public:
    // The word "object" is left out for a null pointer, so a line also tells whether the row got
    // an instance.
    explicit MapperLog(ObjectMapper* mapper) {
        connect(mapper, &ObjectMapper::objectAdded, this,
                [this, mapper](QObject* object, const QModelIndex& index) {
                    lines.push_back("added " + std::to_string(index.row()) +
                                    (object ? " object" : ""));
                    (void)mapper;
                });
        connect(
            mapper, &ObjectMapper::objectRemoved, this,
            [this](QObject* object, const QModelIndex& index) {
                // The row count is read while the signal is being sent, so it shows whether the
                // model still holds the row. An index without a model gives -1.
                lines.push_back(
                    "removed " + std::to_string(index.row()) + (object ? " object" : "") + " of " +
                    std::to_string(index.model() ? index.model()->rowCount(index.parent()) : -1));
            });
    }
    // Hands over the lines and leaves the log empty, so the next expectation covers only what
    // happened since.
    std::vector<std::string> take() { return std::exchange(lines, {}); }
    std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST(ObjectMapper, WatchesTopLevelRowsThroughInsertsRemovalsAndResets) {
    QStringListModel model({"a", "b", "c"});
    ObjectMapper mapper;
    MapperLog log(&mapper);
    QtMessageCapture messages;
    // With no object type set, rows are announced without an object. The invalid index as root
    // means the top level, and costs one warning.
    mapper.setModel(&model, QModelIndex());
    EXPECT_EQ(messages.count(QtWarningMsg, "Root is not valid "), 1);
    EXPECT_EQ(log.take(), (Lines{"added 0", "added 1", "added 2"}));

    model.removeRows(1, 1);
    // Told while the row is still there.
    EXPECT_EQ(log.take(), (Lines{"removed 1 of 3"}));

    model.insertRows(2, 2);
    EXPECT_EQ(log.take(), (Lines{"added 2", "added 3"}));

    // Replacing the list resets the model. Three rows less one plus two makes four, and each
    // removal reports "of 4" because all are told before the old rows go.
    model.setStringList({"x", "y"});
    EXPECT_EQ(log.take(), (Lines{"removed 0 of 4", "removed 1 of 4", "removed 2 of 4",
                                 "removed 3 of 4", "added 0", "added 1"}));
}

TEST(ObjectMapper, MapsOnlyTheRowsDirectlyUnderItsRoot) {
    QStandardItemModel model;
    auto* root = new QStandardItem("root");
    model.appendRow(root);
    for (int i = 0; i < 4; ++i)
        root->appendRow(new QStandardItem(QString::number(i)));
    ObjectMapper mapper;
    mapper.setObjectType(&MappedThing::staticMetaObject);
    MapperLog log(&mapper);
    mapper.setModel(root->index());
    EXPECT_EQ(log.take(),
              (Lines{"added 0 object", "added 1 object", "added 2 object", "added 3 object"}));

    root->appendRows({new QStandardItem("4"), new QStandardItem("5")});
    EXPECT_EQ(log.take(), (Lines{"added 4 object", "added 5 object"}));
    // Neither row has the root as its parent: one sits a level below it, the other next to it.
    root->child(0)->appendRow(new QStandardItem("deeper"));
    model.appendRow(new QStandardItem("beside"));
    EXPECT_TRUE(log.take().empty());

    QPointer<QObject> first;
    QObject::connect(&mapper, &ObjectMapper::objectRemoved, &mapper,
                     [&first](QObject* object, const QModelIndex& index) {
                         if (index.row() == 0)
                             first = object;
                     });
    // No event loop runs here, so the pointer is null afterwards only if the object was deleted
    // during the removal itself, not by a deferred delete. The "object" in the log line shows it
    // was set before.
    root->removeRow(0);
    EXPECT_EQ(log.take(), (Lines{"removed 0 object of 6"}));
    EXPECT_TRUE(first.isNull()) << "the row's object goes with it";
}

// A root whose row goes takes its rows with it, and the mapper does not take the top level for
// its root from then on.
TEST(ObjectMapper, RootThatGoesTakesItsRowsAlong) {
    QStandardItemModel model;
    auto* root = new QStandardItem("root");
    model.appendRow(root);
    root->appendRows({new QStandardItem("0"), new QStandardItem("1")});
    ObjectMapper mapper;
    MapperLog log(&mapper);
    mapper.setModel(root->index());
    log.take();
    model.removeRow(0);
    EXPECT_EQ(log.take(), (Lines{"removed 0 of 2", "removed 1 of 2"}));
    QtMessageCapture messages;
    model.appendRow(new QStandardItem("top"));
    EXPECT_TRUE(log.take().empty());
}

TEST(ObjectMapper, TypeWithoutInvokableConstructorStillAnnouncesRows) {
    QStringListModel model({"a", "b"});
    ObjectMapper mapper;
    // QTimer's constructor is not invokable, so creation fails once per row, hence two warnings,
    // yet both rows are still announced.
    mapper.setObjectType(&QTimer::staticMetaObject);
    MapperLog log(&mapper);
    QtMessageCapture messages;
    mapper.setModel(&model, QModelIndex());
    EXPECT_EQ(messages.count(QtWarningMsg, "Could not create instance of "), 2);
    EXPECT_EQ(log.take(), (Lines{"added 0", "added 1"}));
}

TEST(WidgetMapper, PutsOneWidgetPerRowIntoItsLayoutUnlessAReceiverPlacedIt) {
    QStringListModel model({"a", "b", "c"});
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    QWidget elsewhere;
    auto* otherLayout = new QVBoxLayout(&elsewhere);

    WidgetMapper mapper;
    mapper.setObjectType(&MappedLabel::staticMetaObject);
    QtMessageCapture messages;
    mapper.setModel(&model, QModelIndex());
    EXPECT_EQ(messages.count(QtWarningMsg, "No layout set"), 1);
    EXPECT_EQ(layout->count(), 0);

    Lines order;
    QObject::connect(&mapper, &ObjectMapper::objectAdded, &mapper,
                     [&](QObject*, const QModelIndex& i) {
                         order.push_back("object " + std::to_string(i.row()));
                     });
    QObject::connect(&mapper, &WidgetMapper::widgetAdded, &mapper,
                     [&](QWidget* widget, const QModelIndex& i) {
                         order.push_back("widget " + std::to_string(i.row()));
                         // The receiver of the middle row keeps it for itself.
                         if (i.row() == 1)
                             otherLayout->addWidget(widget);
                     });
    mapper.setLayout(layout);
    // Setting the same root again maps the rows anew, this time with a layout and with the two
    // receivers connected.
    mapper.setRoot(QModelIndex());
    EXPECT_EQ(order,
              (Lines{"object 0", "widget 0", "object 1", "widget 1", "object 2", "widget 2"}));
    // Three widgets less the one that the receiver of row 1 moved to the other layout.
    EXPECT_EQ(layout->count(), 2);
    EXPECT_EQ(otherLayout->count(), 1);
    auto labels = page.findChildren<MappedLabel*>();
    ASSERT_EQ(labels.size(), 2);

    QSignalSpy removed(&mapper, &WidgetMapper::widgetRemoved);
    model.removeRows(0, 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(layout->count(), 1) << "the row's widget left the layout";
    // After the removal, "b" sits in the other layout and "c" in this one. The reset drops both,
    // and "z" arrives as row 0, which the receiver does not take, so the counts become 1 and 0.
    model.setStringList({"z"});
    EXPECT_EQ(layout->count(), 1);
    EXPECT_EQ(otherLayout->count(), 0);
}

TEST(WidgetMapper, RefusesObjectsThatAreNoWidgets) {
    QStringListModel model({"a"});
    QWidget page;
    auto* layout = new QVBoxLayout(&page);
    WidgetMapper mapper;
    mapper.setObjectType(&MappedThing::staticMetaObject);
    mapper.setLayout(layout);
    QtMessageCapture messages;
    QSignalSpy added(&mapper, &WidgetMapper::widgetAdded);
    mapper.setModel(&model, QModelIndex());
    EXPECT_EQ(messages.count(QtWarningMsg, "is not a QWidget"), 1);
    ASSERT_EQ(added.count(), 1);
    // The row is still announced, with a null widget, so receivers of widgetAdded must check the
    // pointer.
    EXPECT_EQ(added.at(0).at(0).value<QWidget*>(), nullptr);
    EXPECT_EQ(layout->count(), 0);
}

} // namespace
} // namespace tessarine::test

#include "test_object_mapper.moc"
