#pragma once
// The clients of the end-to-end tests, each on the loopback server's sockets only: an SDK
// patch-link client holding a scene replica of placeholders, a follower of the library change
// stream holding a library replica, and curl for single requests.
#include "glimvane/core/patch.h"
#include "glimvane/media/media_library.h"
#include "glimvane/media/media_library_patcher.h"
#include "glimvane/network/json_client.h"
#include "glimvane/object/scene.h"
#include "scene_types.h"

#include "support/loopback.h"
#include "support/peer_process.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace tessarine::test {

using namespace std::chrono_literals;

// The scene types, each building placeholders, as in the desktop program.
inline void registerPlaceholderTypes() { registerLoopbackPlaceholderTypes(); }

// "" when the texts are equal; else where they part, with a little context, so that a failure
// does not print two whole scenes.
inline std::string firstDifference(const std::string& mine, const std::string& theirs) {
    if (mine == theirs)
        return {};
    size_t at = 0;
    while (at < mine.size() && at < theirs.size() && mine[at] == theirs[at])
        ++at;
    const size_t from = at < 120 ? 0 : at - 120;
    return "at byte " + std::to_string(at) + " of " + std::to_string(mine.size()) + "/" +
           std::to_string(theirs.size()) + ":\n  " + mine.substr(from, 240) + "\n  " + theirs.substr(from, 240);
}

struct HttpAnswer {
    int status = 0;
    std::string body;
};

// One request through curl; method "GET", "POST", "PATCH", ... and an optional JSON body.
inline HttpAnswer curlRequest(const std::string& url, const std::string& method = "GET",
                              const std::string& body = {}, const std::string& contentType = "application/json") {
    std::vector<std::string> argv{"curl", "-s", "-X", method, "-w", "\n%{http_code}"};
    if (!body.empty()) {
        argv.insert(argv.end(), {"-H", "Content-Type: " + contentType, "--data-binary", "@-"});
    }
    argv.push_back(url);
    testing::PeerProcess peer(argv);
    peer.write(body);
    peer.closeInput();
    std::string output = peer.readAll();
    peer.wait();
    HttpAnswer answer;
    const auto lastLine = output.rfind('\n');
    if (lastLine == std::string::npos)
        return answer;
    answer.status = std::atoi(output.c_str() + lastLine + 1);
    answer.body = output.substr(0, lastLine);
    return answer;
}

// One request on a connection of its own, without a child process: for floods of edits.
inline HttpAnswer rawRequest(uint16_t port, const std::string& method, const std::string& target,
                             const std::string& body = {}) {
    auto socket = testing::LoopbackSocket::connectTo(port);
    HttpAnswer answer;
    if (socket.fd() < 0 ||
        !socket.sendAll(method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" +
                        "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                        "\r\n\r\n" + body))
        return answer;
    const std::string reply = socket.receive();
    if (reply.rfind("HTTP/1.1 ", 0) == 0)
        answer.status = std::atoi(reply.c_str() + 9);
    const auto bodyStart = reply.find("\r\n\r\n");
    if (bodyStart != std::string::npos)
        answer.body = reply.substr(bodyStart + 4);
    return answer;
}

// A whole-scene save as text that two equal scenes share: ordered by path (a placeholder keeps
// its named children in another order than the real object; each path is one item of state
// either way), without the machine's uptime (each end reads that from its own clock) and
// without the audio device of a feed that has none selected yet: the server then reports a
// number outside the property's enumeration, which a replica's text property keeps as "".
inline std::string sceneText(Patch save) {
    std::erase_if(save.ops, [](const PatchOp& op) {
        const std::string path = op.path.toString();
        const bool unselectedAudio = path.ends_with("/properties/audioDevice") &&
                                     (op.value.type() == JSON_NUMBER || op.value.asString().empty());
        return unselectedAudio || path == "/device/system/properties/uptime";
    });
    std::stable_sort(save.ops.begin(), save.ops.end(),
                     [](const PatchOp& a, const PatchOp& b) { return a.path.toString() < b.path.toString(); });
    return save.toString();
}

// A patch-link client with a replica of the server's scene: the SDK's device skeleton, with
// placeholders for the items of its arrays and maps.
class SceneReplica {
public:
    SceneReplica() { registerPlaceholderTypes(); replica_ = new Scene; }
    ~SceneReplica() { disconnect(); }

    // Connects, asks for the whole scene and takes it as the replica.
    bool connect(uint16_t port) {
        disconnect();
        client_ = std::make_shared<JsonClient>();
        client_->setRecvCallback(&SceneReplica::onReceive, this);
        if (!client_->connect("127.0.0.1", port, 2000, nullptr))
            return false;
        reader_ = std::thread([client = client_] { client->run(); });
        {
            std::lock_guard lock(*replica_->getMutex());
            replica_->clear();
        }
        if (!send(R"({"op":"get","path":"/"})"))
            return false;
        // The server tells no change before its answer (one that came first would be newer
        // than the answer and lost under it), so the first line is the answer: it starts with
        // the add of the root.
        Patch whole = next();
        if (whole.empty() || whole.ops.front().op != PatchOpType::add || !(whole.ops.front().path == Path())) {
            ADD_FAILURE() << "the first line is no answer: " << whole.toString();
            return false;
        }
        apply(whole);
        return true;
    }
    void disconnect() {
        if (client_)
            client_->disconnect();
        if (reader_.joinable())
            reader_.join();
        client_.reset();
        std::lock_guard lock(mutex_);
        received_.clear();
    }
    bool send(const std::string& text) {
        Patch patch;
        return client_ && patch.parseString(text) && client_->sendPatch(patch);
    }
    // Applies everything the server sent before the answer to a marker get sent now.
    bool sync() {
        if (!send(R"({"op":"get","path":"/schema"})"))
            return false;
        // Bounded as a whole: a playing feed's clock comes at every frame, so patches never
        // stop coming while an answer may.
        const Deadline deadline;
        for (Patch patch = next(deadline.left()); !patch.empty(); patch = next(deadline.left())) {
            if (patch.ops.front().op == PatchOpType::get && patch.ops.front().path == Path{"schema"})
                return true;
            apply(patch);
        }
        return false;
    }
    // The server's whole scene as it answers a get now, after what came before.
    std::string serverSave() {
        if (!sync() || !send(R"({"op":"get","path":"/"})"))
            return {};
        // Changes made by others may come first; the answer starts with the add of the root.
        const Deadline deadline;
        for (Patch patch = next(deadline.left()); !patch.empty(); patch = next(deadline.left())) {
            if (patch.ops.front().op == PatchOpType::add && patch.ops.front().path == Path())
                return sceneText(std::move(patch));
            apply(patch);
        }
        return {};
    }
    // "" once the replica reads as the given save: patches still on their way (the server
    // tells an added object's own starting values at its next tick) are applied as they come.
    // Otherwise where the two differ once 10 s passed without that (the uptime keeps coming
    // once a second).
    std::string differenceFrom(const std::string& save) {
        const auto giveUp = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(tessarine::testing::patienceMs(10000));
        std::string mine = replicaSave();
        while (mine != save && std::chrono::steady_clock::now() < giveUp) {
            Patch patch = next(5s);
            if (patch.empty())
                break;
            apply(patch);
            mine = replicaSave();
        }
        return firstDifference(mine, save);
    }
    // "" once the replica reads as the server's scene at one moment. The server also changes
    // on its own (the uptime, the internal timecode generator's first tick after start), so a
    // save taken once may be older than what the replica has applied since: each round asks
    // for a new one. Otherwise where the two differ after 10 s.
    std::string differenceFromServer() {
        const auto giveUp = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(tessarine::testing::patienceMs(10000));
        while (true) {
            const std::string save = serverSave();
            std::string difference = firstDifference(replicaSave(), save);
            if (difference.empty() || std::chrono::steady_clock::now() > giveUp)
                return difference;
            // An added object's own values come at the server's next tick.
            Patch patch = next(100ms);
            if (!patch.empty())
                apply(patch);
        }
    }
    // Applies what the server sends until a patch holds an operation that wanted takes (that
    // patch too); false when none came for half a minute.
    bool applyUntil(const std::function<bool(const PatchOp&)>& wanted) {
        for (Patch patch = next(); !patch.empty(); patch = next()) {
            apply(patch);
            if (std::any_of(patch.ops.begin(), patch.ops.end(), wanted))
                return true;
        }
        return false;
    }
    // Applies the server's patches as they come until done holds of the replica (asked first of
    // what it holds now), handing each applied patch to seen; false when done still does not
    // hold after 60 s.
    bool waitUntil(const std::function<bool(Scene&)>& done,
                   const std::function<void(const Patch&)>& seen = {}) {
        const auto giveUp = std::chrono::steady_clock::now() +
                            std::chrono::milliseconds(tessarine::testing::patienceMs(60000));
        while (true) {
            {
                std::lock_guard lock(*replica_->getMutex());
                if (done(*replica_))
                    return true;
            }
            if (std::chrono::steady_clock::now() > giveUp)
                return false;
            const Patch patch = next(5s);
            if (patch.empty())
                continue;
            apply(patch);
            if (seen)
                seen(patch);
        }
    }
    std::string replicaSave() {
        std::lock_guard lock(*replica_->getMutex());
        Patch patch;
        EXPECT_TRUE(replica_->save(Path(), patch));
        return sceneText(std::move(patch));
    }
    Scene& scene() { return *replica_; }

private:
    static void onReceive(JsonClient* client, void* data) {
        auto* self = static_cast<SceneReplica*>(data);
        Patch patch;
        while (client->recvPatch(patch)) {
            std::lock_guard lock(self->mutex_);
            self->received_.push_back(std::move(patch));
            patch = Patch();
        }
        self->arrived_.notify_all();
    }
    // The end of a wait for an answer, 30 s from now (stretched by the load).
    struct Deadline {
        std::chrono::steady_clock::time_point end =
            std::chrono::steady_clock::now() +
            std::chrono::milliseconds(tessarine::testing::patienceMs(30000));
        std::chrono::milliseconds left() const {
            return std::max(std::chrono::milliseconds(0),
                            std::chrono::duration_cast<std::chrono::milliseconds>(
                                end - std::chrono::steady_clock::now()));
        }
    };
    Patch next(std::chrono::milliseconds patience = 30s) {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock, patience, [&] { return !received_.empty(); }))
            return {};
        Patch patch = std::move(received_.front());
        received_.pop_front();
        return patch;
    }
    void apply(const Patch& patch) {
        std::lock_guard lock(*replica_->getMutex());
        replica_->apply(patch, false);
    }

    Ref<Scene> replica_;
    std::shared_ptr<JsonClient> client_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Patch> received_;
};

// A reader of an event stream ("data: <JSON>" events) on a plain socket.
class EventStreamReader {
public:
    EventStreamReader(uint16_t port, const std::string& target)
        : socket_(testing::LoopbackSocket::connectTo(port)) {
        socket_.sendAll("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n\r\n");
        reader_ = std::thread([this] { read(); });
        // The server follows a stream from its header on; changes made before are not told.
        std::unique_lock lock(mutex_);
        arrived_.wait_for(lock, std::chrono::milliseconds(tessarine::testing::patienceMs(30000)),
                          [&] { return headerSeen_ || ended_; });
    }
    ~EventStreamReader() {
        ::shutdown(socket_.fd(), SHUT_RDWR);
        reader_.join();
    }
    // Waits until handle has taken an event for which it returns true; false when none came.
    bool waitFor(const std::function<bool(const Json&)>& handle) {
        std::unique_lock lock(mutex_);
        while (true) {
            while (!events_.empty()) {
                Json event = std::move(events_.front());
                events_.pop_front();
                if (handle(event))
                    return true;
            }
            if (!arrived_.wait_for(lock,
                                   std::chrono::milliseconds(tessarine::testing::patienceMs(30000)),
                                   [&] { return !events_.empty() || ended_; }) ||
                events_.empty())
                return false;
        }
    }

private:
    void read() {
        std::string buffer;
        char chunk[65536];
        while (true) {
            const ssize_t n = ::recv(socket_.fd(), chunk, sizeof chunk, 0);
            if (n <= 0)
                break;
            buffer.append(chunk, static_cast<size_t>(n));
            if (!headerSeen_) {
                const auto end = buffer.find("\r\n\r\n");
                if (end == std::string::npos)
                    continue;
                buffer.erase(0, end + 4);
                std::lock_guard lock(mutex_);
                headerSeen_ = true;
                arrived_.notify_all();
            }
            for (auto end = buffer.find("\n\n"); end != std::string::npos; end = buffer.find("\n\n")) {
                const std::string block = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                const auto data = block.find("data: ");
                Json event;
                if (data != std::string::npos && Json::parseString(block.substr(data + 6), event)) {
                    std::lock_guard lock(mutex_);
                    events_.push_back(std::move(event));
                    arrived_.notify_all();
                }
            }
        }
        std::lock_guard lock(mutex_);
        ended_ = true;
        arrived_.notify_all();
    }

    testing::LoopbackSocket socket_;
    std::thread reader_;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Json> events_;
    bool ended_ = false;
    bool headerSeen_ = false;
};

// The library as read over HTTP, kept by the change stream.
class LibraryReplica {
public:
    LibraryReplica(uint16_t port, const std::string& libraryUrl)
        : stream_(port, "/api/core/dev/sse?topic=collections&topic=playlists&topic=cuegroups"),
          library_(new MediaLibrary), url_(libraryUrl) {}

    // Reads the whole library over HTTP; the stream is open already, so nothing is missed.
    bool load() {
        Json json;
        return Json::parseString(curlRequest(url_).body, json) && library_->parseJson(json);
    }
    // Applies stream events until the replica reads as the server's library; false when the
    // stream ended first or an event did not apply.
    bool followUntilEqual() {
        const std::string server = curlRequest(url_).body;
        bool applied = true;
        if (text() == server)
            return true;
        const bool reached = stream_.waitFor([&](const Json& event) {
            Patch patch;
            MediaLibraryPatcher patcher;
            applied = applied && patch.parseJson(event) &&
                      patcher.patch(*library_, patch) == MediaLibraryPatcher::applied;
            return !applied || text() == server;
        });
        return reached && applied;
    }
    // Applies stream events up to the one that changes markerPath (a change made after those
    // of interest); false when the stream ended first or an event did not apply.
    bool followThrough(const std::string& markerPath) {
        const Path marker(markerPath);
        bool applied = true;
        const bool reached = stream_.waitFor([&](const Json& event) {
            Patch patch;
            MediaLibraryPatcher patcher;
            applied = applied && patch.parseJson(event) &&
                      patcher.patch(*library_, patch) == MediaLibraryPatcher::applied;
            return !applied || std::any_of(patch.ops.begin(), patch.ops.end(),
                                           [&](const PatchOp& op) { return op.path == marker; });
        });
        return reached && applied;
    }
    std::string text() const { return library_->toJson().toString(false); }

private:
    EventStreamReader stream_;
    Ref<MediaLibrary> library_;
    std::string url_;
};

} // namespace tessarine::test
