#pragma once
// What the fuzz targets of the server scene's peers do with one input (see fuzz_checks.h): the
// lines a peer sends on the patch link, read by the server's end of the link, and the requests
// of the scene's REST view, each applied to a server scene of its own.
#include "fuzz_checks_persistence.h"
#include "fuzz_checks_wire.h"

#include "glimvane/network/json_scene_client.h"
#include "glimvane/network/preview_server.h"
#include "glimvane/network/rest_connection.h"
#include "glimvane/network/rest_server.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace glim_fuzz {

// A server scene with a player of the device's own type (the persistence target's stand-in
// player saves differently before and after a load), two timecode sources and a GPU's outputs.
inline tessarine::Ref<tessarine::Scene> peerScene() {
    using namespace tessarine;
    persistenceScene(); // registers the types
    Ref<Scene> scene(new Scene);
    GLIM_FUZZ_CHECK(scene->addObject("/device/players/0", {{"name", Variant("Player")}}));
    GLIM_FUZZ_CHECK(scene->addObject("/device/players/0/mappings/0"));
    GLIM_FUZZ_CHECK(scene->addObject("/device/timecodes/sources/analog0"));
    GLIM_FUZZ_CHECK(scene->addObject("/device/timecodes/sources/internal0"));
    GLIM_FUZZ_CHECK(scene->addObject("/device/system/gpus/0"));
    GLIM_FUZZ_CHECK(
        scene->addObject("/device/system/gpus/0/outputs/0", {{"name", Variant("HDMI-1")}}));
    GLIM_FUZZ_CHECK(
        scene->addObject("/device/system/gpus/0/outputs/1", {{"name", Variant("DP-1")}}));
    return scene;
}

// Whether two values are the same to the bit: what their printed texts would tell apart, and
// more (numbers compare by their bits, so that 0 and -0 differ as "0" and "-0" do).
inline bool identical(const tessarine::Json& a, const tessarine::Json& b) {
    using namespace tessarine;
    std::vector<std::pair<const Json*, const Json*>> open{{&a, &b}};
    while (!open.empty()) {
        const auto [left, right] = open.back();
        open.pop_back();
        if (left->type() != right->type())
            return false;
        switch (left->type()) {
        case JSON_NUMBER:
            if (std::bit_cast<uint64_t>(left->asNumber()) !=
                std::bit_cast<uint64_t>(right->asNumber()))
                return false;
            break;
        case JSON_ARRAY:
            if (left->size() != right->size())
                return false;
            for (size_t i = 0; i < left->size(); ++i)
                open.emplace_back(&left->asArray()[i], &right->asArray()[i]);
            break;
        case JSON_OBJECT: {
            if (left->size() != right->size())
                return false;
            auto member = right->asObject().begin();
            for (const auto& [key, value] : left->asObject()) {
                if (key != member->first)
                    return false;
                open.emplace_back(&value, &member->second);
                ++member;
            }
            break;
        }
        default:
            if (*left != *right)
                return false;
        }
    }
    return true;
}

// Whether two patches hold the same operations: compared as values, not as printed texts,
// which cost a whole scene's printing at every comparison.
inline bool samePatch(const tessarine::Patch& a, const tessarine::Patch& b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](const auto& left, const auto& right) {
               return left.op == right.op && left.path == right.path && left.from == right.from &&
                      identical(left.value, right.value);
           });
}

// A save without the values that change by themselves (the system's uptime).
inline void dropUnsteady(tessarine::Patch& saved) {
    static const tessarine::Path uptime("/device/system/properties/uptime");
    std::erase_if(saved.ops, [](const tessarine::PatchOp& op) { return op.path == uptime; });
}

inline tessarine::Patch savedScene(tessarine::Scene& scene) {
    tessarine::Patch saved;
    GLIM_FUZZ_CHECK(scene.save(tessarine::Path(), saved));
    dropUnsteady(saved);
    return saved;
}

inline tessarine::Patch savedSceneLocked(tessarine::Scene& scene) {
    std::lock_guard lock(*scene.getMutex());
    return savedScene(scene);
}

// The preview server keeps the channels of feeds that have gone until it next makes one: a
// scene's channels left so would be freed in a later input, which libFuzzer takes for a
// possible leak of this one when the two made different numbers of feeds. Counting the
// channels drops them; the fuzz targets do so once their scenes are gone.
inline void dropGoneChannels() { (void)tessarine::PreviewServer::get()->getChannelCount(); }

inline bool patchHoldsFiniteNumbers(const tessarine::Patch& patch) {
    for (const tessarine::PatchOp& op : patch)
        if (!allFinite(op.value))
            return false;
    return true;
}

// What a fresh peer scene saves (see freshSave), kept from one input to the next with the
// operations found by path.
struct FreshSave {
    tessarine::Patch saved;
    std::unordered_map<tessarine::Path, const tessarine::PatchOp*, tessarine::PathHash> byPath;

    void keep(tessarine::Patch made) {
        saved = std::move(made);
        byPath.clear();
        for (const tessarine::PatchOp& op : saved)
            byPath.emplace(op.path, &op);
    }
    // Whether the save holds op as it is.
    bool holds(const tessarine::PatchOp& op) const {
        const auto found = byPath.find(op.path);
        return found != byPath.end() && found->second->op == op.op &&
               found->second->from == op.from && identical(found->second->value, op.value);
    }
};

// A fresh peer scene's save, made by the first check before its own scenes (one scene at a
// time) and checked as every input's scene is: it holds no number JSON cannot carry, is read
// back as itself, and applied to the scene again changes nothing. The printed form of a patch
// is its operations' forms one after another, each printed and read on its own: a later save
// only needs those of its operations that the fresh save does not hold printed and read back.
inline const FreshSave& freshSave() {
    static const FreshSave* const kept = [] {
        auto* made = new FreshSave;
        const tessarine::Ref<tessarine::Scene> fresh = peerScene();
        tessarine::Patch whole;
        GLIM_FUZZ_CHECK(fresh->save(tessarine::Path(), whole));
        GLIM_FUZZ_CHECK(patchHoldsFiniteNumbers(whole));
        tessarine::Patch reread;
        GLIM_FUZZ_CHECK(reread.parseString(whole.toString()));
        GLIM_FUZZ_CHECK(samePatch(reread, whole));
        fresh->apply(whole, false);
        dropUnsteady(whole);
        made->keep(std::move(whole));
        GLIM_FUZZ_CHECK(samePatch(savedScene(*fresh), made->saved));
        return made;
    }();
    return *kept;
}

// Whether a peer reads the save as the save: the operations the fresh save does not hold,
// printed and read back (see freshSave).
inline bool readBackAsItself(const tessarine::Patch& save) {
    const FreshSave& fresh = freshSave();
    tessarine::Patch changed;
    for (const tessarine::PatchOp& op : save)
        if (!fresh.holds(op))
            changed.append(op);
    tessarine::Patch reread;
    return reread.parseString(changed.toString()) && samePatch(reread, changed);
}

// How many changes a scene announces while this is alive.
class AnnouncedChanges {
public:
    explicit AnnouncedChanges(tessarine::Scene& scene) : scene_(scene) {
        scene_.addChangeCallback([this](tessarine::Scene*, int count, const tessarine::SceneChange*,
                                        void*) { count_ += size_t(count); },
                                 this);
    }
    ~AnnouncedChanges() { scene_.removeChangeCallback(this); }
    AnnouncedChanges(const AnnouncedChanges&) = delete;
    AnnouncedChanges& operator=(const AnnouncedChanges&) = delete;

    size_t count() const { return count_; }

private:
    tessarine::Scene& scene_;
    size_t count_ = 0;
};

// The first byte gives the size of the reads (1 to 256 bytes); the rest is what the peer
// sends. What the server's end of the link makes of it, the patches of the stream's whole
// lines applied one operation at a time make too (a patch whose get cannot be answered is
// left out whole), and every operation that is refused leaves the scene as it was. The scene
// holds no number that JSON cannot carry, and its save, applied to it again, changes nothing.
//
// Most inputs hold no operation but gets, and nothing reaches their scene: it is then a fresh
// scene, whose save was checked so when it was made (freshSave), and the operations one at a
// time would leave a second scene fresh too. Such an input's scene is checked to save as a
// fresh one, and no second scene is made.
inline void checkScenePatch(const uint8_t* data, size_t size) {
    using namespace tessarine;
    if (size < 1)
        return;
    const std::string_view stream = textOf(data + 1, size - 1);
    const FreshSave& fresh = freshSave();
    const std::vector<Patch> pieces = linePatches(stream);
    const bool operations = std::any_of(pieces.begin(), pieces.end(), [](const Patch& patch) {
        return std::any_of(patch.begin(), patch.end(),
                           [](const PatchOp& op) { return op.op != PatchOpType::get; });
    });

    // One scene at a time: the device's objects may be known process-wide by their names.
    Patch saved;
    {
        const Ref<Scene> linked = peerScene();
        size_t announced = 0;
        {
            const AnnouncedChanges changes(*linked);
            auto client = std::make_shared<JsonSceneClient>(
                std::make_shared<ScriptedTransport>(stream, size_t{data[0]} + 1));
            client->setScene(linked.get());
            client->run();
            client->setScene(nullptr);
            announced = changes.count();
        }
        Patch whole;
        GLIM_FUZZ_CHECK(linked->save(Path(), whole));
        GLIM_FUZZ_CHECK(patchHoldsFiniteNumbers(whole));
        // What a peer reads of the save is the save.
        GLIM_FUZZ_CHECK(readBackAsItself(whole));
        if (!operations && announced == 0) {
            dropUnsteady(whole);
            GLIM_FUZZ_CHECK(samePatch(whole, fresh.saved));
            return;
        }
        linked->apply(whole, false);
        saved = std::move(whole);
        dropUnsteady(saved);
        GLIM_FUZZ_CHECK(samePatch(savedScene(*linked), saved));
    }

    const Ref<Scene> stepped = peerScene();
    const AnnouncedChanges changes(*stepped);
    // The whole save after an operation is costly: the first operation, on the fresh scene,
    // is checked so, all of them by what they announce.
    bool first = true;
    for (const Patch& patch : pieces) {
        std::vector<Path> requested;
        for (const PatchOp& op : patch)
            if (op.op == PatchOpType::get && op.path != Path{"schema"})
                requested.push_back(op.path);
        Patch answer;
        if (!requested.empty() && !stepped->save(requested, answer))
            continue;
        for (const PatchOp& op : patch) {
            if (op.op == PatchOpType::get)
                continue;
            const bool atStart = std::exchange(first, false);
            const size_t announcedBefore = changes.count();
            if (stepped->apply(op))
                continue;
            GLIM_FUZZ_CHECK(changes.count() == announcedBefore);
            if (atStart)
                GLIM_FUZZ_CHECK(samePatch(savedScene(*stepped), fresh.saved));
        }
    }
    GLIM_FUZZ_CHECK(samePatch(savedScene(*stepped), saved));
}

// --- the scene's REST view ---------------------------------------------------------------

inline tessarine::RestServer* restServer() {
    static tessarine::RestServer* const server = [] {
        persistenceScene(); // registers the scene's types
        tessarine::RestServer::registerType();
        tessarine::RestConnection::registerType();
        return keptServer<tessarine::RestServer>();
    }();
    return server;
}

// The input is what one client sends on one connection to the REST view of a fresh scene.
// Every answer is HTTP; a scene that changed answered at least one request with 200, so a
// refused request changes nothing; the scene holds no number that JSON cannot carry.
inline void checkRestRequest(const uint8_t* data, size_t size) {
    using namespace tessarine;
    tessarine::RestServer* server = restServer();
    const Ref<Scene> scene = peerScene();
    const Patch before = savedSceneLocked(*scene);
    server->setScene(scene.get());
    std::string answer;
    {
        const LoopbackPeer peer(server->getTcpServer()->getPort());
        GLIM_FUZZ_CHECK(peer.connected());
        peer.send(textOf(data, size));
        peer.endSending();
        GLIM_FUZZ_CHECK(peer.receive(answer));
    }
    server->setScene(nullptr);
    if (!answer.empty())
        GLIM_FUZZ_CHECK(answer.rfind("HTTP/1.1 ", 0) == 0);
    std::lock_guard lock(*scene->getMutex());
    Patch whole;
    GLIM_FUZZ_CHECK(scene->save(Path(), whole));
    GLIM_FUZZ_CHECK(patchHoldsFiniteNumbers(whole));
    dropUnsteady(whole);
    if (!samePatch(whole, before))
        GLIM_FUZZ_CHECK(answer.find("HTTP/1.1 200 OK\r\n") != std::string::npos);
}

} // namespace glim_fuzz
