// The collection and slot commands: each turns the collections before its edit into the
// collections after it and back, checked by two appliers that are not ours (nlohmann::json and
// Python's jsonpatch); refusals leave no command.
#include "media_test_support.h"

#include "framework/qt_message_capture.h"
#include "framework/qt_printers.h"
#include "support/temp_dir.h"

#include "common/commands/collectioncommands.h"
#include "common/media/guimediaslot.h"

#include "glimvane/core/patch.h"

#include <nlohmann/json.hpp>

#include <QtCore/QUrl>

#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>

namespace tessarine::test {
namespace {

// Collections 2 ("News": slots 1, 3, 7) and 5 ("Music": slot 1).
const char* const kCommandsLibrary = R"({"collections": {
    "2": {"name": "News", "slots": {
        "1": {"name": "Open", "contentUrl": "file:///open.y4m", "mediaDuration": 10},
        "3": {"name": "Three", "contentUrl": "file:///three.y4m", "mediaDuration": 3},
        "7": {"name": "Seven", "contentUrl": "file:///seven.png", "customDuration": 5}}},
    "5": {"name": "Music", "slots": {
        "1": {"name": "Tone", "contentUrl": "file:///tone.wav", "mediaDuration": 30}}}},
    "playlists": {}, "cuegroups": {}})";

// Goes through text, so the documents compared below are plain nlohmann values and the library's
// own comparison and patch code take no part in the check. Invalid text throws here.
nlohmann::json toNlohmann(const Json& json) { return nlohmann::json::parse(json.toString()); }

// One row of the table of accepted edits. `make` sees the library only as const, while `edit` gets
// a copy of its collections to change, so the rows don't depend on each other.
struct Case {
    const char* name;
    std::function<AbstractDiffApiCommand*(const MediaLibrary&)> make; // null when refused
    // What the collections are after the edit, as the library's own edit gives them.
    std::function<void(CollectionLibrary&)> edit;
    // Compared exactly, number format included: a duration of 1e6 has to read "1e+06".
    QString text;
};

// The slot has no parent and is not deleted here. Both tests keep it in a static pointer, so it
// lives until the program ends.
GuiMediaSlot* newSlot(const char* name, const char* url) {
    auto* slot = new GuiMediaSlot();
    slot->setName(QString::fromLatin1(name));
    slot->setUrl(QUrl(QString::fromLatin1(url)));
    slot->setDuration(4);
    return slot;
}

// Binds a command type to the arguments of its `init`, to be run later:
// `command<MoveSlotInCollectionCommand>(2, 3, 4)` gives a function that calls `init(library, 2, 3,
// 4)`. Only the command type is written out; the argument types are deduced.
template <typename Command, typename... Arguments>
std::function<AbstractDiffApiCommand*(const MediaLibrary&)> command(Arguments... arguments) {
    // The arguments are captured by value because the temporaries of a table row are gone when the
    // function runs. The return type is spelled out because `nullptr` and `release()` differ in
    // type.
    return [=](const MediaLibrary& library) -> AbstractDiffApiCommand* {
        auto command = std::make_unique<Command>();
        // A refused edit shows only as null: the half-made command is destroyed here.
        if (!command->init(library, arguments...))
            return nullptr;
        // Ownership passes to the caller, and both test loops put the pointer into a `unique_ptr`
        // at once.
        return command.release();
    };
}

class CollectionCommands : public ::testing::Test {
protected:
    void SetUp() override { programSession(); }
};

// For each row the collections are written out before and after the library's own edit, and the
// command's patches must lead from one document to the other in both directions. nlohmann checks
// inside the loop; the Python requests are gathered and run together afterwards.
TEST_F(CollectionCommands, EachEditGoesThereAndBackWithBothAppliers) {
    const Ref<MediaLibrary> library = libraryFromJson(kCommandsLibrary);
    // Static, so that the `edit` lambdas can name the slots without capturing them.
    static GuiMediaSlot* const first = newSlot("New A", "file:///a.y4m");
    static GuiMediaSlot* const second = newSlot("New B", "file:///b%5Bx%5D.y4m");
    // List order decides the slots: the first medium goes to the starting slot, the second to the
    // one after it.
    const QList<GuiMediaSlot*> media{first, second};
    const std::vector<Case> cases = {
        {"add media over slot 1 and into free slot 2",
         command<AddMediaToCollectionCommand>(2, 1, media),
         [](CollectionLibrary& c) {
             // Slot 1 already holds "Open" and slot 2 is free, so this one command has to replace
             // one slot and add another, and its undo has to bring "Open" back.
             c.find(2)->insertMediaSlot(1, first->toSdkMediaSlot(), true);
             c.find(2)->insertMediaSlot(2, second->toSdkMediaSlot(), true);
         },
         QStringLiteral("Add media to slot 1 in collection 2")},
        {"add two media from slot 254", command<AddMediaToCollectionCommand>(2, 254, media),
         [](CollectionLibrary& c) {
             // Slots 254 and 255 are the last pair that fits; starting at 255 is refused in the
             // test further down.
             c.find(2)->insertMediaSlot(254, first->toSdkMediaSlot(), true);
             c.find(2)->insertMediaSlot(255, second->toSdkMediaSlot(), true);
         },
         QStringLiteral("Add media to slot 254 in collection 2")},
        {"clear slot 3", command<ClearSlotFromCollectionCommand>(2, 3),
         [](CollectionLibrary& c) { c.find(2)->insertMediaSlot(3, MediaSlot(), true); },
         QStringLiteral("Cleared slot 3 from collection 2")},
        {"move slot 3 to free slot 4", command<MoveSlotInCollectionCommand>(2, 3, 4),
         [](CollectionLibrary& c) {
             // Slot 4 is filled from slot 3 before slot 3 goes; the other way round there would be
             // nothing left to copy.
             c.find(2)->insertMediaSlot(4, *c.find(2)->findMediaSlot(3), true);
             c.find(2)->removeMediaSlot(3);
         },
         QStringLiteral("Move slot 3 to 4 in collection 2")},
        {"rename collection 5", command<RenameCollectionCommand>(5, QStringLiteral("Songs")),
         [](CollectionLibrary& c) { c.find(5)->setName("Songs"); },
         QStringLiteral("Rename collection 5")},
        {"insert collection 9", command<InsertCollectionCommand>(9, QStringLiteral("Ads")),
         [](CollectionLibrary& c) { c.insert(9, MediaCollection("Ads")); },
         QStringLiteral("Insert collection 9")},
        {"remove collection 2", command<RemoveCollectionCommand>(2),
         [](CollectionLibrary& c) { c.remove(2); }, QStringLiteral("Remove collection 2")},
        {"copy collection 2 to 10", command<CopyCollectionCommand>(2, 10),
         [](CollectionLibrary& c) {
             // The copy has to exist before it can be found and renamed. The command gives it a
             // name of its own, not that of its source.
             c.copy(2, 10);
             c.find(10)->setName("Duplicate of News");
         },
         QStringLiteral("Copy collection from 2 to 10")},
        {"set 2.5 s on slot 7",
         command<SetDurationCommand>(QUrl(QStringLiteral("core://collections/2/slots/7")), 2.5,
                                     false),
         [](CollectionLibrary& c) { c.find(2)->findMediaSlot(7)->setCustomMediaDuration(2.5); },
         QStringLiteral("Set duration to 2.5")},
        {"set an infinite duration on slot 1",
         command<SetDurationCommand>(QUrl(QStringLiteral("core://collections/2/slots/1")), 1e6,
                                     true),
         [](CollectionLibrary& c) {
             // The number and the duration type are both part of the expected result, so a patch
             // that carries just one of them fails.
             c.find(2)->findMediaSlot(1)->setCustomMediaDuration(1e6).setDurationType(
                 MediaDurationType::infinite);
         },
         QStringLiteral("Set duration to 1e+06")},
    };

    testing::TempDir folder;
    // Grows in step with `expectedByPython`, two entries for each case, redo first and then undo;
    // the loop over the results relies on this.
    nlohmann::json pythonRequests = nlohmann::json::array();
    std::vector<nlohmann::json> expectedByPython;
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        std::unique_ptr<AbstractDiffApiCommand> made(item.make(*library));
        // An assertion, since everything after it dereferences the command.
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->initialized());
        EXPECT_EQ(made->text(), item.text);
        // The edit works on a copy, so the next case starts from the same library.
        CollectionLibrary after = library->collections;
        item.edit(after);
        // The "collections" member is put around the value because the patch paths start at the
        // root of the library, as in "/collections/2/slots/3".
        const nlohmann::json beforeDoc = {{"collections", toNlohmann(library->collections.toJson())}};
        const nlohmann::json afterDoc = {{"collections", toNlohmann(after.toJson())}};
        // If the edit changed nothing, an empty patch would pass both ways and the case would
        // prove nothing.
        ASSERT_NE(beforeDoc, afterDoc);
        const nlohmann::json redo = toNlohmann(made->redoPatch().toJson());
        const nlohmann::json undo = toNlohmann(made->undoPatch().toJson());
        // `rfind` with position 0 looks only at the start of the string, so this tests for a
        // prefix.
        for (const auto& op : redo)
            EXPECT_EQ(op["path"].get<std::string>().rfind("/collections/", 0), 0u) << op;
        // `patch` returns a new document and leaves its source alone, so both documents can be
        // used again for the undo and for Python.
        EXPECT_EQ(beforeDoc.patch(redo), afterDoc);
        EXPECT_EQ(afterDoc.patch(undo), beforeDoc);
        pythonRequests.push_back({{"doc", beforeDoc}, {"patch", redo}});
        expectedByPython.push_back(afterDoc);
        pythonRequests.push_back({{"doc", afterDoc}, {"patch", undo}});
        expectedByPython.push_back(beforeDoc);
    }

    // The stream is a temporary that is closed at the end of this statement, so the file is
    // complete before Python reads it.
    std::ofstream(folder.file("requests.json")) << pythonRequests.dump();
    const std::string commandLine = "python3 " APPLY_PATCHES_SCRIPT " < " +
                                    folder.file("requests.json") + " > " +
                                    folder.file("results.json");
    ASSERT_EQ(std::system(commandLine.c_str()), 0);
    const nlohmann::json results =
        nlohmann::json::parse(testing::readFile(folder.file("results.json")));
    // Checked first, because the loop indexes both lists with the same number.
    ASSERT_EQ(results.size(), expectedByPython.size());
    // Result 5, for instance, belongs to `cases[2]`, "clear slot 3", and being odd it is the undo.
    for (size_t i = 0; i < results.size(); ++i)
        EXPECT_EQ(results[i], expectedByPython[i])
            << cases[i / 2].name << (i % 2 ? " undo" : " redo");
}

// A slot patch carries the difference of the one slot under its own path.
TEST_F(CollectionCommands, SlotPatchIsTheDifferenceOfOneSlot) {
    const Ref<MediaLibrary> library = libraryFromJson(kCommandsLibrary);
    GuiMediaSlot before(SlotIdentifier{2, 3}, *library->collections.find(2)->findMediaSlot(3));
    // The copy needs colors of its own: if it shared them with `before`, the next line would
    // change both and the patch would come out empty.
    GuiMediaSlot after(before);
    after.colors()->setBrightness(0.25);
    PatchSlotCommand command;
    ASSERT_TRUE(command.init(before, after));
    EXPECT_EQ(command.text(), QStringLiteral("Update slot"));
    const nlohmann::json redo = toNlohmann(command.redoPatch().toJson());
    // One changed value has to give one operation, not a rewrite of the slot.
    ASSERT_EQ(redo.size(), 1u) << redo;
    EXPECT_EQ(redo[0]["path"].get<std::string>().rfind("/collections/2/slots/3/modifiers/", 0), 0u)
        << redo;
    const nlohmann::json doc = {{"collections", toNlohmann(library->collections.toJson())}};
    nlohmann::json patched = doc.patch(redo);
    MediaSlot read;
    Json slotJson;
    // The patched slot goes back through the SDK's parser, so the brightness is checked as the
    // library reads it, not just as a member of some JSON.
    ASSERT_TRUE(Json::parseString(patched["collections"]["2"]["slots"]["3"].dump(), slotJson));
    ASSERT_TRUE(read.parseJson(slotJson));
    EXPECT_EQ(read.getColorAdjustments().brightness, 0.25);
    EXPECT_EQ(patched.patch(toNlohmann(command.undoPatch().toJson())), doc);

    PatchSlotCommand same;
    // Equal slots are not refused: `init` succeeds and the patch is empty, so its result does not
    // tell whether there is anything to send.
    ASSERT_TRUE(same.init(before, before));
    EXPECT_TRUE(same.redoPatch().toJson().asArray().empty());
}

// Each row runs a command that must fail in `init` and leave a warning that gives the reason.
TEST_F(CollectionCommands, EditsThatWouldLoseOrMisnameACollectionOrSlotAreRefused) {
    const Ref<MediaLibrary> library = libraryFromJson(kCommandsLibrary);
    static GuiMediaSlot* const first = newSlot("New A", "file:///a.y4m");
    // The same slot twice will do, since this list is used only for a row that is refused for its
    // length.
    const QList<GuiMediaSlot*> two{first, first};
    struct Refusal {
        const char* name;
        std::function<AbstractDiffApiCommand*(const MediaLibrary&)> make;
        const char* warning;
    };
    // The rows sit on the edges of the ranges: 0 and 256 are refused as collection numbers, 256 as
    // a slot number, and two media from slot 255 would need a slot 256.
    const Refusal refusals[] = {
        {"move onto the taken slot 7", command<MoveSlotInCollectionCommand>(2, 3, 7),
         "Target slot is already taken"},
        {"move onto itself", command<MoveSlotInCollectionCommand>(2, 3, 3), "Invalid target slot"},
        {"move past slot 255", command<MoveSlotInCollectionCommand>(2, 3, 256), "Invalid target slot"},
        {"move from a free slot", command<MoveSlotInCollectionCommand>(2, 4, 5),
         "Unable to find source slot"},
        {"insert collection 0", command<InsertCollectionCommand>(0, QStringLiteral("x")),
         "Invalid collection index"},
        {"insert collection 256", command<InsertCollectionCommand>(256, QStringLiteral("x")),
         "Invalid collection index"},
        {"insert over collection 5", command<InsertCollectionCommand>(5, QStringLiteral("x")),
         "already exists"},
        {"copy collection 2 onto itself", command<CopyCollectionCommand>(2, 2),
         "Invalid target collection"},
        {"copy collection 2 to 256", command<CopyCollectionCommand>(2, 256),
         "Invalid target collection"},
        {"copy a missing collection", command<CopyCollectionCommand>(3, 9),
         "Unable to find source media collection."},
        {"add two media from slot 255", command<AddMediaToCollectionCommand>(2, 255, two),
         "Not enough slots to add media"},
        {"add no media", command<AddMediaToCollectionCommand>(2, 1, QList<GuiMediaSlot*>()),
         "No medias to add to collection"},
        {"clear a free slot", command<ClearSlotFromCollectionCommand>(2, 4), "Unable to find slot"},
        {"rename a missing collection", command<RenameCollectionCommand>(3, QStringLiteral("x")),
         "Unable to find media collection."},
        {"duration of an entry",
         command<SetDurationCommand>(QUrl(QStringLiteral("core://playlists/1/entries/1.0")), 2.0,
                                     false),
         "Failed to set duration"},
    };
    for (const Refusal& item : refusals) {
        // Made anew for each row and before the command, so a warning from an earlier row can't
        // satisfy this one.
        QtMessageCapture messages;
        std::unique_ptr<AbstractDiffApiCommand> made(item.make(*library));
        // Not an assertion, so one edit wrongly accepted doesn't hide the rows after it.
        EXPECT_FALSE(made) << item.name;
        EXPECT_TRUE(messages.count(QtWarningMsg, QString::fromLatin1(item.warning)) >= 1)
            << item.name;
    }
}

} // namespace
} // namespace tessarine::test
