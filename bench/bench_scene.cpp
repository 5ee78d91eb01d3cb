// Scene lookups and change notification over a scene of about 10,000 objects: find by path
// text beside the same lookups walked by hand with Object::findChildByName, and property
// changes announced at once or queued for update(). Run:
//   build/bin/bench_scene --benchmark_min_time=0.2
#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <benchmark/benchmark.h>

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"

namespace {

using namespace tessarine;

// The node type for groups, items and list entries alike. Its single field is registered as the
// property "value", which the paths end in and the change benchmarks write.
class BenchNode : public Object {
public:
    long long value = 0;
};

// 90 groups of 100 items make 9,000 named items. With the 90 groups themselves and 1,000 list
// entries, the vector all ends up with 10,090 objects.
constexpr int kGroups = 90;
constexpr int kItemsPerGroup = 100;
constexpr int kListItems = 1000;

// /device/g<G>/g<G>i<I> for 9,000 named objects, /device/list/<N> for 1,000 array items.
struct BenchScene {
    Ref<Scene> scene;
    // namedPaths and itemNames are parallel: the same index means the same object in both, also
    // after the shuffle.
    std::vector<std::string> namedPaths;
    std::vector<std::string> itemNames;
    std::vector<std::string> listPaths;
    // Raw pointers that do not keep their objects alive; they stay usable only while the nodes
    // remain in the scene. Each one has to be a BenchNode, since the batch benchmark casts without
    // a check.
    std::vector<Object*> all;

    // Types come first: Object has to be registered before it is looked up as the parent, and
    // BenchNode needs its factory before the scene is asked to create list entries by path.
    BenchScene() {
        Object::registerType();
        registerObjects();
        TypeInfo* type = TypeInfo::add("BenchNode", typeid(BenchNode), TypeInfo::get("Object"));
        type->addInt("value", 0, new AccessorImpl<BenchNode, long long, &BenchNode::value>, "");
        type->setFactory(new ObjectFactoryImpl<BenchNode>);

        auto* device = new BenchNode;
        scene = new Scene(device);
        for (int g = 0; g < kGroups; ++g) {
            auto* group = new BenchNode;
            const std::string groupName = "g" + std::to_string(g);
            device->addChild(groupName, group);
            all.push_back(group);
            for (int i = 0; i < kItemsPerGroup; ++i) {
                auto* item = new BenchNode;
                // The group is part of the item name, for example g12i7, so a name is unique in
                // the whole scene and the recursive search has one match.
                const std::string itemName = groupName + "i" + std::to_string(i);
                group->addChild(itemName, item);
                all.push_back(item);
                itemNames.push_back(itemName);
                namedPaths.push_back("/device/" + groupName + "/" + itemName + "/properties/value");
            }
        }
        // The array is given the BenchNode type for its elements, so the objects added below by
        // path are BenchNodes too.
        auto* list = new ObjectArray(type);
        device->addChild("list", list);
        // Entries are added in ascending order, each path naming the index just past the current
        // end.
        for (int n = 0; n < kListItems; ++n)
            scene->addObject("/device/list/" + std::to_string(n));
        for (int n = 0; n < list->size(); ++n) {
            all.push_back(list->at(n));
            listPaths.push_back("/device/list/" + std::to_string(n) + "/properties/value");
        }
        // Visit the paths in a scattered order, the same for every benchmark.
        std::mt19937 random(7);
        // A permutation of indices is shuffled instead of the vectors themselves, so one order can
        // be applied to both paths and names.
        std::vector<size_t> order(namedPaths.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<std::string> paths, names;
        for (size_t i : order) {
            paths.push_back(namedPaths[i]);
            names.push_back(itemNames[i]);
        }
        // Replaces both lists together; swapping only one would break their pairing by index.
        namedPaths.swap(paths);
        itemNames.swap(names);
    }
};

// Built on the first call and then shared by all benchmarks here, so values written by one remain
// for the next. Callers fetch it before their loop, which keeps construction out of the timing.
BenchScene& benchScene() {
    static BenchScene instance;
    return instance;
}

void SceneFindProperty(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t next = 0;
    for (auto _ : state) {
        // The text names a property, for example /device/g3/g3i17/properties/value, so parsing and
        // the property lookup are timed along with the walk through the objects.
        ScenePointer pointer = bench.scene->find(bench.namedPaths[next]);
        benchmark::DoNotOptimize(pointer.object);
        next = (next + 1) % bench.namedPaths.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SceneFindProperty);

// The same lookup by hand: each segment through findChildByName, the property by name.
void PeerFindChildByNameWalk(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t next = 0;
    for (auto _ : state) {
        std::string_view text = bench.namedPaths[next];
        Object* current = bench.scene.get();
        const PropertyInfo* property = nullptr;
        while (!text.empty()) {
            // The remaining text starts with a slash at each step. From "/device/g3/..." this
            // leaves "device/g3/...", the segment becomes "device", and text goes on as "/g3/...".
            text.remove_prefix(1);
            const size_t slash = text.find('/');
            const std::string segment(text.substr(0, slash));
            // The slash is kept for the next step to remove. When none is left the text becomes
            // empty, which ends the loop.
            text = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
            // The segment "properties" ends the object part of the path. What remains is "/value",
            // so one more character is removed before the property is looked up on the current
            // object.
            if (segment == "properties") {
                text.remove_prefix(1);
                property = current->findProperty(text);
                break;
            }
            // The search is not recursive: only direct children are considered. Each path was
            // built along with its node, so a child is expected at every step.
            current = current->findChildByName(segment, false);
        }
        benchmark::DoNotOptimize(property);
        next = (next + 1) % bench.namedPaths.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PeerFindChildByNameWalk);

// The object by its unique name, searched depth first from the scene.
void PeerFindChildByNameRecursive(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.scene->findChildByName(bench.itemNames[next], true));
        next = (next + 1) % bench.itemNames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PeerFindChildByNameRecursive);

void SceneFindArrayItemProperty(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t next = 0;
    for (auto _ : state) {
        // These paths, such as /device/list/5/properties/value, go through the array, where the
        // segment is an index and not a child's name.
        ScenePointer pointer = bench.scene->find(bench.listPaths[next]);
        benchmark::DoNotOptimize(pointer.object);
        next = (next + 1) % bench.listPaths.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SceneFindArrayItemProperty);

// A listener that computes every changed property's path, as the patch link does.
void listenLikeThePatchLink(Scene* scene, int count, const SceneChange* changes, void* sink) {
    for (int i = 0; i < count; ++i) {
        Path path;
        scene->pathOf(changes[i].object, changes[i].property, path);
        *static_cast<size_t*>(sink) += path.toString().size();
    }
}

// Resolve, write and announce one property change.
void SceneReplacePropertyNotified(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t sink = 0;
    // The address of the local sink is both the callback's data and the key for its removal, so
    // the callback must be removed before this function returns.
    bench.scene->addChangeCallback(&listenLikeThePatchLink, &sink);
    size_t next = 0;
    long long value = 0;
    for (auto _ : state) {
        // The counter grows with each write, so when the cycle returns to a path after 9,000 steps
        // the new value differs from the one written there before.
        bench.scene->replaceProperty(bench.namedPaths[next], Variant(++value));
        next = (next + 1) % bench.namedPaths.size();
    }
    bench.scene->removeChangeCallback(&sink);
    // Called after the removal, so whatever is still queued is worked off without reaching this
    // listener.
    bench.scene->update();
    benchmark::DoNotOptimize(sink);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(SceneReplacePropertyNotified);

// The same write found by the hand walk, announced to nobody.
void PeerWalkAndSetProperty(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t next = 0;
    long long value = 0;
    for (auto _ : state) {
        Object* group = bench.scene->findChildByName("device", false);
        const std::string& name = bench.itemNames[next];
        // The group name is the part before the 'i': g12i7 gives g12. This works because the group
        // names contain no 'i' themselves.
        group = group->findChildByName(name.substr(0, name.find('i')), false);
        group->findChildByName(name, false)->setProperty("value", Variant(++value));
        next = (next + 1) % bench.itemNames.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PeerWalkAndSetProperty);

// Every object changes; each is checked, and one update() delivers the batch.
void SceneQueuedChangesOneUpdate(benchmark::State& state) {
    BenchScene& bench = benchScene();
    size_t sink = 0;
    bench.scene->addChangeCallback(&listenLikeThePatchLink, &sink);
    // Works off changes queued earlier, so the first timed update() does not have to deliver them.
    bench.scene->update();
    long long value = 1000000;
    for (auto _ : state) {
        ++value;
        for (Object* object : bench.all) {
            // Writing the field directly tells the scene nothing; the check on the next line is
            // what finds the change and queues it.
            static_cast<BenchNode*>(object)->value = value;
            bench.scene->checkAndNotifyChangedProperties(object);
        }
        // Inside the timed loop on purpose: an iteration covers the writes, the checks and the
        // delivery, and the queue does not grow from one pass to the next.
        bench.scene->update();
    }
    bench.scene->removeChangeCallback(&sink);
    bench.scene->update();
    benchmark::DoNotOptimize(sink);
    // An item is one object changed, checked and delivered, 10,090 per iteration.
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(bench.all.size()));
}
BENCHMARK(SceneQueuedChangesOneUpdate)->Unit(benchmark::kMillisecond);

} // namespace
