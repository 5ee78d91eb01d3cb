// The playlists tab: its rows follow the server's playlists, "PLAYLIST" creates the next
// playlist and opens its name, "EDIT" opens the selected playlist in the preview editor,
// "REMOVE" asks first, the menu follows what the row can do, and the columns fit the counts.
#include "playlists_tab_fixture.h"

#include "common/media/guiplaylist.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/zvaction.h"
#include "support/patience.h"

#include <QtGui/QAction>
#include <QtTest/QSignalSpy>

namespace tessarine::test {
namespace {

TEST_F(PlaylistsTabTest, ListsEveryPlaylistInNumberOrderAndFollowsTheServer) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    // Playlist 9 was renamed by the fixture's probes.
    const std::string probe = playlistProvider()->playlist(9)->getName().toStdString();
    // The label contains the number itself, so "1:1: Show:4" reads as playlist 1, label "1: Show",
    // count 4. The name of playlist 9 comes from the replica instead of a literal.
    EXPECT_EQ(rowsText(), "1:1: Show:4 2:2: Other:2 9:9: " + probe +
                              ":0 20:20: Full:1 21:21: Tight:3 22:22: Last:2");
    // Object names count positions from 0, not playlist numbers: playlist 9 is the third row and
    // therefore ends in "row-2".
    const QList<PlaylistRow*> rows = view()->rows();
    for (int i = 0; i < rows.size(); ++i)
        EXPECT_EQ(rows[i]->objectName(),
                  QStringLiteral("mediaPanelWidget-playlists-list-row-") + QString::number(i));
    // Like the selection, these markers are compared as text.
    EXPECT_EQ(rows.first()->property("firstitem").toString(), QStringLiteral("true"));
    EXPECT_EQ(rows.last()->property("lastitem").toString(), QStringLiteral("true"));
    EXPECT_FALSE(part<CollapseButton>(row(9), "-collapse")->isEnabled());
    EXPECT_TRUE(part<CollapseButton>(row(1), "-collapse")->isEnabled());
    // The duration is the table's, as a clock time.
    const QString duration = part<ZvLabel>(row(1), "-duration")->text();
    // Only the shape of the text is checked, since the duration depends on the library's entries;
    // exact conversions are covered by the test of a single row.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d\\.\\d\\d\\d$"))
                    .match(duration)
                    .hasMatch())
        << duration.toStdString();

    // Another client renames playlist 2, fills playlist 9 and adds playlist 30.
    ASSERT_NO_FATAL_FAILURE(serverPatch(
        R"([{"op": "replace", "path": "/playlists/2/name", "value": "Renamed"},
            {"op": "add", "path": "/playlists/9/entries/1.0",
             "value": {"mediaUrl": "core://collections/1/slots/1"}},
            {"op": "add", "path": "/playlists/30", "value": {"name": "Thirty", "entries": {}}}])"));
    // The whole text is compared at each poll, so the wait ends only when all three changes of the
    // patch have arrived. Playlist 30 has to come last, after 22. On a timeout the text last seen
    // is printed.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return rowsText() == "1:1: Show:4 2:2: Renamed:2 9:9: " + probe +
                                     ":1 20:20: Full:1 21:21: Tight:3 22:22: Last:2 30:30: "
                                     "Thirty:0";
        },
        tessarine::testing::patienceMs(10000)))
        << rowsText();
    // Playlist 9 had no entries and a disabled button at the start; its first entry has to enable
    // it without the tab being shown again.
    EXPECT_TRUE(part<CollapseButton>(row(9), "-collapse")->isEnabled());
}

TEST_F(PlaylistsTabTest, NewPlaylistTakesTheNextNumberAndOpensItsName) {
    struct Case {
        const char* name;
        std::string library;
        std::string after;
        int number;
    };
    // Wraps the given playlist members in a complete library, so each case spells out only the
    // part that matters.
    const auto libraryOf = [](const std::string& playlists) {
        return R"({"collections": {}, "cuegroups": {}, "playlists": {)" + playlists + "}}";
    };
    // The next number is one above the highest, not the first gap: with playlists 1 and 5 the new
    // one is 6, not 2. An empty library starts at 1, and the number is repeated in the default
    // name.
    const Case cases[] = {
        {"no playlists", libraryOf(""), "1:New playlist 1[]", 1},
        {"playlists 1 and 5", libraryOf(R"("1": {"name": "A", "entries": {}},
                                            "5": {"name": "B", "entries": {}})"),
         "1:A[] 5:B[] 6:New playlist 6[]", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The library is replaced before the tab is shown, because showTab() waits until the view
        // has as many rows as the library table.
        ASSERT_NO_FATAL_FAILURE(startFrom(c.library));
        ASSERT_NO_FATAL_FAILURE(showTab());
        PushButton* add = tab->controls()->addButton();
        ASSERT_TRUE(add->isEnabled());
        QTest::mouseClick(add, Qt::LeftButton);
        EXPECT_EQ(awaitSection("playlists", c.after), "");
        // The server having the playlist does not mean that its row exists yet. The row is
        // therefore looked up at each poll and tested for null before its editor is asked for.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                PlaylistRow* created = row(c.number);
                return created && editing(created);
            },
            tessarine::testing::patienceMs(10000)));
        StringEdit* editor = part<StringEdit>(row(c.number), "-editor");
        // The whole default name is selected and the editor has the focus, so the operator can
        // type the real name straight away.
        EXPECT_EQ(editor->selectedText(),
                  QStringLiteral("New playlist ") + QString::number(c.number));
        EXPECT_TRUE(editor->hasFocus());
        // Opening the name ends the selection: nothing to edit or remove while typing.
        EXPECT_FALSE(tab->controls()->editButton()->isEnabled());
        // Both are cleared for the next case: the tab goes before startFrom() changes the library
        // beneath it, and the stack must not keep commands that refer to the old library.
        tab.reset();
        stack->clear();
    }
}

// The replica can hold a playlist that the table does not show yet (its change is on its way):
// the number the table offers is then taken, the command refused and nothing is sent or
// awaited.
TEST_F(PlaylistsTabTest, ANewPlaylistWhoseNumberIsTakenIsNotSent) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    MediaLibrary* library = session->getMediaLibrary();
    // The last number in the table is 22, so the button will offer 23. The playlist is put
    // straight into the replica, which leaves the table unaware of it and makes exactly that
    // number collide.
    library->playlists.insert(23, Playlist("Arriving", {}));
    // Taken after the local insertion, so the comparison at the end is about the click alone.
    const nlohmann::json before = serverLibrary();
    const int commandsBefore = stack->count();
    QTest::mouseClick(tab->controls()->addButton(), Qt::LeftButton);
    // Takes the local playlist out again, as the server never had it; the replica then matches the
    // server for the rest of the test.
    library->playlists.remove(23);
    EXPECT_EQ(stack->count(), commandsBefore);
    EXPECT_TRUE(warnings.lines.join('\n').contains(QLatin1String("Unable to add playlist")))
        << warnings.lines.join('\n').toStdString();
    EXPECT_EQ(serverLibrary(), before);
}

TEST_F(PlaylistsTabTest, EditOpensTheSelectedPlaylistInThePreviewEditor) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistsControls* controls = tab->controls();
    // Nothing is selected when the tab opens, so there is no playlist the button could act on
    // until a row is clicked.
    EXPECT_FALSE(controls->editButton()->isEnabled());
    clickRow(row(21));
    ASSERT_TRUE(controls->editButton()->isEnabled());
    QTest::mouseClick(controls->editButton(), Qt::LeftButton);
    // The editor switches to the playlist at once, while its three entries may arrive later; only
    // the latter are waited for.
    EXPECT_EQ(previewEditor()->playlistNumber(), 21u);
    ASSERT_TRUE(QTest::qWaitFor([&] { return previewEditor()->rowCount() == 3; },
                                tessarine::testing::patienceMs(5000)));
    // Opening the playlist for editing ends its selection in the tab.
    EXPECT_EQ(selectedProperty(row(21)), QStringLiteral("false"));
}

TEST_F(PlaylistsTabTest, RemoveAsksFirstAndCancellingSelectsThePlaylistAgain) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistsControls* controls = tab->controls();
    clickRow(row(2));
    QTest::mouseClick(controls->removeButton(), Qt::LeftButton);
    // Asked for after the click and checked for null. The pointer is kept for the second question
    // below, so the controls have to reuse the dialog instead of making a new one each time.
    ConfirmationDialog* dialog = controls->confirmationDialog();
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    EXPECT_EQ(dialog->objectName(), QStringLiteral("playlist-confirmation"));

    QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // Cancelling has to leave the row selected; otherwise the button would have nothing to remove
    // and the second attempt below could not start without another click on the row.
    EXPECT_EQ(selectedProperty(row(2)), QStringLiteral("true"));
    EXPECT_TRUE(controls->removeButton()->isEnabled());
    EXPECT_TRUE(serverLibrary()["playlists"].contains("2"));

    QTest::mouseClick(controls->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
    QTest::mouseClick(dialog->acceptButton(), Qt::LeftButton);
    // The server must lose the playlist first; the view follows, going from six rows to five.
    ASSERT_TRUE(waitFor([&] {
        const nlohmann::json library = serverLibrary();
        return library.is_object() && !library["playlists"].contains("2");
    }));
    ASSERT_TRUE(waitForRowCount(5));
    EXPECT_EQ(row(2), nullptr);
    // The removed row cannot keep the focus, so it has to land on a button that remains usable
    // without a selection. focusWidget() gives the tab's own focus child, whether or not its
    // window is active.
    EXPECT_EQ(tab->focusWidget(), controls->addButton());
}

TEST_F(PlaylistsTabTest, TheMenuOffersWhatThePlaylistAllows) {
    struct Case {
        const char* name;
        int playlist;
        bool expanded;
        // Visible and enabled, in the order Expand, Collapse, Rename, Remove.
        const char* state;
    };
    // Each pair is V or h for visible or hidden, then E or - for enabled or disabled. Expand and
    // Collapse replace each other: playlist 1 shows "VE h-" when closed and "h- VE" when open.
    // Playlist 9 has nothing to expand, so Expand stays visible but disabled, while renaming and
    // removing need no entries.
    const Case cases[] = {
        {"nothing selected", -1, false, "V- h- V- V-"},
        {"no entries", 9, false, "V- h- VE VE"},
        {"collapsed", 1, false, "VE h- VE VE"},
        {"expanded", 1, true, "h- VE VE VE"},
    };
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistsMenu* menu = tab->menu();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case without a playlist passes -1, for which there is no row to look up. The
        // expansion is set before the menu opens, as the menu has to reflect the state it finds
        // then.
        if (c.playlist > 0)
            row(c.playlist)->setExpanded(c.expanded);
        tab->displayContextMenu(c.playlist);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
        std::string state;
        for (const char* action :
             {"-Expand-Action", "-Collapse-Action", "-Rename-Action", "-Remove-Action"}) {
            const auto* a = menu->findChild<QAction*>(menu->objectName() + QLatin1String(action));
            ASSERT_NE(a, nullptr) << action;
            state += std::string(state.empty() ? "" : " ") + (a->isVisible() ? "V" : "h") +
                     (a->isEnabled() ? "E" : "-");
        }
        EXPECT_EQ(state, c.state);
        // Hidden again so that the next case waits for a fresh opening and not for a menu that is
        // still on screen.
        menu->hide();
    }
}

TEST_F(PlaylistsTabTest, ChoosingRenameKeepsTheEditorWhileDismissingSelectsAgain) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistsMenu* menu = tab->menu();
    clickRow(row(20));
    tab->displayContextMenu(20);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::keyClick(menu, Qt::Key_Escape);
    // Escape chooses nothing, so the row must become selected again. This is awaited because it
    // need not happen within the key press itself.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedProperty(row(20)) == "true"; },
                                tessarine::testing::patienceMs(5000)));

    tab->displayContextMenu(20);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    auto* rename = menu->findChild<QAction*>(QStringLiteral("playlists-contextmenu-Rename-Action"));
    // The entry is chosen with the keyboard instead of being triggered directly, so that the menu
    // closes the way it does for an operator. The order of closing and renaming is what this test
    // is about.
    menu->setActiveAction(rename);
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return !menu->isVisible(); }, tessarine::testing::patienceMs(5000)));
    ASSERT_TRUE(editing(row(20)));
    // The menu's closing does not take the row back from its editor.
    QCoreApplication::processEvents();
    // Checked a second time after the pending events have run: a selection that was put off until
    // after the menu closed would end the editing only now, and the first check would have missed
    // it.
    EXPECT_TRUE(editing(row(20)));
    EXPECT_EQ(selectedProperty(row(20)), QStringLiteral("false"));
}

TEST_F(PlaylistsTabTest, TheMenuExpandsAndCollapsesRows) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PlaylistsMenu* menu = tab->menu();
    // The number given here is the playlist that the menu acts on. It stays the same for both
    // calls below, as the menu is not opened anew between them.
    tab->displayContextMenu(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->doExpand();
    EXPECT_TRUE(row(1)->isExpanded());
    // The view answers by playlist number and the row for itself; both have to agree.
    EXPECT_TRUE(view()->isExpanded(1));
    menu->doCollapse();
    EXPECT_FALSE(row(1)->isExpanded());
    menu->hide();
}

TEST_F(PlaylistsTabTest, TheCountColumnFitsTheLargestCount) {
    struct Case {
        const char* name;
        int entries;
        int countWidth;
    };
    // Medium text: padding 6, 11 points a digit.
    const Case cases[] = {{"up to 9 entries", 9, 17}, {"100 entries", 100, 39}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two playlists of the library table: the long one and an empty one.
        QStandardItemModel table(2, 7);
        // The empty playlist has a count of one digit, yet its cell has to be as wide as that of
        // the long one, since all rows share the column.
        const std::pair<int, int> playlists[] = {{1, c.entries}, {2, 0}};
        // This row is an index and hides the fixture's row() within the loop. The columns are
        // filled in the same order as in playlistTable().
        for (int row = 0; row < 2; ++row) {
            const auto [number, entries] = playlists[row];
            table.setData(table.index(row, 1), QString::number(number) + QStringLiteral(": P"));
            table.setData(table.index(row, 2), 1.0);
            table.setData(table.index(row, 3), entries);
            table.setData(table.index(row, 4), number);
            table.setData(table.index(row, 5), QStringLiteral("P"));
        }
        // Declared between the table and the view, so that on leaving the loop body the view goes
        // first, then the proxy, then the table it reads from.
        QSortFilterProxyModel proxy;
        proxy.setSourceModel(&table);
        PlaylistsView view;
        view.setObjectNames(QStringLiteral("list"));
        view.resize(500, 400);
        view.setModel(&proxy);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        PlaylistsHeader* header = view.header();
        // One digit gives 6 + 11 = 17 and three digits give 6 + 3 * 11 = 39. The width is awaited,
        // as the header may settle only after the view has been shown.
        ASSERT_TRUE(QTest::qWaitFor([&] { return header->sectionSize(3) == c.countWidth; },
                                    tessarine::testing::patienceMs(5000)))
            << header->sectionSize(3);
        // The duration column does not depend on the counts, so its width is the same in both
        // cases.
        EXPECT_EQ(header->sectionSize(2), 93);
        EXPECT_EQ(header->height(), 24);
        ASSERT_EQ(view.rows().size(), 2);
        // The cells of each row are compared with the header's widths, because the columns line up
        // only if both use the same ones.
        for (const PlaylistRow* r : view.rows()) {
            EXPECT_EQ(part<ZvLabel>(r, "-count")->width(), c.countWidth);
            EXPECT_EQ(part<ZvLabel>(r, "-duration")->width(), 93);
        }
        // A view too narrow for the fixed columns keeps the widths it has.
        const int nameWidth = header->sectionSize(1);
        // Ten less than the fixed part: for the first case 24 + 17 + 93 = 134, so the view gets
        // 124. Nothing is left for the name, and a width computed by subtraction would be
        // negative.
        view.resize(24 + c.countWidth + 93 - 10, 400);
        // Called directly so that the result can be checked at once, without waiting for the
        // resize to be handled.
        view.updateHeader();
        EXPECT_EQ(header->sectionSize(1), nameWidth);
        EXPECT_EQ(header->sectionSize(3), c.countWidth);
    }
}

TEST_F(PlaylistsTabTest, TheReadOnlyTabOnlyExpandsAndCollapses) {
    ASSERT_NO_FATAL_FAILURE(showTab(PlaylistTabConfig{false, false}));
    // The controls must not exist at all, rather than being merely hidden, which is why the
    // children of the tab are searched as well.
    EXPECT_EQ(tab->controls(), nullptr);
    EXPECT_EQ(tab->findChild<PlaylistsControls*>(), nullptr);
    PlaylistsMenu* menu = tab->menu();
    const nlohmann::json before = serverLibrary();
    const int commandsBefore = stack->count();

    QTest::mouseDClick(part<QWidget>(row(1), "-name"), Qt::LeftButton);
    EXPECT_FALSE(editing(row(1)));
    tab->displayContextMenu(1);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    menu->doExpand();
    EXPECT_TRUE(row(1)->isExpanded());
    // Calls the handlers directly, past whatever the menu shows or disables, so they have to
    // refuse by themselves in a read-only tab.
    menu->doRename();
    menu->doRemove();
    menu->hide();
    EXPECT_FALSE(editing(row(1)));
    // No command on the stack and an unchanged library together show that neither call had an
    // effect, locally or on the server.
    EXPECT_EQ(stack->count(), commandsBefore);
    EXPECT_EQ(serverLibrary(), before);
}

TEST_F(PlaylistsTabTest, AddIsOnlyOfferedWhileConnected) {
    ASSERT_NO_FATAL_FAILURE(showTab());
    PushButton* add = tab->controls()->addButton();
    EXPECT_TRUE(add->isEnabled());
    // The signals are emitted by hand and the loopback server keeps running, so only the tab's
    // reaction is tested. The button is checked right after each signal, so it has to follow
    // without a turn of the event loop.
    Q_EMIT provider->serverDisconnected(QStringLiteral("127.0.0.1"), true);
    EXPECT_FALSE(add->isEnabled());
    Q_EMIT provider->serverConnected(QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(add->isEnabled());
}

} // namespace
} // namespace tessarine::test
