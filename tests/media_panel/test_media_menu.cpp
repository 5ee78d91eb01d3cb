// The media menu of the listing against the loopback server: its entries, the rules that
// enable them (the selected slots, the preview playlist, its selected entries and the room
// around them), the insertions it makes in the preview playlist checked at the server, and
// direct play reaching the server's preview feed.
#include "media_panel_fixture.h"

#include "common/models/playlistselectionmodel.h"
#include "support/patience.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QMouseEvent>
#include <QtGui/QStandardItemModel>
#include <QtTest/QSignalSpy>
#include <QtWidgets/QApplication>

#include <functional>

namespace tessarine::test {
namespace {

// Adds a playlist selection model of its own to the panel fixture, so that a test decides which
// preview entries the menu sees as selected. The session gets only a raw pointer to that model, so
// wherever the model is destroyed the session's pointer is cleared first.
class MediaMenuTest : public MediaPanelTest {
protected:
    // Lets go of the selection model before the base class tears down. Left to the fixture's
    // destructor, it would outlive the base TearDown and the session would keep pointing at it
    // meanwhile.
    void TearDown() override {
        session->setPlaylistSelection(nullptr);
        entries.reset();
        MediaPanelTest::TearDown();
    }
    // The preview editor on the playlist (0: none) with the entries at the addresses selected;
    // without addresses and with noSelection the session has no playlist selection.
    void previewOn(unsigned int playlist, std::vector<const char*> addresses,
                   bool noSelection = false) {
        // Detach first, destroy second: the other order would leave the session with a dangling
        // pointer. The editor then passes through kNoPlaylist, so a case starts afresh even when
        // the one before it used the same playlist number.
        session->setPlaylistSelection(nullptr);
        entries.reset();
        previewEditor()->setPlaylistNumber(PlaylistModel::kNoPlaylist);
        if (playlist)
            previewEditor()->setPlaylistNumber(playlist);
        // The session's pointer is still null here, which is the state the caller asked for; the
        // addresses are not looked at.
        if (noSelection)
            return;
        entries = std::make_unique<PlaylistSelectionModel>(previewEditor());
        session->setPlaylistSelection(entries.get());
        // Select without Clear adds each row to those before it, so {"2", "3"} ends with two
        // selected entries. An address without a row ends only this helper, which is why callers
        // wrap it in ASSERT_NO_FATAL_FAILURE.
        for (const char* address : addresses) {
            const int row = rowOf(previewEditor(), QString::fromLatin1(address));
            ASSERT_GE(row, 0) << address;
            entries->select(previewEditor()->index(row, 0),
                            QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
    }
    // The menu a right click on the grid opens.
    MediaMenu* openFromGrid() {
        // Emits the view's signal instead of sending a mouse event, so no click touches the
        // selection: the menu opens on the slots the test selected, whatever lies at the point.
        Q_EMIT gridView()->customContextMenuRequested(QPoint(10, 10));
        return shownMenu();
    }
    // "Preview+ Insert- Before- Replace- After- End+".
    static std::string states(const MediaMenu* menu) {
        // A missing action reads "-" just like a disabled one; only "+" shows that the entry
        // exists.
        auto mark = [](const QAction* a) {
            return a && a->isEnabled() ? "+" : "-";
        };
        // The Insert mark is that of the submenu's own entry in the parent menu. It is independent
        // of the entries inside, which can read "+" while Insert reads "-".
        const QMenu* insert = menu->insertMenu();
        return std::string("Preview") + mark(action(menu, "-Preview-Action")) + " Insert" +
               mark(insert->menuAction()) + " Before" + mark(action(insert, "-Before-Action")) +
               " Replace" + mark(action(insert, "-Replace-Action")) + " After" +
               mark(action(insert, "-After-Action")) + " End" + mark(action(insert, "-End-Action"));
    }

    // Press, release, double click and release, as the window system delivers them.
    static void doubleClick(QWidget* widget, QPoint at) {
        const QPoint global = widget->mapToGlobal(at);
        // Qt delivers the second press of a double click as MouseButtonDblClick, not as another
        // press. The buttons state holds the left button while it is down and nothing on release,
        // while the button that caused the event is the left one in all four. sendEvent is
        // synchronous, so the view has handled them all on return.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            const bool down = type != QEvent::MouseButtonRelease;
            QMouseEvent event(type, at, global, Qt::LeftButton,
                              down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(widget, &event);
        }
    }

    // Whether the server's player was asked to play the media on its preview feed.
    bool invoked(const std::string& media) const {
        // The whole line is compared, so path, key order and the lack of spaces must all match
        // what the server writes. The media address goes in unescaped, which suits addresses
        // without quotes or backslashes.
        const std::string line =
            R"([{"op":"invoke","path":"/device/players/0/preview/methods/playMedia","value":{"mediaUrl":")" +
            media + R"("}}])";
        const std::vector<std::string> lines = newLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Owned here and lent to the session. Null before the first previewOn and whenever a test asks
    // for a session without a playlist selection.
    std::unique_ptr<PlaylistSelectionModel> entries;
};

// The slot "Preview" plays is the one selected when the menu opened, though the library
// changed and re-sorted the listing while the menu was open; a slot removed meanwhile plays
// nothing.
TEST(MediaMenuAlone, PreviewPlaysTheSlotSelectedWhenTheMenuOpenedAfterTheListingChanged) {
    // The change runs between opening the menu and triggering its entry. The played text is the
    // name the slot has after the change, so "Zebra" is still the slot that was called "Bars" when
    // the menu opened.
    struct Case {
        const char* name;
        std::function<void(QStandardItemModel&)> change;
        const char* played; // nullptr: nothing played
    };
    // The sorted order starts as Bars, Clouds, Countdown, while item(0) and item(1) count source
    // rows: Countdown and Bars. Renaming Countdown to "A countdown" puts it in sorted row 0, and
    // renaming Bars to "Zebra" leaves Clouds there. A menu that remembered only row 0 would play
    // the wrong slot in both cases.
    const Case cases[] = {
        {"unchanged", [](QStandardItemModel&) {}, "Bars"},
        {"re-sorted: another slot now sorts first",
         [](QStandardItemModel& slots) { slots.item(0)->setText(QStringLiteral("A countdown")); },
         "Bars"},
        {"re-sorted: the selected slot now sorts last",
         [](QStandardItemModel& slots) { slots.item(1)->setText(QStringLiteral("Zebra")); },
         "Zebra"},
        {"the selected slot removed", [](QStandardItemModel& slots) { slots.removeRow(1); },
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared before the proxy and the menu, so it is destroyed after both of them. The rows
        // appended below pass their items to the model, which deletes them.
        QStandardItemModel slots(0, 10);
        for (const char* name : {"Countdown", "Bars", "Clouds"}) {
            QList<QStandardItem*> row;
            for (int column = 0; column < 10; ++column)
                row << new QStandardItem(column == 9 ? QStringLiteral("file:///%1.y4m").arg(name)
                                                     : QString::fromLatin1(name));
            slots.appendRow(row);
        }
        // With the dynamic sort on, a setText or removeRow in the source reorders the proxy at
        // once, so the listing has already changed when the entry is triggered.
        QSortFilterProxyModel sorted;
        sorted.setSourceModel(&slots);
        sorted.setDynamicSortFilter(true);
        sorted.sort(0);
        MediaMenu menu;
        menu.setSelection({sorted.index(0, 0)}); // "Bars", first in name order
        QSignalSpy previewed(&menu, &MediaMenu::doPreview);
        menu.popup(QPoint(10, 10));
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu.isVisible(); },
                                    tessarine::testing::patienceMs(5000)));
        // Looked up and checked while the listing is still unchanged. A disabled QAction ignores
        // trigger(), so the case of the removed slot holds whether the menu disables the entry or
        // finds no slot to play.
        QAction* preview =
            menu.findChild<QAction*>(menu.objectName() + QStringLiteral("-Preview-Action"));
        ASSERT_TRUE(preview && preview->isEnabled());
        c.change(slots);
        preview->trigger();
        if (!c.played) {
            EXPECT_EQ(previewed.count(), 0);
            continue;
        }
        // The signal carries an index, and its text is read only now, after the change. It must
        // therefore still be valid and lead to the renamed slot.
        ASSERT_EQ(previewed.count(), 1);
        EXPECT_EQ(previewed.first().first().value<QModelIndex>().data().toString(),
                  QString::fromLatin1(c.played));
    }
}

// Opens the menu by both routes: from a view it has two entries, from the header also the two that
// act on the collection itself. The texts are joined in menu order, so a moved entry fails too,
// and a separator would show up as an empty piece.
TEST_F(MediaMenuTest, EntriesFromAViewAndFromTheHeader) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    ASSERT_NO_FATAL_FAILURE(selectSlots({1}));
    MediaMenu* menu = openFromGrid();
    ASSERT_TRUE(menu);
    EXPECT_EQ(menu->objectName(), "mediaPanelWidget-MediaMenu");
    QStringList texts;
    for (const QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts.join('|'), "Insert to Playlist|Preview");
    QStringList inserts;
    for (const QAction* a : menu->insertMenu()->actions())
        inserts << a->text();
    EXPECT_EQ(inserts.join('|'), "Before|Replace|After|End");
    EXPECT_EQ(menu->insertMenu()->objectName(), "mediaPanelWidget-MediaMenu-Insert-SubMenu");
    ASSERT_NO_FATAL_FAILURE(closeMenu(menu));

    QSignalSpy edits(panel.get(), &MediaPanelWidget::collectionEditRequested);
    // Row 1 of the drop-down is collection 2. The edit request below must carry that number, not
    // the row.
    dropdown()->setCurrentIndex(1);
    QTest::mouseClick(listing()->header()->contextMenuButton(), Qt::LeftButton);
    menu = shownMenu();
    ASSERT_TRUE(menu);
    texts.clear();
    for (const QAction* a : menu->actions())
        texts << a->text();
    EXPECT_EQ(texts.join('|'), "Insert to Playlist|Rename collection|Edit collection|Preview");
    // The spy is read without turning the event loop, so the request has to be emitted while
    // trigger() runs.
    action(menu, "-Edit-Action")->trigger();
    ASSERT_EQ(edits.size(), 1);
    EXPECT_EQ(edits.at(0).at(0).toInt(), 2);
    ASSERT_NO_FATAL_FAILURE(closeMenu(menu));

    // Rename from the menu opens the name editor of the shown collection.
    QTest::mouseClick(listing()->header()->contextMenuButton(), Qt::LeftButton);
    menu = shownMenu();
    ASSERT_TRUE(menu);
    // The editor is looked at only after the menu has closed, so it must survive the focus changes
    // that closing brings. It holds the bare name, "Stills", without the number the drop-down
    // shows before it.
    action(menu, "-Rename-Action")->trigger();
    ASSERT_NO_FATAL_FAILURE(closeMenu(menu));
    ASSERT_TRUE(dropdown()->isEditable());
    EXPECT_EQ(dropdown()->lineEdit()->text(), "Stills");
}

TEST_F(MediaMenuTest, EntriesAreEnabledBySelectionPlaylistAndRoom) {
    // Playlist 30 has two free numbers before its second entry (1.1 and 1.2).
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "add", "path": "/playlists/30",
        "value": {"name": "Gap", "entries": {
            "1.0": {"mediaUrl": "core://collections/1/slots/1"},
            "1.3": {"mediaUrl": "core://collections/1/slots/2"}}}}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replicaLibrary() == serverLibrary(); },
                                tessarine::testing::patienceMs(10000)));
    ASSERT_NO_FATAL_FAILURE(showPanel());
    // Playlist 0 stands for no preview playlist, entries are addresses in the playlist, and
    // expected is written in the form that states() returns.
    struct Case {
        const char* name;
        std::vector<int> slots;
        unsigned int playlist;
        std::vector<const char*> entries;
        bool noSelectionModel;
        std::string expected;
    };
    // Preview wants one existing slot; Insert wants at least one, and a preview playlist. Before
    // and After want a selected entry and enough free numbers beside it, Replace wants a single
    // entry, and End looks at no entry. When the session has no selection model, the entry rules
    // do not switch anything off. For the room: before 1.3 only 1.1 and 1.2 are free, so two slots
    // keep Before on and a third turns it off.
    const Case cases[] = {
        {"no slot", {}, 1, {"2"}, false, "Preview- Insert- Before+ Replace+ After+ End+"},
        {"one slot, no preview playlist",
         {1},
         0,
         {},
         false,
         "Preview+ Insert- Before- Replace- After- End+"},
        {"an empty position",
         {kEmptySlot},
         1,
         {"2"},
         false,
         "Preview- Insert- Before+ Replace+ After+ End+"},
        {"one slot, no entry selected",
         {1},
         1,
         {},
         false,
         "Preview+ Insert+ Before- Replace- After- End+"},
        {"two slots, no entry selected",
         {1, 2},
         1,
         {},
         false,
         "Preview- Insert+ Before- Replace- After- End+"},
        {"one slot, one entry",
         {1},
         1,
         {"2"},
         false,
         "Preview+ Insert+ Before+ Replace+ After+ End+"},
        {"one slot, two entries",
         {1},
         1,
         {"2", "3"},
         false,
         "Preview+ Insert+ Before+ Replace- After+ End+"},
        {"no selection model of the session",
         {1},
         1,
         {},
         true,
         "Preview+ Insert+ Before+ Replace+ After+ End+"},
        {"no room around the entry",
         {1},
         21,
         {"1.1"},
         false,
         "Preview+ Insert+ Before- Replace+ After- End+"},
        {"no room after the last number",
         {1},
         22,
         {"2147483647.2147483647"},
         false,
         "Preview+ Insert+ Before- Replace+ After- End+"},
        {"two slots in two free numbers",
         {1, 2},
         30,
         {"1.3"},
         false,
         "Preview- Insert+ Before+ Replace+ After+ End+"},
        {"three slots in two free numbers",
         {1, 2, 3},
         30,
         {"1.3"},
         false,
         "Preview- Insert+ Before- Replace+ After+ End+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // selectSlotNumber adds to the selection, so without this the slots of the previous case
        // would still count.
        listing()->clearSelection();
        for (int s : c.slots)
            ASSERT_TRUE(listing()->selectSlotNumber(s));
        ASSERT_NO_FATAL_FAILURE(previewOn(c.playlist, c.entries, c.noSelectionModel));
        MediaMenu* menu = openFromGrid();
        ASSERT_TRUE(menu);
        // With nothing usable selected the rest is not looked at: only the first two count.
        const std::string seen = states(menu);
        // The expected text itself picks the branch. With "Insert-" in it both strings are cut at
        // " Before", so "Preview- Insert-" is compared and the four marks after it have no effect
        // on the result.
        if (c.expected.find("Insert-") != std::string::npos)
            EXPECT_EQ(seen.substr(0, seen.find(" Before")),
                      c.expected.substr(0, c.expected.find(" Before")));
        else
            EXPECT_EQ(seen, c.expected);
        ASSERT_NO_FATAL_FAILURE(closeMenu(menu));
    }
}

TEST_F(MediaMenuTest, InsertEntriesPlaceTheSelectedSlotsInThePreviewPlaylist) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    // The entry is the one selected in playlist 2, and after is that playlist as the server holds
    // it, each entry as address=slot.
    struct Case {
        const char* action;
        const char* entry;
        std::string after;
    };
    // The playlist starts as 1.0=2 2.0=1. Before entry 2 and after entry 1 are the same gap, so
    // both give 1.100 and 1.200. Replace puts the first slot at 1.0 itself and the second at
    // 1.100, and End counts on from the last entry: 2.100 and 2.200.
    const Case cases[] = {
        {"-Before-Action", "2", "2:Other[1.0=2 1.100=3 1.200=4 2.0=1]"},
        {"-After-Action", "1", "2:Other[1.0=2 1.100=3 1.200=4 2.0=1]"},
        {"-Replace-Action", "1", "2:Other[1.0=3 1.100=4 2.0=1]"},
        {"-End-Action", "1", "2:Other[1.0=2 2.0=1 2.100=3 2.200=4]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        // Taken before the insertion and restored by undo at the end of the loop. Without that,
        // each case would insert into the result of the one before and the addresses would differ.
        const nlohmann::json served = serverLibrary();
        ASSERT_NO_FATAL_FAILURE(previewOn(2, {c.entry}));
        ASSERT_NO_FATAL_FAILURE(selectSlots({3, 4}));
        MediaMenu* menu = openFromGrid();
        ASSERT_TRUE(menu);
        QAction* chosen = action(menu->insertMenu(), c.action);
        ASSERT_TRUE(chosen && chosen->isEnabled());
        chosen->trigger();
        ASSERT_NO_FATAL_FAILURE(closeMenu(menu));
        // Waits on the server's own library rather than the local replica, so an insertion that
        // stayed in the client would time out here.
        ASSERT_TRUE(QTest::qWaitFor([&] { return onePlaylist(serverLibrary(), "2") == c.after; },
                                    tessarine::testing::patienceMs(10000)))
            << onePlaylist(serverLibrary(), "2");
        EXPECT_TRUE(newNotifications().isEmpty());
        ASSERT_NO_FATAL_FAILURE(undoBackTo(served));
    }
}

TEST_F(MediaMenuTest, DirectPlayAndPreviewReachTheServersPlayer) {
    standInForThePlayerPage();
    // A third collection of clips: the index names its collection by its row in the library.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "add", "path": "/collections/3",
        "value": {"name": "More clips", "slots": {
            "1": {"name": "Countdown again", "contentUrl": "file:///countdown.y4m"},
            "2": {"name": "Bars again", "contentUrl": "file:///bars.y4m"}}}}])"));
    // The replica must hold the third collection before the panel is shown, or the steps below
    // would race the patch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return replicaLibrary() == serverLibrary(); },
                                tessarine::testing::patienceMs(10000)));
    ASSERT_NO_FATAL_FAILURE(showPanel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("preview"); },
                                tessarine::testing::patienceMs(20000)));

    // A double click on a tile of the grid.
    gridView()->doItemsLayout();
    // visualRect gives a usable rectangle only for items that are laid out, hence the forced
    // layout just before; the click lands on the tile's centre.
    const QRect tile = gridView()->visualRect(shownSlot(4));
    ASSERT_TRUE(tile.isValid());
    doubleClick(gridView()->viewport(), tile.center());
    // The gesture holds two presses and two releases but must relay a single play. The count is
    // read at once, so the relay happens while the events are handled.
    ASSERT_EQ(relayed.size(), 1);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return invoked(kLoopSlot); }, tessarine::testing::patienceMs(20000)));
    // The server plays it: the preview feed reports the slot.
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewMedia() == QString::fromLatin1(kLoopSlot); },
                                tessarine::testing::patienceMs(20000)))
        << previewMedia().toStdString();

    // "Preview" in the menu, on a slot of the third collection, once the listing offers it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown()->count() > 2; },
                                tessarine::testing::patienceMs(20000)))
        << dropdownText();
    // Row 2 is collection 3. Waiting for the listing to report 3 keeps selectSlots from choosing
    // slot 2 of the collection shown before.
    dropdown()->setCurrentIndex(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing()->currentCollectionNumber() == 3; },
                                tessarine::testing::patienceMs(20000)))
        << dropdownText();
    ASSERT_NO_FATAL_FAILURE(selectSlots({2}));
    MediaMenu* menu = openFromGrid();
    ASSERT_TRUE(menu);
    // Each play waits until the preview is no longer constrained; here the earlier play may still
    // be settling.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("preview"); },
                                tessarine::testing::patienceMs(20000)));
    action(menu, "-Preview-Action")->trigger();
    ASSERT_NO_FATAL_FAILURE(closeMenu(menu));
    ASSERT_EQ(relayed.size(), 2);
    EXPECT_EQ(media::MediaUtils::parseCollectionIndex(relayed.back()).collection, 3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return invoked("core://collections/3/slots/2"); },
                                tessarine::testing::patienceMs(20000)));

    // Enter on the current row of the list.
    QTest::mouseClick(listing()->header()->listButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !constrained("preview"); },
                                tessarine::testing::patienceMs(20000)));
    // Making slot 1 current moves away from slot 2, which the menu has just played, so the address
    // awaited below can only come from this key press.
    listView()->setCurrentIndex(shownSlot(1, 4));
    listView()->setFocus();
    QTest::keyClick(listView(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return invoked("core://collections/3/slots/1"); },
                                tessarine::testing::patienceMs(20000)));
    // One relay each for the double click, the menu entry and the key.
    EXPECT_EQ(relayed.size(), 3);
}

TEST_F(MediaMenuTest, AListingWithEveryOptionOffOpensNoMenuPlaysNothingAndSelectsOne) {
    // The first option is the grid, so everything below goes through the table. The spy is
    // attached only once the collection is shown and before any input.
    ASSERT_NO_FATAL_FAILURE(showListing({false, false, false, false, false}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return listing()->currentCollectionNumber() == 1; },
                                tessarine::testing::patienceMs(10000)));
    QSignalSpy played(session->signalRelay(), &SignalRelay::directPlay);
    listView()->resizeRowsToContents();
    const QRect row = listView()->visualRect(shownSlot(2, 4));
    doubleClick(listView()->viewport(), row.center());
    // Tries both ways to a menu, the view's signal and the header's button, then lets queued
    // events run. The check that follows looks for a child object, so even a menu that was created
    // but not shown would fail.
    Q_EMIT listView()->customContextMenuRequested(row.center());
    QTest::mouseClick(listing()->header()->contextMenuButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(played.isEmpty());
    EXPECT_EQ(listing()->findChild<MediaMenu*>(), nullptr);

    // Single selection: a control click on another row replaces the selection.
    const QRect other = listView()->visualRect(shownSlot(3, 4));
    // The double click left slot 2 selected. In an extended selection mode a control click would
    // add slot 3 to it; here only slot 3 may remain.
    QTest::mouseClick(listView()->viewport(), Qt::LeftButton, Qt::ControlModifier, other.center());
    EXPECT_EQ(selectedText(), "1/3");
}

} // namespace
} // namespace tessarine::test
