// Method invocation commands against the loopback server: the exact invoke line each sends, the
// server's feeds following, and the checks made before anything is sent.
#include "command_fixture.h"

#include "common/commands/invokecommands.h"
#include "common/models/objecttreemodel.h"

#include "glimvane/media/transitiontype.h"
#include "glimvane/playback/playbackenums.h"

#include <functional>

namespace tessarine::test {
namespace {

using InvokeCommandTest = CommandTest;

// The arguments are JSON text already and go in unquoted. The tests compare whole lines as text,
// so key order and number format count: 2.0 has to appear as 2.
std::string invokeLine(const std::string& path, const std::string& arguments) {
    return R"([{"op":"invoke","path":")" + path + R"(","value":)" + arguments + "}]";
}

// Runs the cases one after another on a single session. Each command is made, handed to the
// session and matched against the one line the server should record for it.
TEST_F(InvokeCommandTest, EachCommandSendsItsInvokeLine) {
    Object* preview = scene->findObject("/device/players/0/preview");
    Object* player = scene->findObject("/device/players/0");
    Object* show = scene->findObject("/device/showConfiguration");
    ASSERT_TRUE(preview && player && show);
    struct Case {
        const char* name;
        // Making the command is put off until its case runs, after any wait for the feed. A null
        // result means that the command refused its arguments. The lambdas hold the object
        // pointers by reference, so those locals must outlive the table.
        std::function<InvokeMethodCommand*()> make;
        QString text;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"play media",
         [&] {
             auto* c = new PlayMediaCommand();
             // True selects the preview feed, 0 is the player, and 1 and 2 are the collection and
             // slot that end up in the media URL.
             return c->initialize(true, 0, 1, 2) ? c : nullptr;
         },
         "Play media",
         invokeLine("/device/players/0/preview/methods/playMedia",
                    R"({"mediaUrl":"core://collections/1/slots/2"})")},
        {"seek",
         [&] {
             auto* c = new SeekCommand();
             // Position 0 is the lowest one accepted here; the test of refused arguments tries
             // -0.5.
             return c->init(preview, 0) ? c : nullptr;
         },
         "Seek media",
         invokeLine("/device/players/0/preview/methods/seekMedia", R"({"mediaPosition":0})")},
        {"take",
         [&] {
             auto* c = new TakeCommand();
             // The line lists the keys alphabetically, not in the order of these parameters: the
             // duration is passed last but stands before the transition type.
             return c->initTake(player, true, TakeStartPoint::position, TransitionType::dipToColor,
                                1.5)
                        ? c
                        : nullptr;
         },
         "Take",
         invokeLine("/device/players/0/methods/take",
                    R"({"mode":true,"startPoint":"position","transitionDuration":1.5,)"
                    R"("transitionType":"dipToColor"})")},
        {"step back",
         [&] {
             auto* c = new StepCommand();
             // The frame count also decides the text: -1 reads as a previous frame, 5 as multiple
             // frames.
             return c->init(preview, -1) ? c : nullptr;
         },
         "Previous frame", invokeLine("/device/players/0/preview/methods/step", R"({"frameCount":-1})")},
        {"step five",
         [&] {
             auto* c = new StepCommand();
             return c->init(preview, 5) ? c : nullptr;
         },
         "Step multiple frames",
         invokeLine("/device/players/0/preview/methods/step", R"({"frameCount":5})")},
        {"audio device",
         [&] {
             auto* c = new SelectAudioDeviceCommand();
             return c->initialize(preview, "null") ? c : nullptr;
         },
         "Select audio device",
         invokeLine("/device/players/0/preview/methods/selectAudioDevice", R"({"device":"null"})")},
        {"save show",
         [&] {
             auto* c = new SaveShowCommand();
             return c->initialize(show, "Schau") ? c : nullptr;
         },
         "Save show",
         invokeLine("/device/showConfiguration/methods/saveShow", R"({"showName":"Schau"})")},
        {"revert show",
         [&] {
             auto* c = new RevertShowCommand();
             return c->initialize(show, "Schau") ? c : nullptr;
         },
         "Revert show",
         invokeLine("/device/showConfiguration/methods/revertShow", R"({"showName":"Schau"})")},
        {"clear show",
         [&] {
             auto* c = new ClearShowCommand();
             return c->initialize(show, "Schau") ? c : nullptr;
         },
         "Clear show",
         invokeLine("/device/showConfiguration/methods/clearShow", R"({"showName":"Schau"})")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (std::string(c.name) == "play media") {
            // A feed refuses new media while resource constrained (while it starts, say).
            ASSERT_TRUE(waitFor([&] {
                return !property("/device/players/0/preview/properties/resourceConstrained")
                            .as<bool>();
            }));
        }
        // Marked before the command is made, so that a line sent while it is being initialised
        // would count as well and break the comparison.
        markLines();
        InvokeMethodCommand* command = c.make();
        ASSERT_NE(command, nullptr);
        // The text is read before the command is handed over, because a QUndoStack deletes a
        // command that is obsolete after its redo.
        EXPECT_EQ(command->text(), c.text);
        session->executeCommand(command);
        // Without an undo call the command runs once and leaves no step.
        EXPECT_EQ(stack->count(), 0);
        // The wait ends at the first new line, but all lines recorded by then are returned. A
        // surplus line therefore fails the comparison, and if nothing arrives the list is empty.
        EXPECT_EQ(waitForLines(1), std::vector<std::string>{c.line});
        if (std::string(c.name) == "play media") {
            // The server ran the call: its preview feed plays the slot, and says so.
            EXPECT_TRUE(waitFor([&] {
                return property("/device/players/0/preview/properties/media").as<std::string>() ==
                       "core://collections/1/slots/2";
            }));
        }
    }
    // Compared once after all cases, when the replica has to agree with whatever the calls changed
    // on the server.
    EXPECT_EQ(differenceFromServer(), "");
}

// Nothing sent can't be waited for, so the lines are marked once at the top and a valid command is
// sent at the end. Its line must be the only one recorded in between. Another mark further down
// would hide what the refused commands sent.
TEST_F(InvokeCommandTest, RefusedArgumentsAndMethodsSendNothing) {
    Object* preview = scene->findObject("/device/players/0/preview");
    ASSERT_NE(preview, nullptr);
    markLines();
    // These commands live on the stack because they are never handed to the session; those that
    // are executed are made with new.
    SeekCommand seek;
    EXPECT_FALSE(seek.init(preview, -0.5));
    EXPECT_TRUE(seek.text().isEmpty());
    StepCommand step;
    EXPECT_FALSE(step.init(preview, 0));
    EXPECT_TRUE(step.text().isEmpty());

    // Warnings pile up from the start of the fixture, so the list is emptied before each call
    // whose own messages are checked.
    warnings.lines.clear();
    InvokeMethodCommand unknown;
    EXPECT_FALSE(unknown.init(preview, "fly", {}));
    EXPECT_FALSE(unknown.initialized());
    ASSERT_EQ(warnings.lines.size(), 1);
    EXPECT_TRUE(warnings.lines[0].startsWith("No such method \"fly\" on")) << warnings.lines[0].toStdString();
    // Pushed anyway, a command without a method path sends nothing and stays.
    unknown.redo();
    EXPECT_FALSE(unknown.isObsolete());

    warnings.lines.clear();
    InvokeMethodCommand early;
    // The undo call can only be set once init has succeeded, which is the order the undoable test
    // below keeps.
    EXPECT_FALSE(early.setUndo("seekMedia", {}));
    EXPECT_EQ(warnings.lines, QStringList{"Please initialize first"});

    warnings.lines.clear();
    PlayMediaCommand missing;
    EXPECT_FALSE(missing.initialize(true, 3, 1, 7));
    ASSERT_FALSE(warnings.lines.isEmpty());
    // Only the last message is compared, as the failed lookup may log others before it.
    EXPECT_EQ(warnings.lines.back(), "No object found for path \"/device/players/3/preview\"");

    // A fence: the server has seen everything sent so far once it records this one.
    auto* fence = new StepCommand();
    ASSERT_TRUE(fence->init(preview, 1));
    session->executeCommand(fence);
    EXPECT_EQ(waitForLines(1), std::vector<std::string>{invokeLine(
                                   "/device/players/0/preview/methods/step", R"({"frameCount":1})")});
}

// Setting an undo call is what keeps a command on the stack. The session runs it once, then undo
// sends the second call and redo the first one again.
TEST_F(InvokeCommandTest, AnUndoableCallStaysAndSendsItsUndo) {
    Object* preview = scene->findObject("/device/players/0/preview");
    ASSERT_NE(preview, nullptr);
    auto* seek = new InvokeMethodCommand();
    ASSERT_TRUE(seek->init(preview, "seekMedia", {{"mediaPosition", Variant(2.0)}}));
    // The undo names its own method and arguments. Here it is the same method with position 1, so
    // the two directions can be told apart in the recorded lines.
    ASSERT_TRUE(seek->setUndo("seekMedia", {{"mediaPosition", Variant(1.0)}}));
    seek->setText("Seek");
    markLines();
    session->executeCommand(seek);
    EXPECT_EQ(stack->count(), 1);
    // Undo and redo follow without waiting in between, so the recorded lines also show that the
    // calls arrive in the order they were made: 2, 1, 2.
    stack->undo();
    stack->redo();
    const std::string path = "/device/players/0/preview/methods/seekMedia";
    EXPECT_EQ(waitForLines(3),
              (std::vector<std::string>{invokeLine(path, R"({"mediaPosition":2})"),
                                        invokeLine(path, R"({"mediaPosition":1})"),
                                        invokeLine(path, R"({"mediaPosition":2})")}));
}

} // namespace
} // namespace tessarine::test
