// The cue group manager against the loopback server: the operator's cue group edits reach the
// server's library at the numbers the requester picks, and the folded state of the groups is
// kept in the COLLAPSED_CUE_GROUPS setting only, applied to every manager's groups, and read
// back after a restart.
#include "timecode_panel_fixture.h"

#include "common/timecode/timecodecuegroupmanager.h"

#include <QtCore/QSettings>

namespace tessarine::test {
namespace {

const QByteArray kGroupsOneTwoFive = R"({
    "1": {"name": "One", "active": true, "cues": {
        "1": {"label": "A", "timecode": 10.0, "action": "play",
              "mediaUrl": "core://collections/1/slots/1"},
        "3": {"label": "C"}}},
    "2": {"name": "Two", "active": true, "cues": {}},
    "5": {"name": "Five", "active": false, "cues": {"2": {"label": "E"}}}})";

class CueGroupManagerTest : public TimecodePanelTest {
protected:
    void SetUp() override {
        TimecodePanelTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NO_FATAL_FAILURE(startCueGroups(kGroupsOneTwoFive, {1, 2, 5}));
        manager = std::make_unique<TimecodeCueGroupManager>();
    }
    void TearDown() override {
        manager.reset();
        TimecodePanelTest::TearDown();
    }
    static QList<int> collapsedSetting() {
        return session()->configuration()->value(COLLAPSED_CUE_GROUPS).value<QList<int>>();
    }

    std::unique_ptr<TimecodeCueGroupManager> manager;
};

TEST_F(CueGroupManagerTest, EditsReachTheServerAtTheRequestersNumbers) {
    using Edit = std::function<void(TimecodeCueGroupManager&)>;
    const struct {
        const char* name;
        Edit edit;
        std::string after;
    } cases[] = {
        {"a new group takes the number above the highest",
         [](auto& m) { m.createNewCueGroup(QStringLiteral("Cue Group 4")); },
         "1:One:on[1=A 3=C] 2:Two:on[] 5:Five:off[2=E] 6:Cue Group 4:on[]"},
        {"a new cue takes the number above the group's highest",
         [](auto& m) { m.createNewCue(1, QStringLiteral("Cue 3")); },
         "1:One:on[1=A 3=C 4=Cue 3] 2:Two:on[] 5:Five:off[2=E] 6:Cue Group 4:on[]"},
        {"a duplicated cue as well", [](auto& m) { m.duplicateCue(1, 1); },
         "1:One:on[1=A 3=C 4=Cue 3 5=A] 2:Two:on[] 5:Five:off[2=E] 6:Cue Group 4:on[]"},
        {"a duplicated group copies name, switch and cues", [](auto& m) { m.duplicateCueGroup(5); },
         "1:One:on[1=A 3=C 4=Cue 3 5=A] 2:Two:on[] 5:Five:off[2=E] 6:Cue Group 4:on[] "
         "7:Five:off[2=E]"},
        {"a cue removed by its object", [](auto& m) { m.removeCue(m.findCue(1, 3)); },
         "1:One:on[1=A 4=Cue 3 5=A] 2:Two:on[] 5:Five:off[2=E] 6:Cue Group 4:on[] 7:Five:off[2=E]"},
        {"a group removed by its object", [](auto& m) { m.removeCueGroup(m.findCueGroup(2)); },
         "1:One:on[1=A 4=Cue 3 5=A] 5:Five:off[2=E] 6:Cue Group 4:on[] 7:Five:off[2=E]"},
        {"the highest group removed", [](auto& m) { m.removeCueGroup(7); },
         "1:One:on[1=A 4=Cue 3 5=A] 5:Five:off[2=E] 6:Cue Group 4:on[]"},
        {"frees its number", [](auto& m) { m.createNewCueGroup(QStringLiteral("Again")); },
         "1:One:on[1=A 4=Cue 3 5=A] 5:Five:off[2=E] 6:Cue Group 4:on[] 7:Again:on[]"},
        {"a missing group or cue sends nothing",
         [](auto& m) {
             m.createNewCue(3, QStringLiteral("Nowhere"));
             m.duplicateCue(1, 2);
             m.removeCue(5, 9);
         },
         "1:One:on[1=A 4=Cue 3 5=A] 5:Five:off[2=E] 6:Cue Group 4:on[] 7:Again:on[]"},
        {"all groups removed", [](auto& m) { m.removeAllCueGroups(); }, ""},
        {"the first group of none is 1",
         [](auto& m) { m.createNewCueGroup(QStringLiteral("First")); }, "1:First:on[]"},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        row.edit(*manager);
        EXPECT_EQ(awaitServerCueGroups(row.after), row.after);
        // The mirror follows before the next edit is built on it.
        ASSERT_TRUE(waitFor([&] { return mirrorCueGroups() == row.after; })) << mirrorCueGroups();
    }
}

TEST_F(CueGroupManagerTest, TriggerInvokesTheFirstPlayersMethodWithBothNumbers) {
    manager->triggerCue(2, 7);
    ASSERT_TRUE(waitFor([&] { return !invocations("triggerCue").empty(); }));
    const std::string line = invocations("triggerCue").front();
    EXPECT_NE(line.find(R"("path":"/device/players/0/methods/triggerCue")"), std::string::npos)
        << line;
    EXPECT_NE(line.find(R"("cueId":7)"), std::string::npos) << line;
    // The player method names the group "cueGroupId".
    EXPECT_NE(line.find(R"("cueGroupId":2)"), std::string::npos) << line;
}

TEST_F(CueGroupManagerTest, CollapsingIsKeptInTheSettingAndNeverSent) {
    const size_t patchesBefore = libraryPatches().size();
    const int stepsBefore = session()->getQUndoStack()->count();
    GuiTimecodeCueGroup* five = manager->findCueGroup(5);
    GuiTimecodeCueGroup* two = manager->findCueGroup(2);
    ASSERT_TRUE(five && two);

    five->setIsCollapsed(true);
    EXPECT_EQ(collapsedSetting(), QList<int>({5}));
    two->setIsCollapsed(true);
    EXPECT_EQ(collapsedSetting(), QList<int>({5, 2}));
    five->setIsCollapsed(false);
    EXPECT_EQ(collapsedSetting(), QList<int>({2}));

    // Another manager's write reaches this manager's groups at once.
    session()->configuration()->setValue(COLLAPSED_CUE_GROUPS,
                                         QVariant::fromValue(QList<int>{1, 5}));
    EXPECT_TRUE(manager->findCueGroup(1)->isCollapsed());
    EXPECT_FALSE(two->isCollapsed());
    EXPECT_TRUE(five->isCollapsed());

    // Nothing of it went to the server or into the history; a round trip to the server
    // (a name change) shows that nothing was merely late.
    GuiTimecodeCueGroup* one = manager->findCueGroup(1);
    one->setName(QStringLiteral("Uno"));
    manager->modifyCueGroup(one);
    ASSERT_EQ(awaitServerCueGroups("1:Uno:on[1=A 3=C] 2:Two:on[] 5:Five:off[2=E]"),
              "1:Uno:on[1=A 3=C] 2:Two:on[] 5:Five:off[2=E]");
    ASSERT_EQ(libraryPatches().size(), patchesBefore + 1);
    EXPECT_EQ(libraryPatches().back().find("collapsed"), std::string::npos);
    EXPECT_EQ(session()->getQUndoStack()->count(), stepsBefore + 1);
}

TEST_F(CueGroupManagerTest, CollapsedGroupsComeBackFolded) {
    manager->findCueGroup(5)->setIsCollapsed(true);
    // The settings file holds the list for the next start of the program...
    QSettings stored;
    stored.sync();
    EXPECT_EQ(Configuration().value(COLLAPSED_CUE_GROUPS).value<QList<int>>(), QList<int>({5}));
    // ...whose mirror is built anew on connecting: a new group object under number 5 starts
    // folded, one under another number does not.
    ASSERT_NO_FATAL_FAILURE(startCueGroups(R"({"5": {"name": "Five again", "active": true,
        "cues": {}}, "6": {"name": "Six", "active": true, "cues": {}}})",
                                           {5, 6}));
    EXPECT_TRUE(manager->findCueGroup(5)->isCollapsed());
    EXPECT_FALSE(manager->findCueGroup(6)->isCollapsed());
    // A manager made while the groups exist (a panel opened later) shows them folded too.
    manager->findCueGroup(5)->setIsCollapsed(false);
    session()->configuration()->setValue(COLLAPSED_CUE_GROUPS, QVariant::fromValue(QList<int>{6}));
    TimecodeCueGroupManager later;
    EXPECT_TRUE(later.findCueGroup(6)->isCollapsed());
}

} // namespace
} // namespace tessarine::test
