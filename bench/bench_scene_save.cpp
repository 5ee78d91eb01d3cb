// Saving a scene of about 10,000 objects as a patch and rebuilding a second scene from the
// patch text, beside nlohmann's parse and dump of the same text. Run:
//   build/bin/bench_scene_save --benchmark_min_time=0.5
#include <string>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "glimvane/core/accessor.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"

namespace {

using namespace tessarine;

// The leaf object of the scene. Its four initial values are repeated as defaults in
// registerBenchTypes(), so a change to one belongs in both places.
class BenchItem : public Object {
public:
    std::string name;
    long long index = 0;
    double level = 1.0;
    bool enabled = true;
};

// The array is attached under "items", the same word that the type registration and the paths
// built in SavedScene use; the three have to agree.
class BenchGroup : public Object {
public:
    std::string name;
    BenchGroup() { addChild("items", new TypedObjectArray<BenchItem>); }
};

class BenchDevice : public Object {
public:
    BenchDevice() { addChild("groups", new TypedObjectArray<BenchGroup>); }
};

constexpr int kGroups = 100;
constexpr int kItemsPerGroup = 99; // with the groups, 10,000 objects

// Object is registered before it is looked up, because its TypeInfo is the base passed to the
// three types added here. SavedScene's constructor calls this, so it runs once, before the first
// scene is made.
void registerBenchTypes() {
    Object::registerType();
    registerObjects();
    const TypeInfo* object = TypeInfo::get("Object");
    TypeInfo* item = TypeInfo::add("BenchItem", typeid(BenchItem), object);
    item->addString("name", "", new AccessorImpl<BenchItem, std::string, &BenchItem::name>, "");
    item->addInt("index", 0, new AccessorImpl<BenchItem, long long, &BenchItem::index>, "");
    item->addDouble("level", 1.0, new AccessorImpl<BenchItem, double, &BenchItem::level>, "");
    item->addBool("enabled", true, new AccessorImpl<BenchItem, bool, &BenchItem::enabled>, "");
    item->setFactory(new ObjectFactoryImpl<BenchItem>);
    TypeInfo* group = TypeInfo::add("BenchGroup", typeid(BenchGroup), object);
    group->addString("name", "", new AccessorImpl<BenchGroup, std::string, &BenchGroup::name>, "");
    group->arrays.push_back({"items", typeid(BenchItem)});
    group->setFactory(new ObjectFactoryImpl<BenchGroup>);
    // No factory is set for this type: both scenes are given a device made with new.
    TypeInfo::add("BenchDevice", typeid(BenchDevice), object)
        ->arrays.push_back({"groups", typeid(BenchGroup)});
}

struct SavedScene {
    Ref<Scene> scene;
    std::string text;

    SavedScene() {
        registerBenchTypes();
        scene = new Scene(new BenchDevice);
        // Each group is added before its items, whose paths run through it. The values vary by
        // position: group 2, item 5 gets index 2 * 99 + 5 = 203, level 5 / 7.0 (about 0.714) and
        // enabled true, since 5 % 3 is 2.
        for (int g = 0; g < kGroups; ++g) {
            const std::string group = "/device/groups/" + std::to_string(g);
            scene->addObject(group, {{"name", Variant("group " + std::to_string(g))}});
            for (int i = 0; i < kItemsPerGroup; ++i)
                scene->addObject(group + "/items/" + std::to_string(i),
                                 {{"name", Variant("item " + std::to_string(i))},
                                  {"index", Variant(g * kItemsPerGroup + i)},
                                  {"level", Variant(i / 7.0)},
                                  {"enabled", Variant(i % 3 != 0)}});
        }
        Patch patch;
        scene->save(Path(), patch);
        text = patch.toString();
    }
};

// Built on the first call and then shared. The benchmarks call it ahead of their loops, which
// keeps registration, filling and the first save out of the measured time.
SavedScene& saved() {
    static SavedScene instance;
    return instance;
}

// The root save and its wire text.
void SceneSaveToText(benchmark::State& state) {
    SavedScene& bench = saved();
    for (auto _ : state) {
        Patch patch;
        bench.scene->save(Path(), patch);
        std::string text = patch.toString();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bench.text.size());
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bench.text.size()));
}
BENCHMARK(SceneSaveToText)->Unit(benchmark::kMillisecond);

// The replica's side: the wire text parsed and applied after clear().
void SceneApplyFromText(benchmark::State& state) {
    SavedScene& bench = saved();
    // Made after saved(), which has registered the types by then.
    Ref<Scene> replica(new Scene(new BenchDevice));
    for (auto _ : state) {
        Patch patch;
        patch.parseString(bench.text);
        // Empties the replica so that each pass rebuilds the groups instead of applying onto those
        // of the pass before. Timing isn't paused, so dropping the old objects is part of the
        // result.
        replica->clearObjectArray("/device/groups");
        replica->apply(patch, false);
    }
    state.counters["bytes"] = static_cast<double>(bench.text.size());
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bench.text.size()));
}
BENCHMARK(SceneApplyFromText)->Unit(benchmark::kMillisecond);

// One iteration covers both directions, so its time compares with the two benchmarks above taken
// together. The byte rate counts the text once, though it is both read and written.
void PeerNlohmannParseDump(benchmark::State& state) {
    SavedScene& bench = saved();
    for (auto _ : state) {
        nlohmann::json document = nlohmann::json::parse(bench.text);
        std::string text = document.dump();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bench.text.size());
    state.SetBytesProcessed(state.iterations() * static_cast<long long>(bench.text.size()));
}
BENCHMARK(PeerNlohmannParseDump)->Unit(benchmark::kMillisecond);

} // namespace
