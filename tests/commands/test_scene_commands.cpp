// Scene edit commands against the loopback server: what reaches it, what undo restores, which
// commands merge, and the discovery settings' range checks.
#include "command_fixture.h"

#include "common/commands/objectcommands.h"
#include "common/commands/scenesetcommands.h"

#include "glimvane/object/discovery.h"

namespace tessarine::test {
namespace {

using SceneCommandTest = CommandTest;

// This one string is used both to read the property and as the "path" of the expected patch text,
// so the two cannot drift apart.
const std::string kMuted = "/device/players/0/preview/properties/muted";

TEST_F(SceneCommandTest, MuteReachesTheServerAndUndoRestoresTheOldValue) {
    // The mute has to start off: writing true over true would change nothing, and then neither a
    // step nor a line would appear.
    ASSERT_FALSE(property(kMuted).as<bool>());
    markLines();
    auto* mute = new MuteCommand();
    mute->init(Path("/device/players/0/preview"), true);
    session->executeCommand(mute);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(waitForLines(1), (std::vector<std::string>{
                                   R"([{"op":"replace","path":")" + kMuted + R"(","value":true}])"}));
    // An empty text means the scene and the server hold the same state. It is checked after the
    // undo as well, since the undo sends its own write.
    EXPECT_EQ(differenceFromServer(), "");

    stack->undo();
    EXPECT_FALSE(property(kMuted).as<bool>());
    EXPECT_EQ(waitForLines(2).back(),
              R"([{"op":"replace","path":")" + kMuted + R"(","value":false}])");
    EXPECT_EQ(differenceFromServer(), "");
    stack->redo();
    EXPECT_TRUE(property(kMuted).as<bool>());
}

// The command's undo value is the negation of its own, set without reading the scene; set again
// to the value the scene then holds it changes nothing and leaves no step.
TEST_F(SceneCommandTest, TriggeringUndoesToTheNegationWithoutReadingTheScene) {
    const std::string path = "/device/showConfiguration/properties/triggeringEnabled";
    const bool start = property(path).as<bool>();
    // With start false, both passes call init_cmd(true) and expect the undo value false. On the
    // second pass the scene already holds true, so a command that read its undo value from the
    // scene would give true there.
    for (int time = 0; time < 2; ++time) {
        SCOPED_TRACE(time);
        auto* command = new TriggeringEnabledCommand();
        command->init_cmd(!start);
        EXPECT_EQ(command->previousValue().type(), VariantType::Bool);
        EXPECT_EQ(command->previousValue().as<bool>(), start);
        session->executeCommand(command);
        EXPECT_EQ(property(path).as<bool>(), !start);
        // Still 1 after the second pass, because that pass writes what the scene already holds.
        EXPECT_EQ(stack->count(), 1);
    }
    EXPECT_EQ(differenceFromServer(), "");
    // One undo is enough to get back to the start value, as the two passes left a single step
    // between them.
    stack->undo();
    EXPECT_EQ(property(path).as<bool>(), start);
    EXPECT_EQ(differenceFromServer(), "");
}

// A write the scene refuses never reaches the server, so it must not stay in the history as
// done (its undo would write a value back over nothing).
TEST_F(SceneCommandTest, AnEditTheSceneRefusesLeavesNoStep) {
    // An accepted step goes on first, so the refused commands have something to disturb: count and
    // undo text must stay those of this mute. The stack keeps the command, so the pointer can
    // still be read in the loop.
    auto* earlier = new MuteCommand();
    earlier->init(Path("/device/players/0/preview"), true);
    session->executeCommand(earlier);
    ASSERT_EQ(stack->count(), 1);

    struct Case {
        const char* name;
        // Builds the command only when its case runs, so each one goes straight from creation to
        // the stack that takes it over.
        std::function<QUndoCommand*()> make;
    };
    const std::vector<Case> cases = {
        {"set", [] {
             auto* c = new SetCommand();
             // All four cases address player 9, a path the scene refuses. The commands differ, but
             // the outcome must be the same.
             c->init(Path("/device/players/9/preview/properties/muted"), Variant(true), Variant());
             return c;
         }},
        {"move", [] {
             auto* c = new MoveCommand();
             c->init(Path("/device/players/9"), Path("/device/players/10"));
             return c;
         }},
        {"duplicate", [] {
             auto* c = new DuplicateCommand();
             c->init(Path("/device/players/9"), Path("/device/players/10"));
             return c;
         }},
        {"remove", [] {
             auto* c = new RemoveCommand();
             c->init(Path("/device/players/9"));
             return c;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, otherwise the warning of an earlier case would satisfy the check
        // for a later one.
        warnings.lines.clear();
        markLines();
        // Pushes directly instead of going through executeCommand(). QUndoStack::push() takes
        // ownership, calls redo() and deletes a command that is obsolete afterwards, so no pointer
        // to the new command is kept here.
        session->getQUndoStack()->push(c.make());
        EXPECT_EQ(stack->count(), 1);
        EXPECT_EQ(stack->undoText(), earlier->text());
        EXPECT_TRUE(warnings.lines.join("\n").contains("was refused by the scene"))
            << warnings.lines.join("\n").toStdString();
    }
    // Undo still takes back the mute, the one edit that happened.
    stack->undo();
    EXPECT_FALSE(property(kMuted).as<bool>());
    EXPECT_EQ(differenceFromServer(), "");
}

// A write of the value the scene already holds changes nothing: nothing reaches the server and
// no step is left; the edit after it is the first line the server receives.
TEST_F(SceneCommandTest, AnEditThatChangesNothingSendsNothingAndLeavesNoStep) {
    ASSERT_FALSE(property(kMuted).as<bool>());
    const std::string volume = "/device/players/0/preview/properties/volume";
    // Read from the scene rather than written as a number, so the write below repeats the current
    // value whatever the fixture starts with.
    const double level = property(volume).as<double>();
    markLines();
    auto* mute = new MuteCommand();
    mute->init(Path("/device/players/0/preview"), false);
    session->executeCommand(mute);
    auto* set = new SetCommand();
    set->init(Path(volume), Variant(level), Variant());
    // Being mergeable must not matter either: with no step on the stack to merge into, a write
    // without effect still leaves none.
    set->setMergeable(true);
    session->executeCommand(set);
    EXPECT_EQ(stack->count(), 0);

    auto* change = new MuteCommand();
    change->init(Path("/device/players/0/preview"), true);
    session->executeCommand(change);
    EXPECT_EQ(stack->count(), 1);
    // front() is the point of this check: had either write above sent a line, that line would come
    // first and the comparison would fail.
    EXPECT_EQ(waitForLines(1).front(),
              R"([{"op":"replace","path":")" + kMuted + R"(","value":true}])");
    // Undone and redone, a step writes its values whatever the scene holds meanwhile.
    stack->undo();
    // Three lines by now: true from the edit, false from the undo and true again from the redo.
    stack->redo();
    EXPECT_EQ(waitForLines(3).back(),
              R"([{"op":"replace","path":")" + kMuted + R"(","value":true}])");
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(SceneCommandTest, MergeableWritesOfOnePathBecomeOneStep) {
    const std::string volume = "/device/players/0/preview/properties/volume";
    const double before = property(volume).as<double>();
    for (double value : {0.25, 0.5, 0.75}) {
        auto* set = new SetCommand();
        // The undo value is passed empty, yet the undo below returns to the earlier volume, so the
        // command has to take the old value from the scene itself.
        set->init(Path(volume), Variant(value), Variant());
        set->setMergeable(true);
        session->executeCommand(set);
    }
    // The merged step keeps the old value of the first write and the new value of the last: undo
    // goes from 0.75 straight to the starting volume, skipping 0.5 and 0.25, and redo goes
    // straight back to 0.75.
    EXPECT_EQ(stack->count(), 1);
    EXPECT_DOUBLE_EQ(property(volume).as<double>(), 0.75);
    stack->undo();
    EXPECT_DOUBLE_EQ(property(volume).as<double>(), before);
    stack->redo();
    EXPECT_DOUBLE_EQ(property(volume).as<double>(), 0.75);

    // Another path, or another identifier on the same path, never merges.
    auto* other = new SetCommand();
    other->init(Path("/device/players/0/program/properties/volume"), Variant(0.5), Variant());
    other->setMergeable(true);
    session->executeCommand(other);
    auto* mute = new MuteCommand();
    mute->init(Path("/device/players/0/program"), true);
    mute->setMergeable(true);
    session->executeCommand(mute);
    // The three steps are the merged preview volume, the program volume and the program mute.
    EXPECT_EQ(stack->count(), 3);
    EXPECT_EQ(differenceFromServer(), "");
}

TEST_F(SceneCommandTest, DirectPlayRunsOnceAndLeavesNoStep) {
    auto* play = new DirectPlayCommand();
    // The last two arguments come back in the media address as collection 1 and slot 2. They
    // differ so that swapping them would show.
    play->init(true, 0, 1, 2);
    session->executeCommand(play);
    EXPECT_EQ(stack->count(), 0);
    EXPECT_EQ(property("/device/players/0/preview/properties/media").as<std::string>(),
              "core://collections/1/slots/2");
}

TEST_F(SceneCommandTest, DiscoverySettingsAreCheckedAgainstTheirRange) {
    struct Case {
        bool port;
        int value;
        QString warning; // empty: written
    };
    // The limits are tried on both sides: ports 1024 and 49151 are written, 1023 and 49152
    // refused, and so are intervals 0 and 100001. The warnings spell the numbers out, so changing
    // a limit in Discovery means changing these texts too.
    const std::vector<Case> cases = {
        {true, Discovery::kMaximumPort, {}},
        {true, Discovery::kMaximumPort + 1, "Port number '49152' too big."},
        {true, Discovery::kMinimumPort - 1, "Port number '1023' too small."},
        {true, Discovery::kMinimumPort, {}},
        {false, Discovery::kMinimumInterval - 1, "Heartbeat interval '0' too small."},
        {false, Discovery::kMaximumInterval + 1, "Heartbeat interval '100001' too big."},
        {false, Discovery::kMaximumInterval, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string path = c.port ? "/device/system/discovery/properties/portNumber"
                                        : "/device/system/discovery/properties/heartbeatInterval";
        // Read anew for each case because accepted values stay in the scene: the first case leaves
        // port 49151, and the refused 49152 after it must leave exactly that.
        const long long before = property(path).as<long long>();
        warnings.lines.clear();
        // These commands never go on the undo stack, so the test owns them. The typed pointers
        // below exist because init_cmd() is called on the derived classes.
        std::unique_ptr<SetCommand> command;
        bool ok = false;
        if (c.port) {
            auto* port = new SetDiscoveryPortNumberCommand();
            command.reset(port);
            ok = port->init_cmd(c.value);
        } else {
            auto* interval = new SetDiscoveryHeartbeatIntervalCommand();
            command.reset(interval);
            ok = interval->init_cmd(c.value);
        }
        // Obsolete from the start, whether the value was accepted or not: these settings are not
        // meant to leave an undo step.
        EXPECT_TRUE(command->isObsolete());
        if (c.warning.isEmpty()) {
            ASSERT_TRUE(ok);
            // Called directly, since no stack is there to do it. A refused command is left
            // uninitialized and is not run.
            command->redo();
            EXPECT_EQ(property(path).as<long long>(), c.value);
            EXPECT_EQ(differenceFromServer(), "");
        } else {
            EXPECT_FALSE(ok);
            EXPECT_FALSE(command->initialized());
            EXPECT_EQ(warnings.lines, QStringList{c.warning});
            EXPECT_EQ(property(path).as<long long>(), before);
        }
    }
    EXPECT_EQ(stack->count(), 0);
}

} // namespace
} // namespace tessarine::test
