// The media panel and its collections listing against the loopback server: tabs, the grid and
// list pages, the collection drop-down following the server's collections, the in-place rename
// checked at the server, and what the listing shows for a remembered media item, also after a
// reset of the library.
#include "media_panel_fixture.h"

#include "common/mediaviews/playliststab.h"
#include "common/widgets/fixediconbuttons.h"
#include "common/widgets/navbutton.h"
#include "common/widgets/navigationbar.h"
#include "common/widgets/stackedtabwidget.h"
#include "support/patience.h"

#include <QtTest/QSignalSpy>
#include <QtWidgets/QLineEdit>

namespace tessarine::test {
namespace {

// Nothing is clicked before the first checks, so they see the initial page. After each click the
// page must follow.
TEST_F(MediaPanelTest, CollectionsShowFirstAndEachTabButtonShowsItsPage) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    EXPECT_EQ(panel->pages()->currentWidget(), panel->collections());
    EXPECT_EQ(panel->collections()->objectName(), "mediaPanelWidget-collections");
    EXPECT_EQ(panel->playlists()->objectName(), "mediaPanelWidget-playlists");
    // The buttons are reachable only by object name, so those names are part of what is tested. A
    // renamed one gives null, and the assertion stops before it is used.
    auto* playlists = panel->findChild<NavButton*>("mediaPanelWidget-playlists-button");
    auto* collections = panel->findChild<NavButton*>("mediaPanelWidget-collections-button");
    ASSERT_TRUE(playlists && collections);
    EXPECT_TRUE(collections->isSelected());
    QTest::mouseClick(playlists, Qt::LeftButton);
    EXPECT_EQ(panel->pages()->currentWidget(), panel->playlists());
    EXPECT_TRUE(playlists->isSelected());
    EXPECT_FALSE(collections->isSelected());
    QTest::mouseClick(collections, Qt::LeftButton);
    EXPECT_EQ(panel->pages()->currentWidget(), panel->collections());
}

TEST_F(MediaPanelTest, LayoutButtonsSwitchPagesAndExistOnlyWithTheGrid) {
    struct Case {
        const char* name;
        MediaListingConfig config;
    };
    // The options are filled by position, the grid first and the context menu second, so
    // reordering the fields of the config would silently change what a case means. Empty braces
    // take the type's defaults.
    const Case cases[] = {
        {"every option", {}},
        {"no grid", {false, true, true, true, true}},
        {"no menu", {true, false, true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(showListing(c.config));
        MediaCollectionHeader* header = listing()->header();
        // isVisible() is true only when all ancestors are shown too, so these checks need the
        // listing on screen, not merely constructed.
        EXPECT_EQ(header->gridButton()->isVisible(), c.config.showGrid);
        EXPECT_EQ(header->listButton()->isVisible(), c.config.showGrid);
        EXPECT_EQ(header->contextMenuButton()->isVisible(), c.config.showContextMenu);
        QStackedWidget* pages = listing()->pages();
        // Without the grid there is no second page to switch to and grid() is null, so the case
        // must end before the steps that look at the grid view. This early exit has to clear the
        // testers itself, as the end of the loop does for the others.
        if (!c.config.showGrid) {
            EXPECT_EQ(listing()->grid(), nullptr);
            EXPECT_EQ(pages->count(), 1);
            EXPECT_EQ(pages->currentWidget(), listing()->list());
            testers.clear();
            continue;
        }
        EXPECT_EQ(pages->currentWidget(), listing()->grid());
        EXPECT_TRUE(header->gridButton()->isChecked());
        QTest::mouseClick(header->listButton(), Qt::LeftButton);
        EXPECT_EQ(pages->currentWidget(), listing()->list());
        EXPECT_TRUE(header->listButton()->isChecked());
        EXPECT_FALSE(header->gridButton()->isChecked());
        // Both pages show the same collection.
        EXPECT_EQ(listView()->rootIndex(), gridView()->rootIndex());
        // Goes back to the grid as well, so the switch is checked in both directions.
        QTest::mouseClick(header->gridButton(), Qt::LeftButton);
        EXPECT_EQ(pages->currentWidget(), listing()->grid());
        testers.clear();
    }
}

TEST_F(MediaPanelTest, DropdownFollowsTheServersCollectionsAndShowsTheChosenOne) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    EXPECT_EQ(dropdownText(), "1: Demo clips|2: Stills");
    EXPECT_EQ(shownSlot(1, 4).data().toString(), "Countdown");
    ASSERT_NO_FATAL_FAILURE(selectSlots({1, 2}));

    // Slots 1 and 2 of the first collection are selected at this moment. Changing the collection
    // must drop them, or actions would apply to slots no longer in sight.
    dropdown()->setCurrentIndex(1);
    EXPECT_EQ(listing()->currentCollectionNumber(), 2);
    EXPECT_EQ(shownSlot(1, 4).data().toString(), "Logo");
    EXPECT_EQ(gridView()->rootIndex(), listView()->rootIndex());
    EXPECT_EQ(selectedText(), "") << "the other collection's selection stays";

    // Another client adds a collection, renames the shown one and removes it.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "add", "path": "/collections/5",
        "value": {"name": "Extra", "slots": {"3": {"name": "Bars again",
                                                   "contentUrl": "file:///bars.y4m"}}}}])"));
    // Collection 5 becomes row 2, so from here on row and number differ by more than one. The
    // shown collection must stay 2 in row 1 while the list grows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown()->count() == 3; },
                                tessarine::testing::patienceMs(10000)));
    EXPECT_EQ(dropdownText(), "1: Demo clips|2: Stills|5: Extra");
    EXPECT_EQ(listing()->currentCollectionNumber(), 2);
    EXPECT_EQ(dropdown()->currentIndex(), 1);
    // Renames the collection on show. The label changes from "2: Stills" to "2: Logos", and
    // neither the shown collection nor the current row may move because of it.
    ASSERT_NO_FATAL_FAILURE(
        serverPatch(R"([{"op": "replace", "path": "/collections/2/name", "value": "Logos"}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdownText() == "1: Demo clips|2: Logos|5: Extra"; },
                                tessarine::testing::patienceMs(10000)))
        << dropdownText();
    EXPECT_EQ(listing()->currentCollectionNumber(), 2);
    EXPECT_EQ(dropdown()->currentText(), "2: Logos");

    dropdown()->setCurrentIndex(2);
    EXPECT_EQ(listing()->currentCollectionNumber(), 5);
    EXPECT_EQ(shownSlot(3, 4).data().toString(), "Bars again");
    // Removes the collection while it is the one shown. Which of the two others takes its place is
    // left open: the checks below only ask that the drop-down and the listing agree and that the
    // number is 1 or 2.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "remove", "path": "/collections/5"}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown()->count() == 2; },
                                tessarine::testing::patienceMs(10000)));
    // What the drop-down names is what the listing shows.
    const int shown = listing()->currentCollectionNumber();
    EXPECT_EQ(dropdown()->currentData(CollectionSelectorModel::CollectionNumberRole).toInt(),
              shown);
    EXPECT_TRUE(shown == 1 || shown == 2) << shown;
}

TEST_F(MediaPanelTest, RenamingTheThirdRowRenamesCollectionFiveAtTheServer) {
    // Number 5 in row 2 keeps the row, the row plus one and the number all different, so a rename
    // sent to 2 or 3 by mistake cannot pass as one sent to 5.
    ASSERT_NO_FATAL_FAILURE(serverPatch(R"([{"op": "add", "path": "/collections/5",
        "value": {"name": "Extra", "slots": {}}}])"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return replicaLibrary() == serverLibrary(); },
                                tessarine::testing::patienceMs(10000)));
    ASSERT_NO_FATAL_FAILURE(showPanel());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown()->count() == 3; },
                                tessarine::testing::patienceMs(10000)));
    dropdown()->setCurrentIndex(2);
    ASSERT_EQ(listing()->currentCollectionNumber(), 5);

    // Enter without a change sends nothing.
    const size_t patchesBefore = libraryPatches().size();
    // The line edit exists only while the drop-down is editable. It opens with the bare name,
    // "Extra" and not "5: Extra", fully selected.
    listing()->header()->editCollectionName();
    ASSERT_TRUE(dropdown()->isEditable());
    QLineEdit* editor = dropdown()->lineEdit();
    EXPECT_EQ(editor->text(), "Extra");
    EXPECT_EQ(editor->selectedText(), "Extra");
    // Closes the editor without pushing an undo command. The patch count taken before this is
    // compared only after the second edit, where one more patch in total shows that this one sent
    // none.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(dropdown()->isEditable());
    EXPECT_EQ(session->getQUndoStack()->count(), 0);

    listing()->header()->editCollectionName();
    ASSERT_TRUE(dropdown()->isEditable());
    // Fetched again because QComboBox deletes its line edit when it stops being editable; the
    // earlier pointer is dangling by now.
    editor = dropdown()->lineEdit();
    // Typing replaces the selected text. If the editor opened without a selection, the result
    // would contain both names.
    QTest::keyClicks(editor, "Encore");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_FALSE(dropdown()->isEditable());
    // An editable QComboBox by default inserts text confirmed with Enter as a new row. The current
    // row staying at 2 shows that the rename did not move it.
    EXPECT_EQ(dropdown()->currentIndex(), 2);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return serverLibrary()["collections"]["5"]["name"] == "Encore"; },
                        tessarine::testing::patienceMs(10000)))
        << serverLibrary()["collections"].dump();
    EXPECT_EQ(serverLibrary()["collections"]["1"]["name"], "Demo clips");
    EXPECT_EQ(serverLibrary()["collections"]["2"]["name"], "Stills");
    EXPECT_EQ(libraryPatches().size(), patchesBefore + 1);
    // A separate wait from the one for the server: the label has to follow as well, with its
    // number in front of the new name.
    ASSERT_TRUE(QTest::qWaitFor([&] { return dropdown()->currentText() == "5: Encore"; },
                                tessarine::testing::patienceMs(10000)))
        << dropdown()->currentText().toStdString();
    EXPECT_EQ(listing()->currentCollectionNumber(), 5);
}

TEST_F(MediaPanelTest, ARememberedItemIsShownAndShownAgainAfterALibraryReset) {
    ASSERT_NO_FATAL_FAILURE(showPanel());
    struct Case {
        const char* name;
        MediaItemIdentifier item;
        int collection;
        std::string selected;
        bool warned;
    };
    // An unknown collection and an invalid identifier look alike on screen, as both fall back to
    // collection 1 with nothing selected. The warning tells them apart: number 9 is well formed
    // and passes quietly, number 0 is reported.
    const Case cases[] = {
        {"collection", CollectionIdentifier{2}, 2, "", false},
        {"slot", SlotIdentifier{1, 3}, 1, "1/3", false},
        {"slot of the second collection", SlotIdentifier{2, 2}, 2, "2/2", false},
        {"collection without a row", CollectionIdentifier{9}, 1, "", false},
        {"slot of a collection without a row", SlotIdentifier{9, 1}, 1, "", false},
        {"invalid slot", SlotIdentifier{0, 3}, 1, "", true},
        {"invalid playlist", PlaylistIdentifier{0}, 1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts on collection 2 with slot 1 selected, so a result of collection 1, or
        // of no selection, is a change and not a leftover. The warnings are cleared after this
        // setup, so only those of selectMediaItem count.
        dropdown()->setCurrentIndex(1);
        ASSERT_NO_FATAL_FAILURE(selectSlots({1}));
        warnings.lines.clear();
        listing()->selectMediaItem(c.item);
        EXPECT_EQ(listing()->currentCollectionNumber(), c.collection);
        EXPECT_EQ(dropdown()->currentData(CollectionSelectorModel::CollectionNumberRole).toInt(),
                  c.collection);
        EXPECT_EQ(selectedText(), c.selected);
        // contains() on a string list compares whole entries, so the warning must be exactly this
        // text.
        EXPECT_EQ(warnings.lines.contains("Invalid media identifier"), c.warned)
            << warnings.lines.join('\n').toStdString();
    }

    // A playlist is remembered and changes nothing shown.
    listing()->selectMediaItem(SlotIdentifier{2, 2});
    // The playlist takes the slot's place as the remembered item although the slot stays selected.
    // That is why the slot is chosen once more before the reset below.
    listing()->selectMediaItem(PlaylistIdentifier{1});
    EXPECT_EQ(selectedText(), "2/2");

    // The slot is remembered: a reset of the library shows it again.
    listing()->selectMediaItem(SlotIdentifier{2, 2});
    // The spy is in place before the library is requested, so the reset cannot be missed. Waiting
    // for it matters: "2/2" is already selected, and without the wait the next check would pass on
    // the old selection. A reset clears selections, so the one seen afterwards has been made
    // again.
    QSignalSpy resets(session->mediaLibraryModel(), &QAbstractItemModel::modelReset);
    api->requestMediaLibrary();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !resets.isEmpty(); }, tessarine::testing::patienceMs(10000)));
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedText() == "2/2"; },
                                tessarine::testing::patienceMs(10000)))
        << selectedText();
    // The collection has to come back along with the slot, in the listing and in the drop-down
    // alike.
    EXPECT_EQ(listing()->currentCollectionNumber(), 2);
    EXPECT_EQ(dropdown()->currentText(), "2: Stills");
    EXPECT_EQ(shownSlot(1, 4).data().toString(), "Logo");
}

} // namespace
} // namespace tessarine::test
