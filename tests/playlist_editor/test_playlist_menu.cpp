// The preview editor's context menu against the loopback server: which actions the selection
// and the room around it enable, and what each action does to the server's library (moves,
// removal and clearing after their questions, renumbering with its error texts) or to the
// preview feed (preview, double click).
#include "playlist_editor_fixture.h"

#include "common/models/playlistmodel.h"
#include "common/playlists/playlistendactioneditor.h"
#include "common/playlists/playlistmenu.h"
#include "common/widgets/confirmationdialog.h"
#include "common/widgets/pushbutton.h"
#include "common/widgets/stringedit.h"
#include "common/widgets/textinputdialog.h"
#include "common/widgets/zvlabel.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QWindow>
#include <QtTest/QTest>

namespace tessarine::test {
namespace {

// Press, release, double click, release, as the window system delivers a double click.
void doubleClick(QWidget* target, QPoint at) {
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                              QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
        const bool down = type != QEvent::MouseButtonRelease;
        QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton,
                          down ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

const QStringList kActions = {"Preview", "Renumber", "MoveUp", "MoveDown",
                              "Remove",  "Rename",   "Clear"};

class PlaylistMenuOnServer : public PlaylistWidgetTest {
protected:
    void SetUp() override {
        PlaylistWidgetTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        editor = makeEditor(PlaybackViewMode::Preview);
        ASSERT_NE(editor->menu(), nullptr);
        ASSERT_NO_FATAL_FAILURE(showPreview(1));
        ASSERT_EQ(rowText(previewEditor()), "1 2 3 4");
    }
    void TearDown() override {
        editor.reset();
        PlaylistWidgetTest::TearDown();
    }

    QAction* action(const QString& name) {
        return editor->menu()->findChild<QAction*>("playlistEditor-PlaylistMenu-" + name +
                                                   "-Action");
    }
    // The menu as the operator opens it: the names of its enabled actions.
    std::string enabledActions() {
        editor->openContextMenu();
        EXPECT_TRUE(editor->menu()->isVisible());
        QStringList enabled;
        for (const QString& name : kActions) {
            QAction* each = action(name);
            EXPECT_NE(each, nullptr) << name.toStdString();
            if (each && each->isEnabled())
                enabled << name;
        }
        editor->menu()->hide();
        return enabled.join(' ').toStdString();
    }
    // Opens the menu and picks the action, as a click on it would.
    void choose(const QString& name) {
        editor->openContextMenu();
        QAction* chosen = action(name);
        ASSERT_NE(chosen, nullptr);
        ASSERT_TRUE(chosen->isEnabled()) << name.toStdString();
        editor->menu()->hide();
        chosen->trigger();
    }

    // The slots the served playlist plays, in entry order: "1 2 4 3".
    std::string servedSlots(const std::string& playlist) {
        std::string text;
        const QStringList entries =
            QString::fromStdString(servedEntries(playlist)).split(' ', Qt::SkipEmptyParts);
        for (const QString& entry : entries) {
            const std::string media = servedMedia(playlist, entry.toStdString());
            text += (text.empty() ? "" : " ") + media.substr(media.rfind('/') + 1);
        }
        return text;
    }
    // The texts of the dialog's labels that are shown.
    std::string serverEntryField(const std::string& entry, const std::string& field) {
        const nlohmann::json library = serverLibrary();
        const nlohmann::json::json_pointer at("/playlists/1/entries/" + entry + "/" + field);
        return library.contains(at) ? library[at].get<std::string>() : "none";
    }
    static QStringList shownTexts(QWidget* dialog) {
        QStringList texts;
        for (ZvLabel* label : dialog->findChildren<ZvLabel*>())
            if (label->isVisibleTo(dialog) && !label->text().isEmpty())
                texts << label->text();
        return texts;
    }
    static QString shownError(TextInputDialog* dialog) {
        auto* error = dialog->findChild<ZvLabel*>(QStringLiteral("errorText"));
        return error && error->isVisibleTo(dialog) ? error->text() : QString();
    }
    std::string selectedText() {
        std::string text;
        for (const QModelIndex& index : editor->getSelectedIndexes())
            text += (text.empty() ? "" : " ") + index.data().toString().toStdString();
        return text;
    }

    std::unique_ptr<PlaylistEditor> editor;
};

TEST_F(PlaylistMenuOnServer, ActionsFollowTheSelectionAndTheRoomAroundIt) {
    // Playlist 21 holds 1.0, 1.1 and 1.2 (no number between them); 22 ends at the highest
    // address; 20 has a single entry; 9 is empty.
    struct Case {
        unsigned int playlist;
        QStringList selected;
        const char* enabled;
    };
    const Case cases[] = {
        {1, {}, "Rename Clear"},
        {1, {"1"}, "Preview Renumber MoveDown Remove Rename Clear"},
        {1, {"4"}, "Preview Renumber MoveUp Remove Rename Clear"},
        {1, {"2", "3"}, "Renumber MoveUp MoveDown Remove Rename Clear"},
        {1, {"1", "4"}, "Renumber Remove Rename Clear"},
        {21, {"1.2"}, "Preview Renumber Remove Rename Clear"},
        {21, {"1"}, "Preview Renumber Remove Rename Clear"},
        {21, {"1.1"}, "Preview Renumber MoveUp MoveDown Remove Rename Clear"},
        {22, {"2147483647.2147483646"}, "Preview Renumber Remove Rename Clear"},
        {20, {"1.2147483646"}, "Preview Renumber Remove Rename Clear"},
        {9, {}, "Rename"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(showPreview(c.playlist));
        select(*editor, c.selected);
        ASSERT_EQ(editor->getSelectedIndexes().size(), c.selected.size())
            << c.playlist << " " << c.selected.join(',').toStdString();
        EXPECT_EQ(enabledActions(), c.enabled)
            << c.playlist << " " << c.selected.join(',').toStdString();
    }
}

// A right click as the window system delivers it (a press, then the context menu event that
// the press brings, then the release) selects the row under it and opens the menu at the
// pointer, on every column: also on those whose editor opens as the row becomes current.
TEST_F(PlaylistMenuOnServer, ARightClickOnARowSelectsItAndOpensTheMenuThere) {
    PlaylistView* table = view(*editor);
    QWindow* window = editor->windowHandle();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    struct Case {
        const char* name;
        int column;
        const char* address;
    };
    for (const Case& c : {Case{"media", PlaylistModel::MediaColumn, "3"},
                          Case{"address", PlaylistModel::NumberColumn, "2"},
                          Case{"thumbnail", PlaylistModel::ThumbnailColumn, "4"},
                          Case{"end action", PlaylistModel::EndActionColumn, "1"},
                          Case{"transition", PlaylistModel::TransitionColumn, "3"}}) {
        SCOPED_TRACE(c.name);
        select(*editor, {});
        const QRect cell =
            table->visualRect(previewEditor()->index(rowOf(previewEditor(), c.address), c.column));
        ASSERT_TRUE(table->viewport()->rect().contains(cell.center()));
        const QPoint inWindow = table->viewport()->mapTo(editor.get(), cell.center());
        // The pointer is where it clicks; the offscreen screen's cursor only moves when told.
        QCursor::setPos(editor->mapToGlobal(inWindow));
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, inWindow);
        ASSERT_TRUE(waitFor([&] { return editor->menu()->isVisible(); }));
        EXPECT_EQ(editor->menu()->pos(), editor->mapToGlobal(inWindow));
        EXPECT_EQ(selectedText(), c.address);
        EXPECT_TRUE(action("Remove")->isEnabled());
        editor->menu()->hide();
        // An editor the click opened goes, so that the next click meets the table.
        table->setCurrentIndex(QModelIndex());
    }
}

TEST_F(PlaylistMenuOnServer, MovesReachTheServerAndKeepTheEntriesOrder) {
    ASSERT_EQ(servedSlots("1"), "1 2 4 3");
    select(*editor, {"3"});
    choose("MoveUp");
    ASSERT_TRUE(waitFor([&] { return servedSlots("1") == "1 4 2 3"; })) << servedSlots("1");
    // The entry took a number between its new neighbours; the table restores the selection
    // on the entry before the address that went.
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()) == "1 1.100 2 4"; }))
        << rowText(previewEditor());
    ASSERT_TRUE(waitFor([&] { return selectedText() == "2"; })) << selectedText();

    // Down from there: below entry 2.
    select(*editor, {"1.100"});
    choose("MoveDown");
    ASSERT_TRUE(waitFor([&] { return servedSlots("1") == "1 2 4 3"; })) << servedSlots("1");
    EXPECT_EQ(servedMedia("1", "1.100"), "none");

    // Two entries together keep their order.
    ASSERT_TRUE(waitFor([&] { return replicaLibrary() == serverLibrary(); }));
    ASSERT_TRUE(waitFor([&] { return previewEditor()->rowCount() == 4; }));
    select(*editor, {previewEditor()->index(2, 0).data().toString(),
                     previewEditor()->index(3, 0).data().toString()});
    choose("MoveUp");
    ASSERT_TRUE(waitFor([&] { return servedSlots("1") == "1 4 3 2"; })) << servedSlots("1");
}

TEST_F(PlaylistMenuOnServer, RemoveAsksFirstNamingOneEntryOrSeveral) {
    select(*editor, {"2"});
    choose("Remove");
    ConfirmationDialog* dialog = editor->removeDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "playlistEditor-remove-confirmation");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(shownTexts(dialog), QStringList({"Remove playlist entry",
                                               "Are you sure you want to remove selected entry?"}));
    EXPECT_EQ(dialog->acceptButton()->text(), "REMOVE");
    // Cancelled: nothing is sent.
    dialog->cancelButton()->click();
    EXPECT_FALSE(dialog->isVisible());

    select(*editor, {"2", "4"});
    choose("Remove");
    EXPECT_EQ(editor->removeDialog(), dialog);
    EXPECT_EQ(shownTexts(dialog),
              QStringList({"Remove playlist entries",
                           "Are you sure you want to remove selected entries?"}));
    EXPECT_EQ(servedEntries("1"), "1.0 2.0 3.0 4.0");
    dialog->acceptButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    ASSERT_TRUE(waitFor([&] { return servedEntries("1") == "1.0 3.0"; })) << servedEntries("1");
    EXPECT_EQ(servedSlots("1"), "1 4");
    // What stays selected is the entry before the first removed one.
    ASSERT_TRUE(waitFor([&] { return selectedText() == "1"; })) << selectedText();
}

TEST_F(PlaylistMenuOnServer, ClearAsksFirstAndEmptiesOnlyTheShownPlaylist) {
    choose("Clear");
    ConfirmationDialog* dialog = editor->clearDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "playlistEditor-clear-confirmation");
    EXPECT_EQ(shownTexts(dialog),
              QStringList({"Clear playlist", "Are you sure you clear playlist?"}));
    EXPECT_EQ(dialog->acceptButton()->text(), "CLEAR");
    dialog->cancelButton()->click();
    EXPECT_EQ(servedEntries("1"), "1.0 2.0 3.0 4.0");

    choose("Clear");
    dialog->acceptButton()->click();
    ASSERT_TRUE(waitFor([&] { return servedEntries("1").empty(); })) << servedEntries("1");
    EXPECT_EQ(servedName("1"), "Show");
    EXPECT_EQ(servedEntries("2"), "1.0 2.0");
    ASSERT_TRUE(waitFor([&] { return previewEditor()->rowCount() == 0; }));
    EXPECT_EQ(enabledActions(), "Rename");
}

TEST_F(PlaylistMenuOnServer, PreviewAndDoubleClicksPlayOnPreviewExceptOnTheEndAction) {
    ASSERT_TRUE(waitFor([&] { return !constrained("preview"); }));
    QStringList played;
    QObject watching;
    QObject::connect(previewFeed.data(), &GUIFeed::mediaChanged, &watching,
                     [&] { played << previewFeed->media(); });
    select(*editor, {"3"});
    choose("Preview");
    ASSERT_TRUE(waitFor([&] { return previewFeed->media() == "core://playlists/1/entries/3.0"; }))
        << previewFeed->media().toStdString();

    // A double click on the end action opens its editor and plays nothing; on the media it
    // plays that entry.
    PlaylistView* table = view(*editor);
    const auto cell = [&](const char* address, int column) {
        return table->visualRect(previewEditor()->index(rowOf(previewEditor(), address), column))
            .center();
    };
    doubleClick(table->viewport(), cell("4", 1));
    ASSERT_TRUE(waitFor([&] { return table->findChild<PlaylistEndActionEditor*>() != nullptr; }));
    Q_EMIT table->findChild<PlaylistEndActionEditor*>()->cancelled();
    ASSERT_TRUE(waitFor([&] { return table->findChild<PlaylistEndActionEditor*>() == nullptr; }));
    doubleClick(table->viewport(), cell("2", 6));
    ASSERT_TRUE(waitFor([&] { return previewFeed->media() == "core://playlists/1/entries/2.0"; }))
        << previewFeed->media().toStdString();
    EXPECT_FALSE(played.contains("core://playlists/1/entries/4.0"))
        << played.join(' ').toStdString();
    EXPECT_EQ(serverEntryField("4.0", "endAction"), "stop");
}

TEST_F(PlaylistMenuOnServer, RenumberOpensWithTheSelectionAndTheNextFreeNumber) {
    // Entry 12.5 last: the next number is 14 (12.5 + 1 rounded away from zero).
    ASSERT_NO_FATAL_FAILURE(serverPatch(
        R"([{"op": "add", "path": "/playlists/1/entries/12.5",
             "value": {"mediaUrl": "core://collections/1/slots/1"}}])"));
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()) == "1 2 3 4 12.5"; }))
        << rowText(previewEditor());
    select(*editor, {"1", "2", "3", "12.5"});
    choose("Renumber");
    TextInputDialog* dialog = editor->renumberDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->objectName(), "playlist-Renumber-Dialog");
    ASSERT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->getInput(0)->text(), "1-3,12.5");
    EXPECT_EQ(dialog->getInput(1)->text(), "14");
    EXPECT_FALSE(dialog->getInputHelp(0)->isVisibleTo(dialog));
    EXPECT_FALSE(dialog->getInputHelp(1)->isVisibleTo(dialog));
    EXPECT_EQ(shownError(dialog), "");
    dialog->close();

    // Last entry 12: 13.
    ASSERT_NO_FATAL_FAILURE(serverPatch(
        R"([{"op": "remove", "path": "/playlists/1/entries/12.5"},
            {"op": "add", "path": "/playlists/1/entries/12.0",
             "value": {"mediaUrl": "core://collections/1/slots/1"}}])"));
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()) == "1 2 3 4 12"; }))
        << rowText(previewEditor());
    select(*editor, {"1", "2", "3", "12"});
    choose("Renumber");
    EXPECT_EQ(dialog->getInput(0)->text(), "1-3,12");
    EXPECT_EQ(dialog->getInput(1)->text(), "13");
}

TEST_F(PlaylistMenuOnServer, RenumberErrorsKeepTheDialogOpenAndSendNothing) {
    select(*editor, {"1", "2", "4"});
    choose("Renumber");
    TextInputDialog* dialog = editor->renumberDialog();
    ASSERT_TRUE(dialog && dialog->isVisible());
    EXPECT_EQ(dialog->getInput(0)->text(), "1-2,4");
    EXPECT_EQ(dialog->getInput(1)->text(), "5");
    const nlohmann::json before = serverLibrary();
    const size_t patches = libraryPatches().size();
    struct Case {
        const char* from;
        const char* to;
        const char* error;
        int marked; // the input marked as wrong, or -1
    };
    const Case cases[] = {
        {"1-2,4", "abc", "Invalid slot number given for first slot.", 1},
        {"1-2,4", "-3", "Invalid slot number given for first slot.", 1},
        {"1-2,4", "", "Invalid slot number given for first slot.", 1},
        {"7", "10", "Given slot(s) not found.", 0},
        {"1-4", "2147483647.2147483647", "Not enough space for renumbering.", 1},
        // 3 is taken by an entry that is not renumbered.
        {"1", "3", "An error occured while renumbering.", -1},
    };
    for (const Case& c : cases) {
        // A fresh dialog per case: marks stay on an input until it is shown anew.
        for (int input : {0, 1})
            dialog->getInput(input)->setProperty("state", QString());
        dialog->getInput(0)->setText(c.from);
        dialog->getInput(1)->setText(c.to);
        dialog->acceptButton()->click();
        EXPECT_TRUE(dialog->isVisible()) << c.from << " -> " << c.to;
        EXPECT_EQ(shownError(dialog), c.error) << c.from << " -> " << c.to;
        for (int input : {0, 1})
            EXPECT_EQ(dialog->getInput(input)->property("state").toString() == "error",
                      input == c.marked)
                << c.from << " -> " << c.to << " input " << input;
    }
    EXPECT_EQ(libraryPatches().size(), patches);
    EXPECT_EQ(serverLibrary(), before);

    // Corrected: sent, and the dialog closes.
    dialog->getInput(0)->setText("1-2,4");
    dialog->getInput(1)->setText("10");
    dialog->acceptButton()->click();
    EXPECT_FALSE(dialog->isVisible());
    // The first goes to the start, the others follow it within its number.
    ASSERT_TRUE(waitFor([&] { return servedEntries("1") == "3.0 10.0 10.100 10.200"; }))
        << servedEntries("1");
    EXPECT_EQ(servedSlots("1"), "4 1 2 3");
    // Shown again, it opens without the last error; after 10.2 comes 11.
    ASSERT_TRUE(waitFor([&] { return rowText(previewEditor()) == "3 10 10.100 10.200"; }))
        << rowText(previewEditor());
    select(*editor, {"10"});
    choose("Renumber");
    EXPECT_EQ(shownError(dialog), "");
    EXPECT_EQ(dialog->getInput(0)->text(), "10");
    EXPECT_EQ(dialog->getInput(1)->text(), "11");
}

} // namespace
} // namespace tessarine::test
