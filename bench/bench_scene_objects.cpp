// The scene as Qt objects: what the GUI thread spends on one server patch while the object tree
// model, the scene object provider and its job and storage wrappers follow the replica, beside
// the same patch applied to a bare replica; and the object tree model's path lookup and full
// traversal of a scene with 1,000 outputs, beside a QStandardItemModel of the same shape.
#include "loopback/loopback_clients.h"

#include "common/models/objecttreemodel.h"
#include "common/session/sceneobjectprovider.h"

#include "glimvane/core/patch.h"
#include "glimvane/object/scene.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QStandardItemModel>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

using namespace tessarine;

namespace {

Patch parsed(const std::string& text) {
    Patch patch;
    patch.parseString(text);
    return patch;
}

// The loopback server's shape: two players (the first with its two mappings), one graphics card
// with outputs, the two timecode sources, and the given number of jobs and of storages.
Ref<Scene> makeScene(int items, int outputs) {
    Ref<Scene> scene(new Scene);
    scene->addObject("/device/players/0");
    scene->addObject("/device/players/0/mappings/0");
    scene->addObject("/device/players/0/mappings/1");
    scene->addObject("/device/players/1");
    scene->addObject("/device/system/gpus/0");
    for (int i = 0; i < outputs; ++i)
        scene->addObject("/device/system/gpus/0/outputs/" + std::to_string(i));
    scene->addObject("/device/timecodes/sources/analog0");
    scene->addObject("/device/timecodes/sources/internal0");
    for (int i = 0; i < items; ++i) {
        scene->addObject("/device/system/jobs/" + std::to_string(i));
        scene->addObject("/device/system/storages/" + std::to_string(i));
    }
    return scene;
}

// The patches of a busy server: a job's progress, a storage's free space, a feed's position, and
// a job that comes and goes.
std::vector<Patch> serverPatches(int items) {
    std::vector<Patch> patches;
    for (int i = 0; i < 16; ++i) {
        const std::string k = std::to_string(i % items);
        patches.push_back(parsed(R"([{"op":"replace","path":"/device/system/jobs/)" + k +
                                 R"(/properties/progress","value":0.)" + std::to_string(i + 1) +
                                 "}]"));
        patches.push_back(parsed(R"([{"op":"replace","path":"/device/system/storages/)" + k +
                                 R"(/properties/availableSize","value":)" +
                                 std::to_string(1000 + i) + "}]"));
        patches.push_back(parsed(
            R"([{"op":"replace","path":"/device/players/0/program/properties/mediaPosition","value":)" +
            std::to_string(i) + ".5}]"));
    }
    patches.push_back(parsed(
        R"([{"op":"add","path":"/device/system/jobs/transient","value":{}},)"
        R"({"op":"replace","path":"/device/system/jobs/transient/properties/progress","value":0.5}])"));
    patches.push_back(parsed(R"([{"op":"remove","path":"/device/system/jobs/transient"}])"));
    return patches;
}

void runPatches(benchmark::State& state, Scene& scene) {
    const std::vector<Patch> patches = serverPatches(static_cast<int>(state.range(0)));
    size_t n = 0;
    for (auto _ : state) {
        scene.apply(patches[n++ % patches.size()], false);
        // Wrappers let go inside a delivery are released by the event loop.
        if (n % patches.size() == 0) {
            state.PauseTiming();
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_PatchOnBareReplica(benchmark::State& state) {
    Ref<Scene> scene = makeScene(static_cast<int>(state.range(0)), 2);
    runPatches(state, *scene);
}
BENCHMARK(BM_PatchOnBareReplica)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

void BM_PatchWithProviderBound(benchmark::State& state) {
    // The provider and its collections follow what is added after they attach: the scene is
    // filled through them, as a connection's first patch fills the replica.
    Ref<Scene> scene(new Scene);
    ObjectTreeModel model;
    model.setScene(scene.get());
    SceneObjectProvider provider(scene.get(), &model, nullptr, nullptr);
    Ref<Scene> filled = makeScene(static_cast<int>(state.range(0)), 2);
    Patch whole;
    filled->save(Path(), whole);
    scene->apply(whole, false);
    runPatches(state, *scene);
}
BENCHMARK(BM_PatchWithProviderBound)->Arg(10)->Arg(100)->Arg(500)->Unit(benchmark::kMicrosecond);

constexpr int kOutputs = 1000;

struct OutputScene {
    OutputScene() : scene(makeScene(0, kOutputs)) {
        model.setScene(scene.get());
        mirror(QModelIndex(), standard.invisibleRootItem());
    }
    // The same rows, names and shape in a QStandardItemModel.
    void mirror(const QModelIndex& from, QStandardItem* to) {
        for (int row = 0; row < model.rowCount(from); ++row) {
            const QModelIndex child = model.index(row, 0, from);
            auto* item = new QStandardItem(child.data().toString());
            to->appendRow(item);
            mirror(child, item);
        }
    }
    Ref<Scene> scene;
    ObjectTreeModel model;
    QStandardItemModel standard;
};

OutputScene& outputScene() {
    static OutputScene shape;
    return shape;
}

template <typename Model>
int traverse(const Model& model, const QModelIndex& parent) {
    int rows = 0;
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex child = model.index(row, 0, parent);
        benchmark::DoNotOptimize(child.data());
        rows += 1 + traverse(model, child);
    }
    return rows;
}

void BM_TraverseObjectTreeModel(benchmark::State& state) {
    OutputScene& shape = outputScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(traverse(shape.model, QModelIndex()));
}
BENCHMARK(BM_TraverseObjectTreeModel)->Unit(benchmark::kMicrosecond);

void BM_TraverseStandardItemModel(benchmark::State& state) {
    OutputScene& shape = outputScene();
    for (auto _ : state)
        benchmark::DoNotOptimize(traverse(shape.standard, QModelIndex()));
}
BENCHMARK(BM_TraverseStandardItemModel)->Unit(benchmark::kMicrosecond);

const QStringList& lookupPaths() {
    static const QStringList paths = [] {
        QStringList list;
        for (int i = 0; i < kOutputs; i += 37)
            list.append(QStringLiteral("/device/system/gpus/0/outputs/%1").arg(i));
        list.append(QStringLiteral("/device/players/0/mappings/1"));
        list.append(QStringLiteral("/device/timecodes/sources/internal0"));
        return list;
    }();
    return paths;
}

void BM_IndexByPathObjectTreeModel(benchmark::State& state) {
    OutputScene& shape = outputScene();
    const QStringList& paths = lookupPaths();
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(shape.model.index(paths[n++ % paths.size()]));
}
BENCHMARK(BM_IndexByPathObjectTreeModel);

// The path's elements matched against the rows' texts, one level at a time.
QModelIndex findByPath(const QStandardItemModel& model, const QString& path) {
    QModelIndex at;
    for (const QString& element : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        const QModelIndexList found =
            model.match(model.index(0, 0, at), Qt::DisplayRole, element, 1, Qt::MatchExactly);
        if (found.isEmpty())
            return {};
        at = found.front();
    }
    return at;
}

void BM_IndexByPathStandardItemModel(benchmark::State& state) {
    OutputScene& shape = outputScene();
    const QStringList& paths = lookupPaths();
    qsizetype n = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(findByPath(shape.standard, paths[n++ % paths.size()]));
}
BENCHMARK(BM_IndexByPathStandardItemModel);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    registerLoopbackPlaceholderTypes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
