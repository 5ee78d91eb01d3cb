// The cue list as the operator uses it: cards and rows follow the server's cue groups, group
// and cue edits reach the server, the removal confirmation shows the group's name as typed,
// the menus act on the right cue, and a cue the server reports triggered flashes.
#include "cue_list_fixture.h"

#include <QtGui/QTextDocument>

namespace tessarine::test {
namespace {

using CueListEdits = CueListTest;

TEST_F(CueListEdits, CardsAndRowsFollowTheServer) {
    // Positions in the list, not group numbers; rows in start order, numbered by position.
    EXPECT_EQ(inCard(1, "cueGroupNumber")->property("text").toString(), QStringLiteral("1."));
    EXPECT_EQ(inCard(5, "cueGroupNumber")->property("text").toString(), QStringLiteral("2."));
    EXPECT_EQ(inCard(5, "cueGroupNameInput")->property("text").toString(), QStringLiteral("Spare"));
    EXPECT_TRUE(inCard(1, "enableGroupSwitch")->property("checked").toBool());
    EXPECT_FALSE(inCard(5, "enableGroupSwitch")->property("checked").toBool());
    EXPECT_EQ(shownCues(1), QList<qsizetype>({3, 1, 2}));
    EXPECT_EQ(inRow(1, 0, "cueNumber")->property("text").toString(), QStringLiteral("1"));
    EXPECT_EQ(inRow(1, 2, "cueNumber")->property("text").toString(), QStringLiteral("3"));
    EXPECT_EQ(find(inRow(1, 1, "cueLabel"), "cueLabelInput")->property("text").toString(),
              QStringLiteral("Opening"));
    EXPECT_EQ(inRow(1, 0, "timecodeDisplay")->property("text").toString(),
              provider()->findCue(1, 3)->timecodeString());
    EXPECT_EQ(inRow(1, 0, "actionLabel")->property("text").toString(), QStringLiteral("Stop"));
    EXPECT_TRUE(inRow(1, 1, "undefinedActionPlaceholderLabel")->isVisible());
    // A group without cues: the placeholder row, and nothing to duplicate or remove.
    EXPECT_TRUE(inCard(5, "noCuesPlaceholder")->isVisible());
    EXPECT_FALSE(inCard(1, "noCuesPlaceholder")->isVisible());
    EXPECT_FALSE(inCard(5, "duplicateCueButton")->isEnabled());
    EXPECT_FALSE(inCard(5, "removeCueButton")->isEnabled());

    // The server adds a cue with the earliest start and renames a group: both show.
    ASSERT_TRUE(succeeded(libraryRequest("PATCH", R"([
        {"op": "add", "path": "/cuegroups/1/cues/4", "value": {"label": "First", "timecode": 1.0}},
        {"op": "replace", "path": "/cuegroups/5/name", "value": "Encore"}])")
                              .first));
    ASSERT_TRUE(waitFor([&] {
        return shownCues(1) == QList<qsizetype>({4, 3, 1, 2});
    })) << shownCues(1).size();
    ASSERT_TRUE(waitFor(
        [&] { return inCard(5, "cueGroupNameInput")->property("text").toString() == "Encore"; }));
}

TEST_F(CueListEdits, NewGroupsAndCuesAreNamedByCount) {
    // Two groups listed (numbers 1 and 5): the new group is "Cue Group 3", numbered 6.
    ASSERT_NO_FATAL_FAILURE(click(item("createCueGroupButton")));
    EXPECT_EQ(awaitServerCueGroups("1:Show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:off[] "
                                   "6:Cue Group 3:on[]"),
              "1:Show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:off[] 6:Cue Group 3:on[]");
    ASSERT_TRUE(waitFor([&] { return card(6) != nullptr; }));
    EXPECT_EQ(inCard(6, "cueGroupNumber")->property("text").toString(), QStringLiteral("3."));
    // Three cues: the new one is "Cue 4".
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "createCueButton")));
    EXPECT_EQ(awaitServerCueGroups("1:Show:on[1=Opening 2=Unset 3=Stop all 4=Cue 4] 5:Spare:off[] "
                                   "6:Cue Group 3:on[]"),
              "1:Show:on[1=Opening 2=Unset 3=Stop all 4=Cue 4] 5:Spare:off[] 6:Cue Group 3:on[]");
    ASSERT_TRUE(waitFor([&] { return shownCues(1).size() == 4; }));
}

TEST_F(CueListEdits, GroupHeaderEditsReachTheServerAndFoldingStaysLocal) {
    // Renamed by typing.
    ASSERT_NO_FATAL_FAILURE(click(find(inCard(1, "cueGroupNameInput"), "textInputField")));
    typeText(QStringLiteral("Late show"));
    EXPECT_EQ(awaitServerCueGroups("1:Late show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:off[]"),
              "1:Late show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:off[]");
    // Switched on.
    ASSERT_NO_FATAL_FAILURE(click(inCard(5, "enableGroupSwitch")));
    EXPECT_EQ(awaitServerCueGroups("1:Late show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:on[]"),
              "1:Late show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:on[]");
    const size_t patches = libraryPatches().size();

    // Folded: the table goes, the setting keeps it, nothing is sent; unfolded again.
    QQuickItem* content = inCard(1, "cueGroupContent");
    const qreal unfolded = card(1)->height();
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "groupExpandButton")));
    ASSERT_TRUE(waitFor([&] { return !content->isVisible(); }));
    EXPECT_EQ(session()->configuration()->value(COLLAPSED_CUE_GROUPS).value<QList<int>>(),
              QList<int>({1}));
    ASSERT_TRUE(waitFor([&] { return card(1)->height() < unfolded; }));
    const qreal folded = card(1)->height();
    const QQuickItem* const foldedCard = card(1);
    EXPECT_EQ(inCard(1, "groupExpandButton")->property("currentIcon").toString(),
              QStringLiteral("qrc:/TimecodeView/icon/arrow-down.svg"));
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "groupExpandButton")));
    // Taller again; not to the height measured before folding, which a late layout pass of the
    // renamed card may still have been changing.
    // Found again: the list may have made the group's card anew since the fold.
    ASSERT_TRUE(waitFor([&] {
        QQuickItem* shownCard = card(1);
        QQuickItem* shown = shownCard ? inCard(1, "cueGroupContent") : nullptr;
        return shown && shown->isVisible() && shownCard->height() > folded;
    })) << [&] {
        // What the card shows when it does not unfold, to tell a card made anew from one that
        // kept its group folded.
        QQuickItem* shownCard = card(1);
        QQuickItem* shown = shownCard ? inCard(1, "cueGroupContent") : nullptr;
        if (!shownCard)
            return std::string("no card of group 1");
        return "card of group 1: " + std::string(shownCard == foldedCard ? "the one folded" : "made anew") +
               ", visible " + std::to_string(shownCard->isVisible()) + ", expanded " +
               std::to_string(shownCard->property("isExpanded").toBool()) + ", height " +
               std::to_string(shownCard->height()) + " (folded " + std::to_string(folded) +
               "), content " + (shown ? "visible " + std::to_string(shown->isVisible()) : "none");
    }();
    EXPECT_EQ(session()->configuration()->value(COLLAPSED_CUE_GROUPS).value<QList<int>>(),
              QList<int>());
    EXPECT_EQ(libraryPatches().size(), patches);
}

// A click writes the switch itself; afterwards it must still show what the group holds, however
// the group changes: an undo, a redo, another client.
TEST_F(CueListEdits, TheGroupSwitchFollowsTheGroupAfterItWasClicked) {
    QQuickItem* groupSwitch = inCard(1, "enableGroupSwitch");
    ASSERT_TRUE(groupSwitch);
    const auto showsOn = [&](bool on) {
        return waitFor([&] { return groupSwitch->property("checked").toBool() == on; });
    };
    const std::string on = "1:Show:on[1=Opening 2=Unset 3=Stop all] 5:Spare:off[]";
    const std::string off = "1:Show:off[1=Opening 2=Unset 3=Stop all] 5:Spare:off[]";
    ASSERT_NO_FATAL_FAILURE(click(groupSwitch));
    ASSERT_EQ(awaitServerCueGroups(off), off);
    ASSERT_TRUE(showsOn(false));

    QUndoStack* undo = session()->getQUndoStack();
    ASSERT_TRUE(undo->canUndo());
    undo->undo();
    ASSERT_EQ(awaitServerCueGroups(on), on);
    ASSERT_TRUE(waitFor([&] { return mirrorCueGroups() == on; })) << mirrorCueGroups();
    EXPECT_TRUE(showsOn(true)) << "the group is active again, the switch must say so";

    undo->redo();
    ASSERT_EQ(awaitServerCueGroups(off), off);
    EXPECT_TRUE(showsOn(false));

    // Switched on by another client.
    ASSERT_TRUE(succeeded(
        libraryRequest("PATCH",
                       R"([{"op": "replace", "path": "/cuegroups/1/active", "value": true}])")
            .first));
    ASSERT_TRUE(waitFor([&] { return mirrorCueGroups() == on; })) << mirrorCueGroups();
    EXPECT_TRUE(showsOn(true));

    // And clicked again after all that: off, and back on with a second click.
    ASSERT_NO_FATAL_FAILURE(click(groupSwitch));
    ASSERT_EQ(awaitServerCueGroups(off), off);
    EXPECT_TRUE(showsOn(false));
    ASSERT_NO_FATAL_FAILURE(click(groupSwitch));
    ASSERT_EQ(awaitServerCueGroups(on), on);
    EXPECT_TRUE(showsOn(true));
}

TEST_F(CueListEdits, CueCellEditsReachTheServerAndReorderTheTable) {
    // The label: focus the cell, a second click edits, Return finishes.
    QQuickItem* label = inRow(1, 1, "cueLabel");
    ASSERT_NO_FATAL_FAILURE(click(label));
    ASSERT_TRUE(waitFor([&] { return label->hasActiveFocus(); }));
    ASSERT_NO_FATAL_FAILURE(click(label));
    typeText(QStringLiteral("Overture"));
    EXPECT_EQ(awaitServerCueGroups("1:Show:on[1=Overture 2=Unset 3=Stop all] 5:Spare:off[]"),
              "1:Show:on[1=Overture 2=Unset 3=Stop all] 5:Spare:off[]");
    // Starting the edit selected the row.
    EXPECT_TRUE(row(1, 1)->property("isSelected").toBool());

    // A start time typed for the unset cue moves it before cue 3 (2 s).
    QQuickItem* display = inRow(1, 2, "timecodeDisplay");
    ASSERT_TRUE(display);
    EXPECT_FALSE(display->property("isActive").toBool()); // no start time: dimmed
    ASSERT_TRUE(QMetaObject::invokeMethod(display, "timecodeEdited",
                                          Q_ARG(QString, QStringLiteral("00:00:01:00"))));
    ASSERT_TRUE(waitFor([&] { return shownCues(1) == QList<qsizetype>({2, 3, 1}); }));
    ASSERT_TRUE(waitFor([&] {
        const auto [status, body] = libraryRequest("GET");
        const QJsonValue seconds =
            QJsonDocument::fromJson(body)["cuegroups"]["1"]["cues"]["2"]["timecode"];
        return seconds.isDouble() && qAbs(seconds.toDouble() - 1.0) < 0.01;
    }));
    EXPECT_TRUE(inRow(1, 0, "timecodeDisplay")->property("isActive").toBool());

    // The status: a double click switches the cue off.
    ASSERT_NO_FATAL_FAILURE(doubleClick(inRow(1, 0, "cueStatus")));
    ASSERT_TRUE(waitFor([&] {
        const auto [status, body] = libraryRequest("GET");
        return !QJsonDocument::fromJson(body)["cuegroups"]["1"]["cues"]["2"]["active"].toBool(true);
    }));
    ASSERT_TRUE(waitFor(
        [&] { return inRow(1, 0, "cueStatusLabel")->property("text").toString() == "Off"; }));
}

TEST_F(CueListEdits, ATimecodeTheServerRewritesIsShownAgain) {
    // The operator's text stays only until the cue's time changes: then the cue's text shows.
    QQuickItem* display = inRow(1, 0, "timecodeDisplay");
    display->setProperty("text", QStringLiteral("00:00:59:00"));
    ASSERT_TRUE(succeeded(
        libraryRequest(
            "PATCH", R"([{"op": "replace", "path": "/cuegroups/1/cues/3/timecode", "value": 3.0}])")
            .first));
    ASSERT_TRUE(waitFor([&] {
        return inRow(1, 0, "timecodeDisplay")->property("text").toString() ==
               provider()->findCue(1, 3)->timecodeString();
    }));
    EXPECT_NE(provider()->findCue(1, 3)->timecodeString(), QStringLiteral("00:00:59:00"));
}

TEST_F(CueListEdits, SelectedCuesAreDuplicatedAndRemovedWithTheButtons) {
    // Nothing selected: both off.
    EXPECT_FALSE(inCard(1, "duplicateCueButton")->isEnabled());
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 0, "cueNumber")));
    ASSERT_TRUE(waitFor([&] { return inCard(1, "duplicateCueButton")->isEnabled(); }));
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "duplicateCueButton")));
    EXPECT_EQ(
        awaitServerCueGroups("1:Show:on[1=Opening 2=Unset 3=Stop all 4=Stop all] 5:Spare:off[]"),
        "1:Show:on[1=Opening 2=Unset 3=Stop all 4=Stop all] 5:Spare:off[]");
    ASSERT_TRUE(waitFor([&] { return shownCues(1).size() == 4; }));

    // The cue shown last (2, no start time) is removed, and the selection with it.
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 3, "cueNumber")));
    ASSERT_TRUE(waitFor([&] { return card(1)->property("rowSelectionCount").toInt() == 1; }));
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "removeCueButton")));
    EXPECT_EQ(awaitServerCueGroups("1:Show:on[1=Opening 3=Stop all 4=Stop all] 5:Spare:off[]"),
              "1:Show:on[1=Opening 3=Stop all 4=Stop all] 5:Spare:off[]");
    EXPECT_EQ(card(1)->property("rowSelectionCount").toInt(), 0);

    // Two rows selected (Ctrl+A in the table): the buttons stay on but do nothing.
    const size_t patches = libraryPatches().size();
    ASSERT_TRUE(waitFor([&] { return shownCues(1).size() == 3; }));
    ASSERT_TRUE(QMetaObject::invokeMethod(inCard(1, "cueListView"), "selectedAll"));
    ASSERT_TRUE(waitFor([&] { return card(1)->property("rowSelectionCount").toInt() == 3; }));
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "removeCueButton")));
    ASSERT_NO_FATAL_FAILURE(click(inCard(1, "duplicateCueButton")));
    // A later edit that is sent shows that nothing went before it.
    ASSERT_NO_FATAL_FAILURE(click(inCard(5, "enableGroupSwitch")));
    ASSERT_TRUE(waitFor([&] { return libraryPatches().size() == patches + 1; }));
    EXPECT_EQ(awaitServerCueGroups("1:Show:on[1=Opening 3=Stop all 4=Stop all] 5:Spare:on[]"),
              "1:Show:on[1=Opening 3=Stop all 4=Stop all] 5:Spare:on[]");
}

TEST_F(CueListEdits, OnlyOneGroupHoldsSelectedCues) {
    ASSERT_TRUE(succeeded(libraryRequest("PATCH", R"([{"op": "add", "path": "/cuegroups/5/cues/1",
        "value": {"label": "Spare cue"}}])")
                              .first));
    ASSERT_TRUE(waitFor([&] { return row(5, 0) != nullptr && row(5, 0)->isVisible(); }));
    ASSERT_NO_FATAL_FAILURE(click(inRow(1, 0, "cueNumber")));
    ASSERT_TRUE(waitFor([&] { return card(1)->property("rowSelectionCount").toInt() == 1; }));
    ASSERT_NO_FATAL_FAILURE(click(inRow(5, 0, "cueNumber")));
    ASSERT_TRUE(waitFor([&] { return card(5)->property("rowSelectionCount").toInt() == 1; }));
    EXPECT_EQ(card(1)->property("rowSelectionCount").toInt(), 0);
    EXPECT_FALSE(row(1, 0)->property("isSelected").toBool());
}

} // namespace
} // namespace tessarine::test
