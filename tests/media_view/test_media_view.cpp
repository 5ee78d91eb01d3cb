// The MEDIA page as the operator uses it: server files beside the collections, the collection
// selector and its buttons, the slot menu, drags of slots, the checks that run before a drop is
// saved, and the panel widths kept in MEDIA_SPLITTER.
#include "media_view_fixture.h"

#include "common/files/filesmodel.h"
#include "common/media/guimediacollection.h"
#include "common/media/guimediaslot.h"
#include "common/models/implmediacollectionmanager.h"
#include "common/notifications/notification.h"
#include "common/notifications/notificationmanagerimpl.h"
#include "common/shell/qmlmanager.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QPointer>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtWidgets/QLabel>

namespace tessarine::test {
namespace {

// Stands in for the media slot drop handler: keeps what the scene hands it and announces the
// drops the test makes.
class RecordingDropHandler : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // One drop as the scene handed it over. The mime map is taken out during the call, so the
    // tests can read it after the drag object has gone.
    struct Call {
        QVariantMap mime;
        int collection = 0;
        int slot = 0;
    };
    // Invokable, so that QML can call it by name. A variant that holds no object is still
    // recorded, with an empty map, so the test fails on the contents and does not crash. Returning
    // true tells the scene that the drop was taken.
    Q_INVOKABLE bool dropDrag(QVariant drag, int collection, int slot) {
        auto* object = drag.value<QObject*>();
        calls.push_back(
            {object ? object->property("mimeData").toMap() : QVariantMap(), collection, slot});
        return true;
    }
    // Plays the part of a finished drop: the page reacts to the signal as if the handler had made
    // the object. Ownership stays with the test, whose drops live on its stack, so the page has to
    // be done with a drop before the test returns.
    void announce(QObject* drop) { emit mediaDropCreated(drop); }

    std::vector<Call> calls;

Q_SIGNALS:
    void mediaDropCreated(QObject* drop);
};

// A drop as the collections browser reads it: what it targets, and whether it was saved or
// cancelled.
class ScriptedDrop : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isReady READ isReady NOTIFY isReadyChanged)
    Q_PROPERTY(QVariantList imageResults READ imageResults CONSTANT)
    Q_PROPERTY(QVariantList medias READ medias CONSTANT)
    Q_PROPERTY(QVariantList collectionSlots READ collectionSlots CONSTANT)
    Q_PROPERTY(int startSlot READ startSlot CONSTANT)
    Q_PROPERTY(int lastSlot READ lastSlot CONSTANT)
public:
    // Both ends of the slot range are included: 6 and 8 stand for the three slots 6, 7 and 8. A
    // last slot one below the start, such as 3 and 2, stands for an empty range.
    ScriptedDrop(int start, int last, QVariantList medias, QVariantList moved)
        : start_(start), last_(last), medias_(std::move(medias)), moved_(std::move(moved)) {}

    bool isReady() const { return ready_; }
    QVariantList imageResults() const { return {}; }
    QVariantList medias() const { return medias_; }
    QVariantList collectionSlots() const { return moved_; }
    int startSlot() const { return start_; }
    int lastSlot() const { return last_; }
    // The flag is set before the signal goes out, because a listener reads isReady as soon as it
    // is told of the change.
    void setReady() {
        ready_ = true;
        emit isReadyChanged();
    }
    // Calls are counted, not just flagged, so a drop saved twice would miss the expected value of
    // 1, and a sum of 0 shows that nothing has been decided yet.
    Q_INVOKABLE void save() { ++saves; }
    Q_INVOKABLE void cancel() { ++cancels; }

    int saves = 0;
    int cancels = 0;
    // Public so that a test can clear it before announcing the drop, without sending the change
    // signal. Drops are ready unless a test does so.
    bool ready_ = true;

Q_SIGNALS:
    void isReadyChanged();

private:
    int start_;
    int last_;
    QVariantList medias_;
    QVariantList moved_;
};

// Gives "clip 0", "clip 1" and so on. A count of 0 gives an empty list, which the cases that move
// slots use, as they bring no media.
QVariantList mediaNames(int count) {
    QVariantList medias;
    for (int i = 0; i < count; ++i)
        medias.push_back(QVariantMap{{"name", QStringLiteral("clip %1").arg(i)}});
    return medias;
}

// These tests leave beforeView() alone, so the page runs with the drop handler the program makes
// for itself.
class MediaPage : public MediaViewTest {
protected:
    static Session* session() { return Session::instance(); }
};

class MediaPageDrops : public MediaViewTest {
protected:
    // The factory has to be replaced before the view is made, since the view gets its handler from
    // it. The lambda holds this fixture's address, so it must not outlive the test; the base
    // TearDown puts the saved factory back.
    void beforeView() override {
        MediaViewPrivate::dropHandlerFactory() = [this](ImageSequenceCreator*, FileSystemProvider*,
                                                        QObject* parent) {
            // The parent passed in owns the handler. The pointer kept here is only for looking,
            // and it dangles once the window has been destroyed.
            handler_ = new RecordingDropHandler(parent);
            return handler_;
        };
    }
    // Titles are joined into one string so that a test can look for its text among other
    // notifications and print the whole list on failure.
    static QString notificationTitles() {
        QStringList titles;
        for (const auto& notification : NotificationManagerImpl::instance()->notifications())
            titles << notification->title();
        return titles.join(QLatin1Char('|'));
    }
    // A missing label gives an empty string, so the comparison fails with a readable message and
    // no null pointer is followed.
    static QString questionText(QWidget* question) {
        auto* text = question->findChild<QLabel*>(QStringLiteral("contentLabel"));
        return text ? text->text() : QString();
    }
    static QString questionTitle(QWidget* question) {
        auto* title = question->findChild<QLabel*>(QStringLiteral("titleLabel"));
        return title ? title->text() : QString();
    }

    RecordingDropHandler* handler_ = nullptr;
};

TEST_F(MediaPage, ShowsTheServerFilesBesideTheCollections) {
    EXPECT_EQ(quick()->objectName(), "mediaViewWidget");
    EXPECT_EQ(root()->objectName(), "mediaView");
    for (const auto& [name, title] : {std::pair{"server-files-panel", "Server files"},
                                      std::pair{"collections-panel", "Collections"}}) {
        SCOPED_TRACE(name);
        QQuickItem* panel = item(QString::fromLatin1(name));
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->property("name").toString(), title);
    }
    // The server's media folder, listed over FTP, beside the demo library.
    EXPECT_TRUE(waitFor([&] { return fileRow("tone.wav") && fileRow("logo.png"); })) << [] {
        // This runs only when the check has failed, since the streamed message is not evaluated
        // otherwise. It gives the folder and the file names found in it, which tells an empty
        // listing from a wrong folder.
        FilesModel* files = session()->serverFilesModel();
        std::string names = files->directoryPath().toStdString() + ":";
        for (int row = 0; row < files->rowCount(); ++row)
            names +=
                " " +
                files->data(files->index(row, 0), FilesModel::NameRole).toString().toStdString();
        return names;
    }();
    QQuickItem* server = item("server-files-panel");
    QQuickItem* collections = item("collections-panel");
    // Each item's own x is relative to its parent, so both are mapped to the scene before they are
    // compared.
    EXPECT_LT(server->mapToScene({0, 0}).x(), collections->mapToScene({0, 0}).x());
    EXPECT_TRUE(browser()->property("enabled").toBool());
    QQuickItem* selector = item("collections-panel-collectionsBrowserHeader-collectionSelector");
    ASSERT_TRUE(selector);
    EXPECT_TRUE(selector->isEnabled());
    EXPECT_EQ(selector->property("displayText").toString(), "1: Demo clips");
    EXPECT_EQ(slotName(2), "Colour bars");
    EXPECT_EQ(slotName(4), "Loop");
    EXPECT_EQ(slotName(5), "");
    EXPECT_FALSE(item("noCollectionsInfo"));

    // Each scene object is offered to QML under its name.
    QQmlContext* context = QMLManager::instance()->engine()->rootContext();
    for (const char* name : {"collectionModel", "sortedMediaLibraryModel", "imageSequences"}) {
        SCOPED_TRACE(name);
        QObject* object = context->contextProperty(QLatin1String(name)).value<QObject*>();
        ASSERT_TRUE(object);
        // The root context belongs to the program's one engine, which outlives the page, while
        // these objects are children of the page's widget and go with it. Another parent would
        // change how long they live.
        EXPECT_EQ(object->parent(), quick());
    }
}

// The main window makes its MEDIA page once it has started, which may be after the server's
// library has arrived: the page shows that library all the same, and its header works.
class MediaPageMadeLater : public MediaViewTest {
protected:
    // SetUp then connects first and waits for collection 2 before it makes the view, so no arrival
    // of the library is left for the page to react to.
    bool viewAfterConnecting() const override { return true; }
};

TEST_F(MediaPageMadeLater, ShowsTheLibraryThatCameBeforeItAndItsHeaderWorks) {
    QQuickItem* selector = item("collections-panel-collectionsBrowserHeader-collectionSelector");
    ASSERT_TRUE(selector);
    EXPECT_TRUE(selector->isEnabled());
    EXPECT_EQ(selector->property("displayText").toString(), "1: Demo clips");
    // Read without waiting: SetUp has already seen slot 1 named, so the page has taken in the
    // library by now.
    EXPECT_EQ(browser()->property("collectionCount").toInt(), 2);
    EXPECT_FALSE(item("noCollectionsInfo"));
    EXPECT_EQ(slotName(2), "Colour bars");
    view_->selectCollection(2);
    EXPECT_TRUE(waitFor([&] { return slotName(1) == QStringLiteral("Logo"); }));
    // The new collection must reach the server and then be selected on the page, which shows that
    // the header of a late page is wired both ways.
    ASSERT_NO_FATAL_FAILURE(addCollectionWithNewButton());
}

TEST_F(MediaPage, SelectCollectionShowsThatCollectionAndIgnoresUnknownNumbers) {
    view_->selectCollection(2);
    ASSERT_TRUE(waitFor([&] { return slotName(1) == QStringLiteral("Logo"); }));
    EXPECT_EQ(slotName(2), "Black");
    EXPECT_EQ(browser()->property("collectionNumber").toInt(), 2);
    // The main window reaches the page by the slot's signature.
    ASSERT_GE(view_->metaObject()->indexOfMethod("selectCollection(int)"), 0);
    view_->selectCollection(77);
    // One turn of the event loop lets a queued change of selection take effect, so a wrong switch
    // would show in the checks that follow.
    QTest::qWait(0);
    EXPECT_EQ(browser()->property("collectionNumber").toInt(), 2);
    EXPECT_EQ(slotName(1), "Logo");
}

// The helper returns after the page has moved to collection 3, so the name read next belongs to
// the new collection; slot 1 of collection 1 would read "Countdown".
TEST_F(MediaPage, NewButtonAppendsACollectionOnTheServer) {
    ASSERT_NO_FATAL_FAILURE(addCollectionWithNewButton());
    // The new collection is selected, with empty slots.
    EXPECT_EQ(slotName(1), "");
}

TEST_F(MediaPage, RemovingSelectedSlotsClearsThemOnTheServerAndSkipsEmptyOnes) {
    click(slotRow(2));
    QTest::mouseClick(quick(), Qt::LeftButton, Qt::ControlModifier, centreOf(slotRow(3)));
    // An empty slot in the selection is skipped.
    QTest::mouseClick(quick(), Qt::LeftButton, Qt::ControlModifier, centreOf(slotRow(9)));
    // One filled slot in the selection is enough for this property: slots 2 and 3 hold media, slot
    // 9 does not.
    ASSERT_TRUE(waitFor([&] { return browser()->property("hasNonEmptySelection").toBool(); }));
    click(slotRow(3), Qt::RightButton);
    QQuickItem* remove = item("removeSlotsMenuItem");
    // The entry is looked up again until it exists, as the menu may not have made its items by the
    // time the click returns.
    ASSERT_TRUE(waitFor([&] { return (remove = item("removeSlotsMenuItem")) != nullptr; }));
    EXPECT_TRUE(remove->isEnabled());
    // Only the slot entries, from a row.
    EXPECT_FALSE(item("duplicateCollectionMenuItem"));
    QMetaObject::invokeMethod(remove, "triggered");
    // Clearing writes an empty slot in place (no name, no URL); the slot need not vanish.
    const auto cleared = [](int slot) {
        const auto found = library()->slot(SlotIdentifier{1, slot});
        return !found || (found->getName().isEmpty() && found->getUrl().isEmpty());
    };
    ASSERT_TRUE(waitFor([&] { return cleared(2) && cleared(3); }));
    // The neighbours on both sides of the selection keep their media, so the removal went by the
    // selected slots and not by a wider range.
    EXPECT_FALSE(cleared(1));
    EXPECT_FALSE(cleared(4));
    // Slot 9 must have no entry at all. Had the removal been sent for it too, the server would now
    // hold an emptied slot there.
    EXPECT_FALSE(library()->slot(SlotIdentifier{1, 9}));
    EXPECT_TRUE(waitFor([&] { return slotName(2).isEmpty() && slotName(3).isEmpty(); }));
    // The property follows the contents and not just the selected rows: with slots 2 and 3
    // cleared, nothing selected holds media any more.
    EXPECT_FALSE(browser()->property("hasNonEmptySelection").toBool());

    // An empty slot alone leaves the slot entries disabled.
    click(slotRow(9));
    EXPECT_FALSE(browser()->property("hasNonEmptySelection").toBool());
    // A selection without any still image must not count as "only still images", although it holds
    // nothing that speaks against it.
    EXPECT_FALSE(browser()->property("onlyStillImagesSelected").toBool());
}

TEST_F(MediaPage, HeaderMenuDuplicatesTheSelectedCollection) {
    QQuickItem* menuButton = item("collections-panel-collectionsBrowserHeader-menuButton");
    ASSERT_TRUE(menuButton);
    click(menuButton);
    QQuickItem* duplicate = nullptr;
    ASSERT_TRUE(
        waitFor([&] { return (duplicate = item("duplicateCollectionMenuItem")) != nullptr; }));
    EXPECT_TRUE(item("removeCollectionMenuItem"));
    QMetaObject::invokeMethod(duplicate, "triggered");
    ASSERT_TRUE(waitFor([&] { return library()->collection(3) != nullptr; }));
    // The collection and its slots are awaited separately, since the collection may be known
    // before its slots are. "Countdown" in slot 1 of collection 3 shows that the contents were
    // copied, not just the collection.
    EXPECT_TRUE(waitFor([&] {
        const auto copied = library()->slot(SlotIdentifier{3, 1});
        return copied && copied->getName() == QStringLiteral("Countdown");
    }));
}

// The header menu's "Remove collection..." asks first, naming the collection, and removes it
// from the server once the operator confirms.
TEST_F(MediaPage, HeaderMenuRemovesTheSelectedCollectionOnceConfirmed) {
    QQuickItem* menuButton = item("collections-panel-collectionsBrowserHeader-menuButton");
    ASSERT_TRUE(menuButton);
    click(menuButton);
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(waitFor([&] { return (remove = item("removeCollectionMenuItem")) != nullptr; }));
    QMetaObject::invokeMethod(remove, "triggered");
    QWidget* question = nullptr;
    // The question is a widget dialog and not a QML window, so it is looked up by its class name
    // and answered through the fixture's press().
    ASSERT_TRUE(waitFor(
        [&] { return (question = dialog("tessarine::ConfirmationDialog")) != nullptr; }));
    auto* text = question->findChild<QLabel*>(QStringLiteral("contentLabel"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains(QStringLiteral("1: Demo clips"))) << text->text().toStdString();
    // While the question is open the collection must still be there; without this check a removal
    // that did not wait for the answer would pass.
    ASSERT_TRUE(library()->collection(1));
    press(question, "acceptButton");
    EXPECT_TRUE(waitFor([&] { return library()->collection(1) == nullptr; }));
    // The other collection keeps its number: removing 1 does not move 2 down into its place.
    EXPECT_TRUE(library()->collection(2));
}

// After a rename the question names the collection as it is called now, not as it was called
// when it was selected.
TEST_F(MediaPage, RemovalQuestionNamesTheRenamedCollection) {
    ASSERT_TRUE(QMLManager::instance()->commandCenter()->renameCollection(
        1, QStringLiteral("Opening act")));
    // The new name has to be back in the client's library before the menu is opened, or the
    // question could rightly still show the old one.
    ASSERT_TRUE(waitFor([&] {
        const auto renamed = library()->collection(1);
        return renamed && renamed->name == QStringLiteral("Opening act");
    }));
    QQuickItem* menuButton = item("collections-panel-collectionsBrowserHeader-menuButton");
    ASSERT_TRUE(menuButton);
    click(menuButton);
    QQuickItem* remove = nullptr;
    ASSERT_TRUE(waitFor([&] { return (remove = item("removeCollectionMenuItem")) != nullptr; }));
    QMetaObject::invokeMethod(remove, "triggered");
    QWidget* question = nullptr;
    ASSERT_TRUE(waitFor(
        [&] { return (question = dialog("tessarine::ConfirmationDialog")) != nullptr; }));
    auto* text = question->findChild<QLabel*>(QStringLiteral("contentLabel"));
    ASSERT_TRUE(text);
    EXPECT_TRUE(text->text().contains(QStringLiteral("1: Opening act")))
        << text->text().toStdString();
    press(question, "cancelButton");
    EXPECT_TRUE(library()->collection(1));
}

TEST_F(MediaPage, PanelWidthsAreStoredServerFilesFirst) {
    QQuickItem* server = item("server-files-panel");
    QQuickItem* collections = item("collections-panel");
    ASSERT_TRUE(server && collections);
    const double before = server->width();
    // The press point lies midway between the two panels: with the server panel ending at x = 500
    // and the collections starting at 508, it is 504. The height is the middle of the server
    // panel.
    const QPoint handle((server->mapToScene(QPointF(server->width(), 0)).x() +
                         collections->mapToScene(QPointF(0, 0)).x()) /
                            2,
                        server->mapToScene(QPointF(0, server->height() / 2)).y());
    QTest::mousePress(quick(), Qt::LeftButton, Qt::NoModifier, handle);
    // The move is made in ten steps of 8 pixels, 80 in all, because a drag begins only after the
    // pointer has travelled some way with the button held.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(quick(), handle + QPoint(8 * step, 0));
    QTest::mouseRelease(quick(), Qt::LeftButton, Qt::NoModifier, handle + QPoint(80, 0));
    // Only half of the 80 pixels is asked for, as the start of a drag can use up part of the way.
    ASSERT_TRUE(waitFor([&] { return server->width() > before + 40; }));
    QVariantList saved;
    ASSERT_TRUE(waitFor([&] {
        // The setting is polled because it may be written some time after the mouse is released.
        // The first value must match the server panel to within a pixel, which also fixes the
        // order of the two.
        saved = configuration()->values(QStringLiteral("MEDIA_SPLITTER"));
        return saved.size() == 2 && std::abs(saved.at(0).toDouble() - server->width()) < 1;
    })) << saved.size();
    EXPECT_NEAR(saved.at(1).toDouble(), collections->width(), 1);

    // Collapsing the server files stores its narrow width at once.
    server->setProperty("isMinimized", true);
    // An open server panel is at least 335 wide, as the stored-width cases below show, so a
    // smaller first value can only come from the collapsed panel.
    ASSERT_TRUE(waitFor([&] {
        saved = configuration()->values(QStringLiteral("MEDIA_SPLITTER"));
        return !saved.isEmpty() && saved.at(0).toDouble() < 335;
    }));
}

// One set of stored widths, server files first, with the state the page must open in. The name
// becomes the last part of the test's name.
struct StoredWidths {
    const char* name;
    QVariantList widths;
    bool minimized;
    double serverWidth; // 0: not checked
};

class MediaPageStoredWidths : public MediaViewTest,
                              public ::testing::WithParamInterface<StoredWidths> {
protected:
    // Stored before the view exists, because the page takes its widths from the setting when it
    // opens.
    void beforeView() override {
        configuration()->setValues(QStringLiteral("MEDIA_SPLITTER"), GetParam().widths);
    }
    // The window goes first and the setting is cleared after it, so that nothing the page stores
    // while closing is left for later tests. An empty list stands for no stored widths.
    void TearDown() override {
        MediaViewTest::TearDown();
        configuration()->setValues(QStringLiteral("MEDIA_SPLITTER"), {});
    }
};

TEST_P(MediaPageStoredWidths, OpenWithTheStoredWidths) {
    QQuickItem* server = item("server-files-panel");
    ASSERT_TRUE(server);
    EXPECT_EQ(server->property("isMinimized").toBool(), GetParam().minimized);
    // The collapsed case gives 0 here, so its width is only held to the limit below. The wait is
    // for the layout, which may settle after the page is shown.
    if (GetParam().serverWidth > 0)
        EXPECT_TRUE(waitFor([&] { return std::abs(server->width() - GetParam().serverWidth) < 1; }))
            << server->width();
    // Reading them stored nothing new; a panel that opens collapsed stores its narrow width.
    const QVariantList stored = configuration()->values(QStringLiteral("MEDIA_SPLITTER"));
    // For "narrow" the stored 200 may be replaced by the collapsed width, so only the limit is
    // checked. The open cases must find the very values they stored, such as 600 and 700.
    if (GetParam().minimized)
        EXPECT_TRUE(!stored.isEmpty() && stored.at(0).toDouble() < 335);
    else
        EXPECT_EQ(stored, GetParam().widths);
}

// The value 335 marks the boundary: a panel stored at exactly that width opens normally, while one
// stored at 200 opens collapsed.
INSTANTIATE_TEST_SUITE_P(, MediaPageStoredWidths,
                         ::testing::Values(StoredWidths{"narrow", {200, 1000}, true, 0},
                                           StoredWidths{"atTheLeast", {335, 900}, false, 335},
                                           StoredWidths{"wide", {600, 700}, false, 600}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaPageDrops, DraggedSlotsReachTheHandlerAsTheSlotDragMap) {
    ASSERT_TRUE(handler_);
    QQmlContext* context = QMLManager::instance()->engine()->rootContext();
    EXPECT_EQ(context->contextProperty("mediaSlotDropHandler").value<QObject*>(), handler_);
    click(slotRow(3));
    // Row 3 is selected before row 1, and the drag starts on row 1, which is part of the
    // selection. Both slots must therefore travel, in the order of the clicks and not sorted.
    QTest::mouseClick(quick(), Qt::LeftButton, Qt::ControlModifier, centreOf(slotRow(1)));
    drag(slotRow(1), slotRow(7));
    ASSERT_TRUE(waitFor([&] { return !handler_->calls.empty(); }));
    ASSERT_EQ(handler_->calls.size(), 1u);
    const RecordingDropHandler::Call& call = handler_->calls.front();
    EXPECT_EQ(call.collection, 1);
    EXPECT_EQ(call.slot, 7);
    EXPECT_EQ(call.mime.value("application/type").toString(), "slot");
    // Selection order, with the blanks of the drag map's text.
    EXPECT_EQ(call.mime.value("application/json").toString(), "{\"slots\": [3,1] }");
    // The exact text was compared above; parsing it as well shows that the blanks leave it valid
    // JSON for a handler that reads it.
    const QJsonDocument json =
        QJsonDocument::fromJson(call.mime.value("application/json").toString().toUtf8());
    EXPECT_TRUE(json.isObject());
    // The target row becomes the only selected one.
    EXPECT_TRUE(waitFor([&] { return slotRow(7)->property("isSelected").toBool(); }));
    EXPECT_FALSE(slotRow(3)->property("isSelected").toBool());
}

// The list's root is put back once more a while after connecting; when that comes late, as it
// does on a busy GUI thread, the rows must outlive it, or a drag begun meanwhile is lost.
TEST_F(MediaPageDrops, ASlotDragOutlivesTheListRootBeingPutBack) {
    QObject* rootTimer = root()->findChild<QObject*>(QStringLiteral("slotListRootTimer"));
    ASSERT_TRUE(rootTimer);
    // The put-back due after connecting is over first, so that only the test's own comes.
    ASSERT_TRUE(waitFor([&] { return !rootTimer->property("running").toBool(); }));
    // The string form of the signal is needed because the C++ class behind a QML Timer is not
    // public, so there is no member function to name.
    QSignalSpy putBack(rootTimer, SIGNAL(triggered()));
    // These pointers turn null if the rows are destroyed, so the test can notice rebuilt rows
    // without touching freed items.
    QPointer<QQuickItem> dragged = slotRow(1);
    QPointer<QQuickItem> target = slotRow(7);
    ASSERT_TRUE(dragged && target);
    click(dragged);
    const QPoint start = centreOf(dragged);
    const QPoint end = centreOf(target);
    QTest::mousePress(quick(), Qt::LeftButton, Qt::NoModifier, start);
    // Four steps of 3 pixels carry the pointer 12 pixels down, enough to begin a drag. The event
    // loop runs after each step so that the scene handles the moves one by one.
    for (int step = 1; step <= 4; ++step) {
        QTest::mouseMove(quick(), start + QPoint(0, 3 * step));
        QTest::qWait(0);
    }
    // The drag has to be under way before the root is put back, otherwise the test would not cover
    // a drag that is interrupted.
    ASSERT_TRUE(dragged->property("isDragSource").toBool());
    // A function written in QML takes its arguments as QVariant, so the 0 is passed as one. With
    // no delay the timer fires on a coming turn of the event loop, while the button is still held.
    QMetaObject::invokeMethod(rootTimer, "restartAfter", Q_ARG(QVariant, 0));
    ASSERT_TRUE(waitFor([&] { return !putBack.isEmpty(); }));
    ASSERT_TRUE(dragged && target);
    // The pointers show that the old rows are alive; this shows that the list still uses the same
    // item for slot 1.
    ASSERT_EQ(slotRow(1), dragged.data()) << "the rows were made again";
    // The second part starts where the first four steps ended, 12 pixels below the start, so the
    // pointer does not jump. Multiplying before dividing keeps the steps even, and step 10 lands
    // exactly on the target.
    const QPoint from = start + QPoint(0, 12);
    for (int step = 1; step <= 10; ++step) {
        QTest::mouseMove(quick(), from + (end - from) * step / 10);
        QTest::qWait(0);
    }
    QTest::mouseRelease(quick(), Qt::LeftButton, Qt::NoModifier, end);
    ASSERT_TRUE(waitFor([&] { return !handler_->calls.empty(); }));
    EXPECT_EQ(handler_->calls.front().slot, 7);
    EXPECT_EQ(handler_->calls.front().mime.value("application/json").toString(),
              "{\"slots\": [1] }");
}

TEST_F(MediaPageDrops, ServerFilesDraggedOntoASlotReachTheHandlerAsMedia) {
    QQuickItem* file = nullptr;
    // The listing comes over FTP and may arrive after SetUp is done, so the row is awaited before
    // it is used.
    ASSERT_TRUE(waitFor([&] { return (file = fileRow("tone.wav")) != nullptr; }));
    click(file);
    drag(file, slotRow(6));
    ASSERT_TRUE(waitFor([&] { return !handler_->calls.empty(); }));
    const RecordingDropHandler::Call& call = handler_->calls.front();
    EXPECT_EQ(call.slot, 6);
    EXPECT_EQ(call.mime.value("application/type").toString(), "media");
    // Files travel as a JSON array with one entry for each file, unlike dragged slots, which
    // travel as an object with a list of numbers. The "server" file system tells these entries
    // from files of the operator's own machine.
    const QJsonDocument json =
        QJsonDocument::fromJson(call.mime.value("application/json").toString().toUtf8());
    ASSERT_TRUE(json.isArray());
    EXPECT_EQ(json.array().at(0).toObject().value("fileSystem").toString(), "server");
    EXPECT_EQ(json.array().at(0).toObject().value("name").toString(), "tone.wav");
}

// One drop and the question it should raise. The count in the text covers occupied target slots
// that are not being moved themselves: slots 2 to 5 give 3, since 5 is empty, and moving 1 and 2
// onto 3 and 4 gives 2.
struct SlotCheck {
    const char* name;
    int start;
    int last;
    int medias;
    QVariantList moved;
    const char* questionTitle; // null: saved without a question
    const char* questionText;
};

class MediaPageSlotChecks : public MediaPageDrops,
                            public ::testing::WithParamInterface<SlotCheck> {};

TEST_P(MediaPageSlotChecks, AskBeforeOverridingOccupiedSlots) {
    const SlotCheck& check = GetParam();
    ScriptedDrop drop(check.start, check.last, mediaNames(check.medias), check.moved);
    handler_->announce(&drop);
    if (!check.questionTitle) {
        // A drop that overrides nothing is saved without a question, so the absence of a dialog is
        // checked after the save, when the decision has been made.
        ASSERT_TRUE(waitFor([&] { return drop.saves == 1; }));
        EXPECT_EQ(drop.cancels, 0);
        EXPECT_FALSE(dialog("tessarine::ConfirmationDialog"));
        return;
    }
    ASSERT_TRUE(waitFor([&] { return dialog("tessarine::ConfirmationDialog") != nullptr; }))
        << "saved " << drop.saves << ", cancelled " << drop.cancels;
    QWidget* question = dialog("tessarine::ConfirmationDialog");
    EXPECT_EQ(questionTitle(question), check.questionTitle);
    EXPECT_EQ(questionText(question), check.questionText);
    // As long as the question is open, the drop must be neither saved nor cancelled.
    EXPECT_EQ(drop.saves + drop.cancels, 0);
    press(question, "acceptButton");
    ASSERT_TRUE(waitFor([&] { return drop.saves == 1; }));
    EXPECT_EQ(drop.cancels, 0);
}

// The demo's collection 1 holds slots 1 to 4.
INSTANTIATE_TEST_SUITE_P(
    , MediaPageSlotChecks,
    ::testing::Values(SlotCheck{"intoEmptySlots", 6, 8, 3, {}, nullptr, nullptr},
                      SlotCheck{"overOneSlot",
                                4,
                                6,
                                3,
                                {},
                                "Override slot?",
                                "Are you sure you want to override one slot?"},
                      SlotCheck{"overThreeSlots",
                                2,
                                5,
                                4,
                                {},
                                "Override slots?",
                                "Are you sure you want to override 3 slots?"},
                      // Slots 3 and 4 moved down by one: slot 4 is itself moved, slot 5 is empty.
                      SlotCheck{"movedSlotsNotCounted", 4, 5, 0, {3, 4}, nullptr, nullptr},
                      SlotCheck{"movedOntoAnOccupiedSlot",
                                3,
                                4,
                                0,
                                {1, 2},
                                "Override slots?",
                                "Are you sure you want to override 2 slots?"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MediaPageDrops, RefusingTheOverrideCancelsTheDrop) {
    // Slots 1 and 2 are both occupied in the demo, so this drop is certain to raise the question.
    ScriptedDrop drop(1, 2, mediaNames(2), {});
    handler_->announce(&drop);
    ASSERT_TRUE(waitFor([&] { return dialog("tessarine::ConfirmationDialog") != nullptr; }));
    press(dialog("tessarine::ConfirmationDialog"), "cancelButton");
    ASSERT_TRUE(waitFor([&] { return drop.cancels == 1; }));
    EXPECT_EQ(drop.saves, 0);
}

TEST_F(MediaPageDrops, DropEndingPastTheLastSlotIsCancelledWithANotification) {
    // The range starts inside the collection and ends beyond it, so the check has to look at the
    // last slot and not only at the first.
    ScriptedDrop drop(254, 256, mediaNames(3), {});
    handler_->announce(&drop);
    ASSERT_TRUE(waitFor([&] { return drop.cancels == 1; }));
    EXPECT_EQ(drop.saves, 0);
    // There is nothing for the operator to decide here, so the drop is cancelled without a
    // question and the notification gives the reason.
    EXPECT_FALSE(dialog("tessarine::ConfirmationDialog"));
    EXPECT_TRUE(notificationTitles().contains("There’s not enough room at the selected position."))
        << notificationTitles().toStdString();
}

TEST_F(MediaPageDrops, DropIsCheckedOnceItsListingIsDone) {
    ScriptedDrop drop(10, 10, mediaNames(1), {});
    // Cleared before the drop is announced, so the page meets a drop whose contents are not yet
    // known and has to wait for the change signal.
    drop.ready_ = false;
    handler_->announce(&drop);
    // Gives the page a turn in which it could decide too early; the sum of 0 shows that it did
    // not.
    QTest::qWait(0);
    EXPECT_EQ(drop.saves + drop.cancels, 0);
    // Slot 10 is empty in the demo, so once the drop is ready it is saved without a question.
    drop.setReady();
    ASSERT_TRUE(waitFor([&] { return drop.saves == 1; }));
}

TEST_F(MediaPageDrops, EmptyDropIsCancelled) {
    // With no media and no moved slots the range runs from 3 to 2 and covers nothing. The drop is
    // still cancelled and not left open, so it reaches an end like any other.
    ScriptedDrop drop(3, 2, {}, {});
    handler_->announce(&drop);
    ASSERT_TRUE(waitFor([&] { return drop.cancels == 1; }));
    EXPECT_EQ(drop.saves, 0);
}

} // namespace
} // namespace tessarine::test

#include "test_media_view.moc"
