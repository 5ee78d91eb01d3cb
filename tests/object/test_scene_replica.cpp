// A replica made of placeholders, rebuilt from the original scene's root save and kept up by
// the patches that the original's changes turn into, saves byte for byte like the original.
#include "glimvane/core/patch.h"
#include "save_test_types.h"
#include "support/log_capture.h"

#include <gtest/gtest.h>

#include <random>

namespace tessarine::test {
namespace {

// Turns change records into the patch a link would send: the save of an added object, the
// removal of a removed one, the replace of a modified property.
struct PatchLink {
    // Operations in the order the changes were reported. The test sends them and clears them after
    // each step.
    Patch pending;
    // Switched off while a move or copy runs, since those are sent as operations of their own.
    bool listening = true;

    // The callback is a plain function and finds its link through the key. The link must therefore
    // stay at this address while the scene can still report changes.
    void attach(Scene& scene) {
        scene.addChangeCallback(
            [](Scene* s, int count, const SceneChange* changes, void* key) {
                auto* link = static_cast<PatchLink*>(key);
                if (link->listening)
                    link->record(*s, count, changes);
            },
            this);
    }
    // The ASSERTs end this call and not the test that caused the change, so the test has to ask
    // for fatal failures itself.
    void record(Scene& scene, int count, const SceneChange* changes) {
        for (int i = 0; i < count; ++i) {
            const SceneChange& change = changes[i];
            Path path;
            if (change.type == SceneChangeType::modified) {
                // The path names the property, and the new value is taken from the change record.
                ASSERT_TRUE(scene.pathOf(change.object, change.property, path));
                Json value;
                ASSERT_TRUE(Json::fromVariant(change.value, value));
                pending.append(PatchOp::replace(PathView(path), value));
                continue;
            }
            // This holds for removals too, so a removed object must still be listed in its parent
            // when the change is reported.
            ASSERT_TRUE(scene.pathOf(change.object, path));
            if (change.type == SceneChangeType::remove) {
                // A removed subtree goes as the removal of its top.
                if (i + 1 == count)
                    pending.append(PatchOp::remove(PathView(path)));
                continue;
            }
            // Saved inside the callback, so the patch carries the state the object has at that
            // moment; later modifications follow as their own records.
            Patch saved;
            ASSERT_TRUE(scene.save(path, saved));
            pending.merge(std::move(saved));
        }
    }
};

// Holds two scenes that start from the same SaveDevice skeleton. Edits are made to the original,
// patches go to the replica, and the saved texts of both are compared.
class SceneReplicaTest : public ::testing::Test {
protected:
    void SetUp() override {
        original = new Scene(new SaveDevice);
        replica = new Scene(new SaveDevice);
    }

    // Applies as the desktop program does: every type makes placeholders.
    void sendToReplica(const Patch& patch) {
        // Lives for this call alone. The original must keep getting real types from its factories,
        // since the editor casts its objects to them.
        PlaceholderFactories placeholders;
        replica->apply(patch, false);
    }
    std::string saveText(Scene& scene) {
        Patch patch;
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns
        // a string.
        EXPECT_TRUE(scene.save(Path(), patch));
        return patch.toString();
    }
    // Both texts are made before comparing. The ASSERT leaves just this helper, so a loop that
    // calls it must check for the failure to stop.
    void expectSameSaves(const std::string& context) {
        const std::string mine = saveText(*original);
        const std::string theirs = saveText(*replica);
        ASSERT_EQ(theirs, mine) << context;
    }

    // Declared before both scenes, so the types are there first and go last.
    SaveTestTypes types;
    Ref<Scene> original;
    Ref<Scene> replica;
};

// Fills the original with every kind of object the test types offer.
void populate(Scene& scene) {
    ASSERT_TRUE(scene.replaceProperty("/device/system/properties/hostname", Variant("srv7")));
    // Players are added at 0 and then 1, each the next free index, so every later path in the loop
    // names the player just added.
    for (int p = 0; p < 2; ++p) {
        const std::string player = "/device/players/" + std::to_string(p);
        ASSERT_TRUE(scene.addObject(player, {{"name", Variant("P" + std::to_string(p))},
                                             {"state", Variant("playing")}}));
        // An enumerated property is set by the name of its value.
        ASSERT_TRUE(scene.replaceProperty(player + "/take/properties/transitionType",
                                          Variant("dipToColor")));
        ASSERT_TRUE(scene.addObject(player + "/mappings/0", {{"target", Variant("hdmi1")}}));
        ASSERT_TRUE(scene.replaceProperty(player + "/mappings/0/properties/backgroundColor",
                                          Variant(Color{0.25f, 0.5f, 1.0f, 0.75f})));
        ASSERT_TRUE(scene.addObject(player + "/modelines/0",
                                    {{"id", Variant("1920x1080@60")}, {"width", Variant(1920)},
                                     {"height", Variant(1080)}, {"refreshRate", Variant(59.94)}}));
    }
    // Three levels of nested containers, each added after the one that holds it, because a path
    // can't pass through an item that does not exist yet.
    ASSERT_TRUE(scene.addObject("/device/system/gpus/0", {{"label", Variant("outer")}}));
    ASSERT_TRUE(scene.addObject("/device/system/gpus/0/members/0", {{"count", Variant(3)}}));
    ASSERT_TRUE(scene.addObject("/device/system/gpus/0/members/0/leaves/0", {{"gain", Variant(2.0)}}));
    ASSERT_TRUE(scene.replaceProperty("/device/system/gpus/0/members/0/settings/properties/gain",
                                      Variant(0.125)));
    ASSERT_TRUE(scene.addObject("/device/system/storages/sda1", {{"label", Variant("Disk")}}));
    ASSERT_TRUE(scene.addObject("/device/system/jobs/j1"));
}

TEST_F(SceneReplicaTest, RootSaveAfterClearGivesAnIdenticalReplica) {
    populate(*original);
    // The replica held something else before: clear() and the root save replace it all.
    ASSERT_TRUE(replica->addObject("/device/players/0"));
    ASSERT_TRUE(replica->addObject("/device/system/storages/old"));
    Patch root;
    ASSERT_TRUE(original->save(Path(), root));
    EXPECT_TRUE(replica->clear());
    LogCapture capture(LogLevel::WARNING);
    sendToReplica(root);
    // Proves that the replica really holds placeholders, so the equal saves below do not come from
    // real player objects.
    ASSERT_NE(dynamic_cast<UnknownObject*>(replica->findObject("/device/players/1")), nullptr);
    expectSameSaves("root save");
    // The skeleton's adds were refused, and nothing else.
    for (const std::string& message : capture.messages())
        EXPECT_EQ(message.rfind("Can't add object as child (is <object ", 0), 0u) << message;
}

// Parts of the scene as a link's get asks for them: one item of every kind of container, items
// with their ancestors or beside each other, and properties of items.
const std::vector<std::vector<std::string>> kParts = {
    {"/device/players/1"},
    {"/device/players/1/mappings/0"},
    {"/device/system/gpus/0/members/0/leaves/0"},
    {"/device/system/storages/sda1"},
    {"/device/players/1/properties/name"},
    {"/device/players/1/take/properties"},
    {"/device/system/storages/sda1", "/device/system"},
    {"/device/players/1/mappings/0", "/device/players"},
    {"/device/system/gpus/0/members/0/leaves/0", "/device/system/gpus/0"},
    {"/device/players/1", "/device/players/0"},
    {"/device/players/1/properties/volume", "/device/players/1"},
};

// Makes the label for failure messages, for example "/device/players/1 + /device/players/0".
std::string joined(const std::vector<std::string>& paths) {
    std::string text;
    for (const std::string& path : paths)
        text += (text.empty() ? "" : " + ") + path;
    return text;
}

// Tells whether a path is one of the parts or lies below one, matching whole segments. With the
// part "/device/players/1" (17 characters), "/device/players/1/take" is inside because character
// 17 is a slash, while "/device/players/10" is not.
bool inside(const std::string& path, const std::vector<std::string>& parts) {
    for (const std::string& part : parts) {
        // compare() stops at the end of a shorter path and then reports a difference, so the
        // character after the part is read just when the path is at least that long.
        if (path.compare(0, part.size(), part) == 0 &&
            (path.size() == part.size() || path[part.size()] == '/'))
            return true;
    }
    return false;
}

// A part applied to a replica that holds the scene already (a link's answer to a get) changes
// nothing beside the part, and nothing at all in the end.
TEST_F(SceneReplicaTest, APartAppliedToAnIdenticalReplicaChangesNothing) {
    populate(*original);
    ASSERT_TRUE(original->addObject("/device/players/0", {{"name", Variant("P2")}}));
    Patch root;
    ASSERT_TRUE(original->save(Path(), root));
    replica->clear();
    sendToReplica(root);
    expectSameSaves("start");
    // Attached after the replica is filled, so it hears about the parts and not about the root
    // save.
    ChangeJournal journal;
    journal.attach(*replica);
    for (const std::vector<std::string>& part : kParts) {
        SCOPED_TRACE(joined(part));
        const std::vector<Path> paths(part.begin(), part.end());
        Patch patch;
        ASSERT_TRUE(original->save(paths, patch));
        // One journal serves all parts; without this, changes from an earlier part would be held
        // against the next.
        journal.batches.clear();
        LogCapture capture(LogLevel::WARNING);
        PlaceholderFactories placeholders;
        // No warning may be logged either: unlike the root save, a part contains no adds that the
        // replica refuses.
        EXPECT_TRUE(replica->apply(patch, false));
        EXPECT_EQ(capture.messages(), std::vector<std::string>{});
        // A change reads as a word, the path and, for some, " = " with a value. The path is cut
        // out between the first space and " = ". When there is no " = ", the computed length is
        // huge and substr() runs to the end of the text.
        for (const std::string& change : journal.flat())
            EXPECT_TRUE(inside(change.substr(change.find(' ') + 1, change.find(" = ") - change.find(' ') - 1), part))
                << change;
        expectSameSaves(joined(part));
    }
}

// The same parts applied to a cleared replica rebuild each part at its own place.
TEST_F(SceneReplicaTest, APartAppliedToAClearedReplicaLandsAtItsPlace) {
    populate(*original);
    ASSERT_TRUE(original->addObject("/device/players/0", {{"name", Variant("P2")}}));
    for (const std::vector<std::string>& part : kParts) {
        SCOPED_TRACE(joined(part));
        const std::vector<Path> paths(part.begin(), part.end());
        Patch patch;
        ASSERT_TRUE(original->save(paths, patch));
        // A new skeleton for each part, so an item left by an earlier part can't supply a missing
        // ancestor.
        replica = new Scene(new SaveDevice);
        LogCapture capture(LogLevel::WARNING);
        {
            PlaceholderFactories placeholders;
            EXPECT_TRUE(replica->apply(patch, false));
        }
        EXPECT_EQ(capture.messages(), std::vector<std::string>{});
        // The rest of the replica is still empty, so each requested path is saved and compared by
        // itself. That the replica can save it at all shows that it landed at the same place.
        for (const Path& path : paths) {
            Patch mine, theirs;
            ASSERT_TRUE(original->save(path, mine));
            ASSERT_TRUE(replica->save(path, theirs)) << path.toString();
            EXPECT_EQ(theirs.toString(true), mine.toString(true)) << path.toString();
        }
    }
}

// One random change of the original, through the scene as clients and objects make them.
class RandomEditor {
public:
    // Keeps references to both, so the scene and the generator must outlive the editor.
    RandomEditor(Scene& scene, std::mt19937& random) : scene_(scene), random_(random) {}

    // The path of a random existing item of the container at path, or "" when it is empty.
    std::string anyItem(const std::string& path) {
        Object* container = scene_.findObject(path);
        if (ObjectArray* array = Scene::asObjectArray(container))
            return array->size() ? path + "/" + std::to_string(pick(array->size())) : "";
        ObjectMap* map = Scene::asObjectMap(container);
        // Covers an empty map and whatever is neither an array nor a map. It also keeps zero away
        // from pick().
        if (!map || map->size() == 0)
            return "";
        // The map has no access by position, so a random entry is reached by stepping from the
        // first.
        auto entry = map->items().begin();
        std::advance(entry, pick(map->size()));
        return path + "/" + entry->first;
    }
    std::string anyPlayer() { return anyItem("/device/players"); }
    // A GPU group or one of its members: both have settings.
    std::string anyGroup() {
        const std::string group = anyItem("/device/system/gpus");
        // Half the time the group itself is taken. Otherwise one of its members is, or the group
        // again when it has none.
        if (group.empty() || pick(2))
            return group;
        const std::string member = anyItem(group + "/members");
        return member.empty() ? group : member;
    }
    // Gives 0 to count - 1. The count must be above zero, because it is the divisor.
    int pick(int count) { return static_cast<int>(random_() % static_cast<unsigned>(count)); }
    // Just four keys, so that adds and moves often hit one that is taken.
    std::string key() { return std::string(1, "abcd"[pick(4)]); }

    // Returns a description; move and copy go to the replica as their own operations.
    std::string edit(PatchLink& link, Patch& direct) {
        // Both are picked before every edit, used or not. They are path texts and not pointers, so
        // they can go stale once the edit changes the scene.
        const std::string player = anyPlayer();
        const std::string group = anyGroup();
        // Gives 0 to 13. Cases that share a body, 9 with 10 and 11 with 12, come up twice as
        // often; the default is 13 alone.
        switch (pick(14)) {
        case 0:
            scene_.addObject("/device/players/0");
            return "add player";
        case 1:
            if (!player.empty())
                scene_.addObject(player + "/mappings/0");
            return "add mapping";
        case 2:
            if (!player.empty())
                scene_.addObject(player + "/modelines/0");
            return "add modeline";
        case 3:
            // Adds a group when there is none and otherwise one time in three. Else the path
            // decides: "/device/system/gpus/0" gets a member, and
            // "/device/system/gpus/0/members/1" gets a leaf.
            if (group.empty() || pick(3) == 0)
                scene_.addObject("/device/system/gpus/0");
            else if (group.find("members") == std::string::npos)
                scene_.addObject(group + "/members/0");
            else
                scene_.addObject(group + "/leaves/0");
            return "add group, member or leaf";
        case 4:
            // A taken key replaces its item.
            scene_.addObject("/device/system/" + std::string(pick(2) ? "storages/" : "jobs/") + key());
            return "add storage or job";
        case 5: {
            const char* containers[] = {"/device/players", "/device/system/gpus",
                                        "/device/system/storages", "/device/system/jobs"};
            const std::string item = anyItem(containers[pick(4)]);
            if (!item.empty())
                scene_.removeObject(item);
            // The player was picked before the removal above, so its path may now name another
            // player or none. anyItem() gives "" when nothing is there.
            if (!player.empty() && pick(2)) {
                const std::string mapping = anyItem(player + "/mappings");
                if (!mapping.empty())
                    scene_.removeObject(mapping);
            }
            return "remove";
        }
        case 6:
            // Eighths such as 12.375 are exact in binary, so the volume gains no rounding on its
            // way through text.
            if (!player.empty())
                scene_.replaceProperty(player + "/properties/volume", Variant(pick(100) / 8.0));
            scene_.replaceProperty("/device/system/properties/hostname", Variant(key()));
            return "replace";
        case 7:
            if (!player.empty())
                scene_.replaceProperty(player + "/properties/state",
                                       Variant(pick(2) ? "paused" : "playing"));
            if (!group.empty())
                scene_.replaceProperty(group + "/settings/properties/enabled", Variant(pick(2) == 1));
            return "replace by name";
        case 8: {
            // Objects that change themselves: the take queues, mappings are polled.
            if (!player.empty()) {
                // The casts hold because the original is filled with real types; on the replica
                // the same path leads to a placeholder.
                auto* take = static_cast<Take*>(scene_.findObject(player + "/take"));
                take->setTransitionDuration(pick(10) * 0.5);
                take->setStartPoint(pick(2) ? TakeStartPoint::position : TakeStartPoint::inpoint);
                const std::string mapping = anyItem(player + "/mappings");
                if (!mapping.empty())
                    static_cast<GpuMapping*>(scene_.findObject(mapping))->setTarget("out" + key());
            }
            // Brings the queued and polled changes out within this step. Left for later, they
            // could be missing from the patch when the saves are compared.
            scene_.update();
            return "update";
        }
        case 9:
        case 10: {
            const std::string storage = anyItem("/device/system/storages");
            if (!storage.empty())
                scene_.replaceProperty(storage + "/properties/label", Variant(key()));
            // Colour steps of a quarter are exact as floats, like the eighths above.
            if (!player.empty()) {
                const std::string mapping = anyItem(player + "/mappings");
                if (!mapping.empty())
                    scene_.replaceProperty(mapping + "/properties/backgroundColor",
                                           Variant(Color{pick(4) / 4.0f, 0.5f, 0.0f, 1.0f}));
            }
            return "replace more";
        }
        case 11:
        case 12: {
            // Whole subtrees move and are copied; the replica is sent the operation itself.
            std::string from = pick(2) ? player : group;
            if (from.empty())
                return "nothing to move";
            // Cuts off the last segment, so "/device/players/1" gives "/device/players" and a
            // member gives the members of its own group. The item thus stays in a container of its
            // own kind.
            const std::string container = from.substr(0, from.rfind('/'));
            // Index 0 to 2 may be taken, free, past the end or the source itself. The scene
            // decides, and its answer is kept in done.
            const std::string to = container + "/" + std::to_string(pick(3));
            // Otherwise the changes that the operation causes would be recorded too, and the
            // replica would get it twice.
            link.listening = false;
            const bool moving = pick(2);
            const bool done = moving ? scene_.moveObject(from, to) : scene_.copyObject(from, to);
            link.listening = true;
            // A refused operation changed nothing on the original, so the replica is not sent it.
            if (done)
                direct.append(moving ? PatchOp::move(to, from) : PatchOp::copy(to, from));
            return moving ? "move" : "copy";
        }
        default: {
            const std::string from = anyItem("/device/system/storages");
            // The target may be a taken key or the source's own. Whatever the original does with
            // it, the replica has to do the same.
            const std::string to = "/device/system/storages/" + key();
            if (from.empty())
                return "nothing to move";
            link.listening = false;
            const bool done = scene_.moveObject(from, to);
            link.listening = true;
            if (done)
                direct.append(PatchOp::move(to, from));
            return "move storage";
        }
        }
    }

private:
    Scene& scene_;
    std::mt19937& random_;
};

TEST_F(SceneReplicaTest, RandomEditsSentAsTheirPatchesKeepTheReplicaIdentical) {
    populate(*original);
    Patch root;
    ASSERT_TRUE(original->save(Path(), root));
    replica->clear();
    sendToReplica(root);
    expectSameSaves("start");

    // Attached after the root save has been sent, so populate() is not recorded and sent a second
    // time.
    PatchLink link;
    link.attach(*original);
    // The fixed seed makes the step number in a failure message lead to the same edit on every
    // run.
    std::mt19937 random(1234);
    RandomEditor editor(*original, random);
    // Edits may be refused and log about it, so less than fatal messages are kept out of the way
    // and not checked.
    LogCapture quiet(LogLevel::FATAL);
    for (int step = 0; step < 400; ++step) {
        Patch direct;
        const std::string what = editor.edit(link, direct);
        // The order of the two sends does not matter: an edit that fills direct runs with the link
        // not listening, so one of the two patches is empty.
        sendToReplica(link.pending);
        sendToReplica(direct);
        // The link keeps its patch between steps. Without clearing, the next step would apply the
        // old operations again.
        link.pending.clear();
        expectSameSaves("step " + std::to_string(step) + ": " + what);
        // A failed ASSERT in expectSameSaves() does not leave this loop. Stopping here shows the
        // first step that differs, not every step after it.
        if (HasFatalFailure())
            return;
    }
    EXPECT_TRUE(quiet.messages().empty());
    Patch final;
    ASSERT_TRUE(original->save(Path(), final));
    // Guards against a run that tests little: there must be more players than the two from
    // populate(), and a save of more than 200 operations.
    EXPECT_GT(original->findAll(TypeInfo::get("SavePlayer")).size(), 2u);
    EXPECT_GT(final.size(), 200u);
}

} // namespace
} // namespace tessarine::test
