// Patch diff and apply on media-library documents of 10,000 entries, beside nlohmann::json's
// diff and patch on the same inputs. Run: build/bin/bench_patch --benchmark_min_time=0.5
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"

namespace {

using tessarine::Json;
using tessarine::JsonArray;
using tessarine::JsonObject;
using tessarine::Patch;
using tessarine::PatchOp;

constexpr int kEntries = 10000;
constexpr int kApplyOps = 1000;

Json entry(std::mt19937& random, int id) {
    std::uniform_int_distribution<int> number(0, 1000000);
    JsonObject fields;
    fields["id"] = Json(id);
    fields["title"] = Json("Clip " + std::to_string(number(random)));
    fields["path"] = Json("media/season" + std::to_string(id % 7) + "/clip_" + std::to_string(id) + ".mov");
    fields["duration"] = Json(number(random) / 25.0);
    fields["rating"] = Json(number(random) % 6);
    fields["width"] = Json(1920);
    fields["height"] = Json(1080);
    JsonArray tags;
    tags.push_back(Json("tag" + std::to_string(id % 13)));
    tags.push_back(Json("tag" + std::to_string(id % 29)));
    fields["tags"] = Json(std::move(tags));
    return Json(std::move(fields));
}

struct Inputs {
    Json before;
    Json after; // 1% of the entries edited
    Patch forward; // kApplyOps operations on before
    Patch backward; // undoes forward
    nlohmann::json peerBefore, peerAfter, peerForward, peerBackward;

    Inputs() {
        std::mt19937 random(42);
        JsonArray media;
        for (int i = 0; i < kEntries; ++i)
            media.push_back(entry(random, i));
        JsonObject root;
        root["media"] = Json(std::move(media));
        root["name"] = Json("Library");
        root["version"] = Json(3);
        before = Json(std::move(root));

        after = before;
        JsonArray& edited = after.asMutableObject()["media"].asMutableArray();
        for (int i = 0; i < kEntries; i += 100) {
            JsonObject& fields = edited[size_t(i)].asMutableObject();
            fields["title"] = Json("Renamed " + std::to_string(i));
            if (i % 300 == 0)
                fields["note"] = Json("checked");
            if (i % 500 == 0)
                fields.erase("tags");
        }

        // Replaces, adds and removes on entry fields, each undone by its mirror in backward.
        for (int i = 0; i < kApplyOps; ++i) {
            std::string at = "/media/" + std::to_string(random() % kEntries);
            switch (i % 5) {
            case 0:
            case 1:
            case 2:
                forward.append(PatchOp::replace(at + "/title", Json("T" + std::to_string(i))));
                break;
            case 3:
                forward.append(PatchOp::add(at + "/extra" + std::to_string(i), Json(i)));
                break;
            default:
                forward.append(PatchOp::remove(at + "/width"));
                forward.append(PatchOp::add(at + "/width", Json(1920)));
                ++i;
                break;
            }
        }
        // The mirrors restore what each operation met, so forward is replayed on a copy.
        Json replay = before;
        std::vector<PatchOp> mirrors;
        for (const PatchOp& op : forward) {
            const auto* element = op.path.begin();
            const Json& fields = replay["media"][unsigned(std::stoul(element[1].text))];
            const std::string& key = element[2].text;
            std::string text = op.path.toString();
            if (op.op == tessarine::PatchOpType::replace)
                mirrors.push_back(PatchOp::replace(text, fields[key]));
            else if (op.op == tessarine::PatchOpType::add && !fields.hasKey(key))
                mirrors.push_back(PatchOp::remove(text));
            else
                mirrors.push_back(PatchOp::add(text, fields[key]));
            Patch single;
            single.append(op);
            single.apply(replay);
        }
        for (auto it = mirrors.rbegin(); it != mirrors.rend(); ++it)
            backward.append(*it);
        Json check = before;
        if (!forward.apply(check) || !backward.apply(check) || !(check == before))
            throw std::runtime_error("backward patch does not undo forward");

        // Both libraries read their documents from text, as a library file is read.
        Json::parseString(before.toString(), before);
        Json::parseString(after.toString(), after);
        peerBefore = nlohmann::json::parse(before.toString());
        peerAfter = nlohmann::json::parse(after.toString());
        peerForward = nlohmann::json::parse(forward.toString());
        peerBackward = nlohmann::json::parse(backward.toString());
    }
};

const Inputs& inputs() {
    static const Inputs made;
    return made;
}

void PatchDiff(benchmark::State& state) {
    const Inputs& in = inputs();
    Patch out;
    for (auto _ : state) {
        Patch::diff(in.before, in.after, out);
        benchmark::DoNotOptimize(out);
    }
    state.counters["ops"] = out.size();
}
BENCHMARK(PatchDiff)->Unit(benchmark::kMicrosecond);

void PeerNlohmannDiff(benchmark::State& state) {
    const Inputs& in = inputs();
    size_t size = 0;
    for (auto _ : state) {
        nlohmann::json out = nlohmann::json::diff(in.peerBefore, in.peerAfter);
        size = out.size();
        benchmark::DoNotOptimize(out);
    }
    state.counters["ops"] = double(size);
}
BENCHMARK(PeerNlohmannDiff)->Unit(benchmark::kMicrosecond);

// Each iteration applies the 1,000 operations and then their mirror, so the document is the
// same at the start of every iteration: two applies per iteration for every contestant.
void PatchApply(benchmark::State& state) {
    const Inputs& in = inputs();
    Json document = in.before;
    for (auto _ : state) {
        bool ok = in.forward.apply(document) && in.backward.apply(document);
        benchmark::DoNotOptimize(ok);
    }
}
BENCHMARK(PatchApply)->Unit(benchmark::kMicrosecond);

// nlohmann's patch returns a patched copy: the copy of the document is part of its price.
void PeerNlohmannPatch(benchmark::State& state) {
    const Inputs& in = inputs();
    nlohmann::json document = in.peerBefore;
    for (auto _ : state) {
        nlohmann::json patched = document.patch(in.peerForward);
        document = patched.patch(in.peerBackward);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(PeerNlohmannPatch)->Unit(benchmark::kMicrosecond);

// Its in-place form, the like-for-like peer of our apply.
void PeerNlohmannPatchInplace(benchmark::State& state) {
    const Inputs& in = inputs();
    nlohmann::json document = in.peerBefore;
    for (auto _ : state) {
        document.patch_inplace(in.peerForward);
        document.patch_inplace(in.peerBackward);
        benchmark::DoNotOptimize(document);
    }
}
BENCHMARK(PeerNlohmannPatchInplace)->Unit(benchmark::kMicrosecond);

} // namespace
