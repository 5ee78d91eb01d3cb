// The loopback media server measured through its sockets, each case beside a peer in the same
// run: a replica of a 10,000-object scene from connect to complete, beside the server's share
// (saving and printing the scene, and the save alone), applying (and only parsing) the same
// save without the network, and sending its bytes over a plain socket; a 65,025-slot library
// fetched over HTTP and read into a library, beside fetching it only, the same answer sent by a
// plain socket, and reading the same text in process (from its text, and through a document),
// with the page faults each took, beside what a fresh page costs to fault in; the server's
// start to "ready" with that library, its memory and page faults then and the WARNING lines it
// logged, beside the demo library; patch round trips (a client's change until it comes back to
// it) with 1 and 50 clients connected, beside a broadcast server in plain C calls with the same
// clients and a plain Boost.Asio line echo; the server's memory per connected client; the
// CPU the server uses with no client, with that scene beside the demo scene; the server's stop
// in the states a client leaves it in (a library GET, that scene, a client doing what the
// program does), beside a bare process's; and a restarted 65,025-slot server's first library
// GET and link answer to clients that connect as soon as its ports accept, with the link's
// longest silence after it.
//   build/bin/bench_loopback --benchmark_min_time=0.2
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <benchmark/benchmark.h>
#include <boost/asio.hpp>

#include "http_fetch.h"
#include "link_line.h"
#include "page_faults.h"
#include "preview_counter.h"
#include "loopback_peers.h"
#include "scene_types.h"
#include "support/loopback.h"
#include "support/loopback_server_process.h"
#include "support/peer_process.h"
#include "support/temp_dir.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/media/media_library.h"
#include "glimvane/network/json_client.h"
#include "glimvane/object/object_array.h"
#include "glimvane/object/object_map.h"
#include "glimvane/object/scene.h"

namespace {

using namespace tessarine;
using Clock = std::chrono::steady_clock;
using testing::LoopbackServerProcess;
using testing::LoopbackSocket;

// Each replica is read on a thread of its own, and a new thread may be given a malloc heap that
// has not yet held a scene: it then faults tens of megabytes in afresh, a third of a second on a
// virtual machine, whatever the code does. One heap for every thread (as the server has) keeps
// the cases measuring the work, for the peers alike.
const bool kOneHeap = [] {
    mallopt(M_ARENA_MAX, 1);
    return true;
}();

// The SDK client with a replica: connects, asks for the whole scene and applies it. It
// sleeps until the reading thread hands over the answer, as the program's connection does.
class ReplicaWaiter {
public:
    static void onReceive(JsonClient*, void* data) {
        auto* self = static_cast<ReplicaWaiter*>(data);
        {
            std::lock_guard lock(self->mutex_);
            self->arrived_ = true;
        }
        self->wake_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return arrived_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool arrived_ = false;
};

bool replicate(uint16_t port, Scene& replica) {
    auto client = std::make_shared<JsonClient>();
    ReplicaWaiter waiter;
    client->setRecvCallback(&ReplicaWaiter::onReceive, &waiter);
    if (!client->connect("127.0.0.1", port, 2000, nullptr))
        return false;
    std::thread reader([client] { client->run(); });
    Patch whole;
    if (client->sendPatch(PatchOp::get(std::string_view("/")))) {
        waiter.wait();
        client->recvPatch(whole);
    }
    {
        std::lock_guard lock(*replica.getMutex());
        replica.apply(whole, false);
    }
    client->disconnect();
    reader.join();
    return !whole.empty();
}

// Every object below and including from: fixed children and the items of containers (the
// containers themselves are not counted).
size_t countObjects(const Object* from) {
    size_t count = 1;
    if (const ObjectArray* array = Scene::asObjectArray(from)) {
        count = 0;
        for (const Object* item : array->items())
            count += countObjects(item);
    } else if (const ObjectMap* map = Scene::asObjectMap(from)) {
        count = 0;
        for (const auto& [key, item] : map->items())
            count += countObjects(item);
    }
    for (const Object* child : from->getChildren())
        count += countObjects(child);
    return count;
}

struct SceneServer {
    testing::TempDir data;
    std::unique_ptr<LoopbackServerProcess> server;
    std::string save;
    SceneServer() {
        registerLoopbackPlaceholderTypes();
        server = std::make_unique<LoopbackServerProcess>(data.file("server"), std::vector<std::string>{"--any-ports"});
        save = growToTenThousandObjects(server->linkPort());
        // The server is busy for a while after the adds (the new feeds' first change reports,
        // the show file): a few replicas first, so that the cases measure a scene at rest.
        for (int i = 0; i < 5; ++i) {
            Ref<Scene> warmUp(new Scene);
            replicate(server->linkPort(), *warmUp);
        }
    }
};

// One server of each kind for the whole run, started by the first case that needs it.
template <typename Server>
Server& sharedServer() {
    static Server instance;
    return instance;
}

void BM_ConnectToCompleteReplica(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    size_t objects = 0;
    for (auto _ : state) {
        Ref<Scene> replica(new Scene);
        if (!replicate(fixture.server->linkPort(), *replica)) {
            // Pausing the timing after an error aborts the run (and strands the server).
            state.SkipWithError("no replica");
            break;
        }
        // Counting and tearing the replica down are no part of getting it.
        state.PauseTiming();
        objects = countObjects(replica.get()) - 1; // without the scene itself
        replica.reset();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(objects);
}
BENCHMARK(BM_ConnectToCompleteReplica)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same save parsed and applied in process, without a server or socket.
void BM_ApplySaveWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    for (auto _ : state) {
        Ref<Scene> replica(new Scene);
        Patch whole;
        whole.parseString(fixture.save);
        {
            std::lock_guard lock(*replica->getMutex());
            replica->apply(whole, false);
        }
        state.PauseTiming();
        replica.reset();
        whole = Patch();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ApplySaveWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The server's scene rebuilt in process from its save.
Ref<Scene> sceneFrom(const std::string& save) {
    Ref<Scene> scene(new Scene);
    Patch whole;
    whole.parseString(save);
    std::lock_guard lock(*scene->getMutex());
    scene->apply(whole, false);
    return scene;
}

// Peer: the server's share without the network: the same scene (rebuilt from the save) saved
// and printed as the answer line.
void BM_SaveAndPrintWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    Ref<Scene> scene = sceneFrom(fixture.save);
    size_t bytes = 0;
    for (auto _ : state) {
        std::lock_guard lock(*scene->getMutex());
        Patch saved;
        scene->save(Path(), saved);
        bytes = saved.toString().size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_SaveAndPrintWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// The save alone (the part of the server's share done under the scene's mutex).
void BM_SaveWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    Ref<Scene> scene = sceneFrom(fixture.save);
    size_t operations = 0;
    for (auto _ : state) {
        std::lock_guard lock(*scene->getMutex());
        Patch saved;
        scene->save(Path(), saved);
        operations = saved.size();
        state.PauseTiming();
        saved = Patch();
        state.ResumeTiming();
    }
    state.counters["operations"] = static_cast<double>(operations);
}
BENCHMARK(BM_SaveWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same save parsed into a patch only.
void BM_ParseSaveWithoutNetwork(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    size_t operations = 0;
    for (auto _ : state) {
        Patch whole;
        whole.parseString(fixture.save);
        operations = whole.ops.size();
    }
    state.counters["operations"] = static_cast<double>(operations);
    state.counters["bytes"] = static_cast<double>(fixture.save.size());
}
BENCHMARK(BM_ParseSaveWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same bytes over a plain socket. A plain Boost.Asio server answers each line with
// the save; the client reads until the save's line ends.
class SaveSender : public std::enable_shared_from_this<SaveSender> {
public:
    static inline const std::string* text = nullptr;
    explicit SaveSender(boost::asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}
    void start() {
        boost::asio::async_read_until(socket_, buffer_, '\n', [self = shared_from_this()](auto error, size_t size) {
            if (error)
                return;
            self->buffer_.consume(size);
            boost::asio::async_write(self->socket_, boost::asio::buffer(*text),
                                     [self](auto writeError, size_t) {
                                         if (!writeError)
                                             self->start();
                                     });
        });
    }

private:
    boost::asio::ip::tcp::socket socket_;
    boost::asio::streambuf buffer_;
};

void BM_SameBytesOverPlainSocket(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    const std::string text = fixture.save + "\n";
    SaveSender::text = &text;
    OneThreadServer<SaveSender> sender;
    for (auto _ : state) {
        LinkLine link(sender.port());
        link.send(R"({"op":"get","path":"/"})");
        if (link.line().size() + 1 != text.size())
            state.SkipWithError("short read");
    }
}
BENCHMARK(BM_SameBytesOverPlainSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

// A size of /proc/<pid>/status ("VmRSS:", the resident memory, by default).
long residentKiB(pid_t pid, const std::string& field = "VmRSS:") {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    while (status >> word)
        if (word == field) {
            long kib = 0;
            status >> kib;
            return kib;
        }
    return 0;
}

// The fields of /proc/<pid>/stat from the third (the state) on; the command name before them
// may hold spaces and parentheses itself. Empty when the process is gone.
std::vector<std::string> statFields(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    const std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto end = stat.rfind(')');
    std::vector<std::string> fields;
    if (end == std::string::npos)
        return fields;
    std::istringstream words(stat.substr(end + 2));
    for (std::string word; words >> word;)
        fields.push_back(word);
    return fields;
}

// The field numbered as in proc(5) (from 1), as a number; 0 when there is none.
unsigned long long statField(const std::vector<std::string>& fields, size_t number) {
    return number >= 3 && number - 3 < fields.size() ? std::strtoull(fields[number - 3].c_str(), nullptr, 10) : 0;
}

// The minor page faults a process has taken (field 10).
long processFaults(pid_t pid) { return static_cast<long>(statField(statFields(pid), 10)); }

// Peer of the cases that fill large libraries: what a page of fresh memory costs this process to
// fault in, 64 MiB touched a page at a time (on a virtual machine, many times what it costs on
// the bare machine, and more on a loaded host).
void BM_FreshPagesFaultedIn(benchmark::State& state) {
    constexpr size_t kBytes = size_t(64) << 20;
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    double touching = 0;
    for (auto _ : state) {
        auto* memory = static_cast<char*>(
            mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        const auto start = Clock::now();
        for (size_t at = 0; at < kBytes; at += page)
            static_cast<volatile char*>(memory)[at] = 1;
        touching += std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        state.PauseTiming();
        munmap(memory, kBytes);
        state.ResumeTiming();
    }
    state.counters["us_per_page"] =
        touching / static_cast<double>(state.iterations() * (kBytes / page));
}
BENCHMARK(BM_FreshPagesFaultedIn)->Unit(benchmark::kMillisecond)->UseRealTime();

struct LibraryServer {
    testing::TempDir data;
    std::unique_ptr<LoopbackServerProcess> server;
    // The server's whole answer (header and body), for the plain socket's peer.
    std::string answer;
    // The first reading of the library's text in this process, into memory never used before
    // by it (the cases after it reuse that memory): its time and page faults.
    double firstParseMs = 0;
    long firstParseFaults = 0;
    LibraryServer() {
        server = std::make_unique<LoopbackServerProcess>(
            data.file("server"), std::vector<std::string>{"--any-ports", "--extra-slots", "65025"});
        // The first answer prints the library, which the server keeps until it changes: the
        // cases measure the library at rest (bench_library_http measures that first answer).
        std::string buffer;
        answer = std::string(fetchHttp(server->httpPort(), kLibraryTarget, buffer).answer);
        const std::string_view text = fetch(buffer);
        const long faults = minorFaults();
        const auto start = Clock::now();
        {
            Ref<MediaLibrary> library(new MediaLibrary);
            library->parseJsonText(text);
            firstParseMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            firstParseFaults = minorFaults() - faults;
        }
    }
    // The library's text, in buffer, which keeps its memory from one fetch to the next.
    std::string_view fetch(std::string& buffer) const {
        return fetchHttp(server->httpPort(), kLibraryTarget, buffer).body;
    }
    static inline const std::string kLibraryTarget = "/api/core/v1/medialibrary";
};

size_t slotCount(const MediaLibrary& library) {
    size_t slots = 0;
    for (const auto& [index, collection] : library.collections.getCollections())
        slots += collection.slots.size();
    return slots;
}

void BM_FetchAndParseLibrary(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    std::string buffer;
    fixture.fetch(buffer);
    size_t slots = 0;
    {
        FaultCount faults(state);
        for (auto _ : state) {
            Ref<MediaLibrary> library(new MediaLibrary);
            if (!library->parseJsonText(fixture.fetch(buffer)))
                state.SkipWithError("library did not read");
            slots = slotCount(*library);
        }
    }
    state.counters["slots"] = static_cast<double>(slots);
    state.counters["first_parse_ms"] = fixture.firstParseMs;
    state.counters["first_parse_faults"] = static_cast<double>(fixture.firstParseFaults);
}
BENCHMARK(BM_FetchAndParseLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the same bytes fetched only.
void BM_FetchLibraryOnly(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    std::string buffer;
    fixture.fetch(buffer);
    size_t bytes = 0;
    for (auto _ : state)
        bytes = fixture.fetch(buffer).size();
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FetchLibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peer: the server's whole answer (header and body) sent by a plain blocking socket to the
// same client, which reads it into the same kept buffer: a thread that accepts, reads the
// request's head and sends the bytes in one loop of send().
class PlainAnswerServer {
public:
    explicit PlainAnswerServer(const std::string& answer) : answer_(answer) {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
        ::listen(listener_, 16);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~PlainAnswerServer() {
        // Wakes the accept() of the thread.
        ::shutdown(listener_, SHUT_RDWR);
        thread_.join();
        ::close(listener_);
    }
    uint16_t port() const { return port_; }

private:
    void serve() {
        for (;;) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            std::string head;
            char chunk[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
                if (n <= 0)
                    break;
                head.append(chunk, static_cast<size_t>(n));
            }
            for (size_t sent = 0; sent < answer_.size();) {
                const ssize_t n = ::send(fd, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<size_t>(n);
            }
            ::close(fd);
        }
    }

    const std::string& answer_;
    int listener_ = -1;
    uint16_t port_ = 0;
    std::thread thread_;
};

void BM_LibraryAnswerOverPlainSocket(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    PlainAnswerServer sender(fixture.answer);
    std::string buffer;
    fetchHttp(sender.port(), LibraryServer::kLibraryTarget, buffer);
    for (auto _ : state) {
        if (fetchHttp(sender.port(), LibraryServer::kLibraryTarget, buffer).answer.size() !=
            fixture.answer.size())
            state.SkipWithError("short read");
    }
    state.counters["bytes"] = static_cast<double>(fixture.answer.size());
}
BENCHMARK(BM_LibraryAnswerOverPlainSocket)->Unit(benchmark::kMillisecond)->UseRealTime();

// The client's share: the same text read into a library in process.
void BM_ParseLibraryTextWithoutNetwork(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    std::string buffer;
    const std::string text(fixture.fetch(buffer));
    {
        Ref<MediaLibrary> warmUp(new MediaLibrary);
        warmUp->parseJsonText(text);
    }
    FaultCount faults(state);
    for (auto _ : state) {
        Ref<MediaLibrary> library(new MediaLibrary);
        library->parseJsonText(text);
    }
}
BENCHMARK(BM_ParseLibraryTextWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peers: the same text parsed into a document, and read into a library through it; and the
// library read from a document parsed beforehand (MediaLibrary::parseJson alone).
void BM_ParseLibraryWithoutNetwork(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    std::string buffer;
    const std::string text(fixture.fetch(buffer));
    {
        Json json;
        Ref<MediaLibrary> warmUp(new MediaLibrary);
        Json::parseString(text, json);
        warmUp->parseJson(json);
    }
    FaultCount faults(state);
    for (auto _ : state) {
        Json json;
        Ref<MediaLibrary> library(new MediaLibrary);
        Json::parseString(text, json);
        library->parseJson(json);
    }
}
BENCHMARK(BM_ParseLibraryWithoutNetwork)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_JsonParseLibraryOnly(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    std::string buffer;
    const std::string text(fixture.fetch(buffer));
    {
        Json warmUp;
        Json::parseString(text, warmUp);
    }
    FaultCount faults(state);
    for (auto _ : state) {
        Json json;
        Json::parseString(text, json);
    }
}
BENCHMARK(BM_JsonParseLibraryOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LibraryFromDocument(benchmark::State& state) {
    LibraryServer& fixture = sharedServer<LibraryServer>();
    std::string buffer;
    Json json;
    Json::parseString(fixture.fetch(buffer), json);
    {
        Ref<MediaLibrary> warmUp(new MediaLibrary);
        warmUp->parseJson(json);
    }
    FaultCount faults(state);
    for (auto _ : state) {
        Ref<MediaLibrary> library(new MediaLibrary);
        library->parseJson(json);
        state.PauseTiming();
        library.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LibraryFromDocument)->Unit(benchmark::kMillisecond)->UseRealTime();


// From starting the server to its "ready" line, and its resident memory then: with 65,025
// slots in its library file (the second start on its data folder, as every start after the
// first), beside the demo library; and the WARNING lines that start (and the stop after it)
// wrote to its log, among them those of slots whose media are missing.
void startToReady(benchmark::State& state, int extraSlots) {
    testing::TempDir data;
    std::vector<std::string> arguments{"--any-ports", "--extra-slots", std::to_string(extraSlots)};
    {
        // The first start writes the library file; its SIGTERM saves it.
        LoopbackServerProcess first(data.file("server"), arguments);
        first.stop();
    }
    double kib = 0;
    double peakKib = 0;
    double faults = 0;
    double warnings = 0;
    double missingMedia = 0;
    for (auto _ : state) {
        LoopbackServerProcess server(data.file("server"), arguments);
        state.PauseTiming();
        if (!server.ready())
            state.SkipWithError("no ready line");
        kib = static_cast<double>(residentKiB(server.pid()));
        peakKib = static_cast<double>(residentKiB(server.pid(), "VmHWM:"));
        faults = static_cast<double>(processFaults(server.pid()));
        server.stop();
        std::ifstream log(data.file("server") + "/server.log");
        warnings = 0;
        missingMedia = 0;
        for (std::string line; std::getline(log, line);) {
            if (line.find(" WARNING ") == std::string::npos)
                continue;
            // The log counts a call site's lines past its first few in one line.
            double count = 1;
            if (const size_t repeated = line.find(": repeated "); repeated != std::string::npos)
                count = std::strtod(line.c_str() + repeated + 11, nullptr);
            warnings += count;
            if (line.find("is no longer playable. Metadata missing.") != std::string::npos)
                missingMedia += count;
        }
        state.ResumeTiming();
    }
    state.counters["ready_MiB"] = kib / 1024;
    state.counters["peak_MiB"] = peakKib / 1024;
    state.counters["faults_at_ready"] = faults;
    state.counters["warnings"] = warnings;
    state.counters["missing_media_warnings"] = missingMedia;
}

void BM_StartToReady65025Slots(benchmark::State& state) { startToReady(state, 65025); }
BENCHMARK(BM_StartToReady65025Slots)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_StartToReadyDemoLibrary(benchmark::State& state) { startToReady(state, 0); }
BENCHMARK(BM_StartToReadyDemoLibrary)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// From SIGTERM to the server's exit with 65,025 slots in its library file, on its kept data
// folder: right after the ready line, while the start's write-back of the loaded library (in
// the current format) still runs, and once that write-back has ended, with the server at rest:
// it has replaced the file, or read it through to find that it already holds those bytes.
// Beside it, the same server's start to its ready line in the same run.
struct stat fileStatus(const std::string& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    return status;
}

// Bytes the process has read so far (from files and sockets alike).
long long bytesRead(pid_t pid) {
    std::ifstream io("/proc/" + std::to_string(pid) + "/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:")
            return value;
    return 0;
}

void stopTime(benchmark::State& state, bool atRest) {
    testing::TempDir data;
    const std::vector<std::string> arguments{"--any-ports", "--extra-slots", "65025"};
    const std::string library = data.file("server") + "/shows/default/medialibrary.json";
    {
        LoopbackServerProcess first(data.file("server"), arguments);
        first.stop();
    }
    std::vector<double> readyMs;
    for (auto _ : state) {
        state.PauseTiming();
        const struct stat before = fileStatus(library);
        const auto started = std::chrono::steady_clock::now();
        LoopbackServerProcess server(data.file("server"), arguments, std::chrono::seconds(120));
        readyMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count());
        if (!server.ready())
            state.SkipWithError("no ready line");
        // The write-back is one rename of a new file over the old one, or one more read of the
        // whole file after the load's.
        const long long readAtReady = bytesRead(server.pid());
        while (atRest && fileStatus(library).st_ino == before.st_ino &&
               bytesRead(server.pid()) < readAtReady + before.st_size)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        state.ResumeTiming();
        if (server.stop() != 0)
            state.SkipWithError("the server did not save its state");
    }
    std::sort(readyMs.begin(), readyMs.end());
    state.counters["start_to_ready_ms_median"] = readyMs.empty() ? 0 : readyMs[readyMs.size() / 2];
}

void BM_StopRightAfterReady65025Slots(benchmark::State& state) { stopTime(state, false); }
BENCHMARK(BM_StopRightAfterReady65025Slots)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_StopAtRest65025Slots(benchmark::State& state) { stopTime(state, true); }
BENCHMARK(BM_StopAtRest65025Slots)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

double percentile(std::vector<double> samples, double share) {
    if (samples.empty())
        return 0;
    std::sort(samples.begin(), samples.end());
    return samples[std::min(samples.size() - 1, static_cast<size_t>(share * samples.size()))];
}

// A change sent by the first of clients connected to port until it comes back to it, while the
// others read everything they are sent; percentiles of the round trips in microseconds.
// subscribe: each client asks for the first player first (the link sends a client only the
// changes of what it asked for).
void roundTrips(benchmark::State& state, uint16_t port, int clients, bool subscribe) {
    std::vector<std::unique_ptr<LinkLine>> links;
    std::vector<std::thread> readers;
    for (int i = 0; i < clients; ++i) {
        links.push_back(std::make_unique<LinkLine>(port));
        if (subscribe) {
            links.back()->send(R"({"op":"get","path":"/device/players/0"})");
            links.back()->line();
        }
    }
    for (int i = 1; i < clients; ++i)
        readers.emplace_back([link = links[i].get()] {
            while (!link->line().empty()) {
            }
        });
    std::vector<double> samples;
    int n = 0;
    for (auto _ : state) {
        const std::string value = std::to_string(++n);
        const auto start = Clock::now();
        links[0]->send(R"({"op":"replace","path":"/device/players/0/properties/name","value":"n)" + value + "\"}");
        links[0]->line();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(samples, 0.5);
    state.counters["p90_us"] = percentile(samples, 0.9);
    state.counters["p99_us"] = percentile(samples, 0.99);
    for (auto& link : links)
        ::shutdown(link->fd(), SHUT_RDWR);
    for (auto& reader : readers)
        reader.join();
}

// A change sent by the first client until it comes back to it; every client is subscribed to
// the first player, whose change they all receive.
void BM_PatchRoundTrip(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    roundTrips(state, fixture.server->linkPort(), static_cast<int>(state.range(0)), true);
}
BENCHMARK(BM_PatchRoundTrip)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Floor: a broadcast server in plain C calls on one thread sends each line to every client, the
// same clients and lines as above.
void BM_CBroadcastRoundTrip(benchmark::State& state) {
    BroadcastServer broadcast;
    roundTrips(state, broadcast.port(), static_cast<int>(state.range(0)), false);
}
BENCHMARK(BM_CBroadcastRoundTrip)->Arg(1)->Arg(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Peer: one Boost.Asio thread echoing lines, the same blocking client.
class EchoSession : public std::enable_shared_from_this<EchoSession> {
public:
    explicit EchoSession(boost::asio::ip::tcp::socket socket) : socket_(std::move(socket)) {}
    void start() { read(); }

private:
    void read() {
        boost::asio::async_read_until(socket_, buffer_, '\n', [self = shared_from_this()](auto error, size_t size) {
            if (error)
                return;
            auto line = std::make_shared<std::string>(size, '\0');
            self->buffer_.sgetn(line->data(), static_cast<std::streamsize>(size));
            boost::asio::async_write(self->socket_, boost::asio::buffer(*line),
                                     [self, line](auto writeError, size_t) {
                                         if (!writeError)
                                             self->read();
                                     });
        });
    }
    boost::asio::ip::tcp::socket socket_;
    boost::asio::streambuf buffer_;
};

void BM_AsioLineEchoRoundTrip(benchmark::State& state) {
    OneThreadServer<EchoSession> echo;
    LinkLine link(echo.port());
    std::vector<double> samples;
    for (auto _ : state) {
        const auto start = Clock::now();
        link.send(R"({"op":"replace","path":"/device/players/0/properties/name","value":"n"})");
        link.line();
        samples.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    state.counters["p50_us"] = percentile(samples, 0.5);
    state.counters["p90_us"] = percentile(samples, 0.9);
    state.counters["p99_us"] = percentile(samples, 0.99);
}
BENCHMARK(BM_AsioLineEchoRoundTrip)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Resident memory the server gains per patch-link client that asked for the whole scene
// (10,000 objects), and per open library change stream.
void BM_ServerMemoryPerClient(benchmark::State& state) {
    SceneServer& fixture = sharedServer<SceneServer>();
    constexpr int kClients = 200;
    for (auto _ : state) {
        const long before = residentKiB(fixture.server->pid());
        std::vector<std::unique_ptr<LinkLine>> links;
        for (int i = 0; i < kClients; ++i) {
            links.push_back(std::make_unique<LinkLine>(fixture.server->linkPort()));
            links.back()->send(R"({"op":"get","path":"/"})");
            links.back()->line();
        }
        const long linked = residentKiB(fixture.server->pid());
        std::vector<LoopbackSocket> streams;
        for (int i = 0; i < kClients; ++i) {
            streams.push_back(LoopbackSocket::connectTo(fixture.server->httpPort()));
            streams.back().sendAll("GET /api/core/dev/sse HTTP/1.1\r\nHost: x\r\n\r\n");
            streams.back().receive("\r\n\r\n");
        }
        const long streamed = residentKiB(fixture.server->pid());
        state.counters["link_KiB_per_client"] = static_cast<double>(linked - before) / kClients;
        state.counters["stream_KiB_per_client"] = static_cast<double>(streamed - linked) / kClients;
    }
}
BENCHMARK(BM_ServerMemoryPerClient)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Resident memory a server gains per player while a preview client is connected: the server
// grown to kPlayers idle players (their feeds stopped, no mapping), its memory at rest, then
// once every feed has sent the client two pictures (each frame draws and reads back every
// feed's picture and keeps its latest as thumbnail). Beside it, the demo server (2 players)
// through the same steps in the same run.
constexpr int kPreviewPlayers = 100;

void addPlayers(uint16_t linkPort, int count) {
    LinkLine link(linkPort);
    std::string adds = "[";
    for (int i = 0; i < count; ++i)
        adds += std::string(i > 0 ? "," : "") +
                R"({"op":"add","path":"/device/players/-","value":{"name":"P)" + std::to_string(i) +
                R"("}})";
    link.send(adds + "]");
    link.send(R"({"op":"get","path":"/"})");
    wholeSceneLine(link);
}

void BM_PreviewMemoryPerPlayer(benchmark::State& state) {
    testing::TempDir data;
    LoopbackServerProcess large(data.file("large"), {"--any-ports"});
    LoopbackServerProcess demo(data.file("demo"), {"--any-ports"});
    if (!large.ready() || !demo.ready()) {
        state.SkipWithError("no server");
        return;
    }
    addPlayers(large.linkPort(), kPreviewPlayers);
    const size_t largeFeeds = 2 * (kPreviewPlayers + 2);
    // The adds leave work behind (the new feeds' first reports, the show files).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto _ : state) {
        const long largeIdle = residentKiB(large.pid());
        const long demoIdle = residentKiB(demo.pid());
        const auto start = Clock::now();
        PreviewCounter largeClient(large.port("preview"));
        PreviewCounter demoClient(demo.port("preview"));
        if (!largeClient.waitFor(largeFeeds, 2, std::chrono::seconds(600)) ||
            !demoClient.waitFor(4, 2, std::chrono::seconds(60))) {
            state.SkipWithError("the feeds did not send two pictures each");
            return;
        }
        const long largeWatched = residentKiB(large.pid());
        const long demoWatched = residentKiB(demo.pid());
        state.counters["idle_MiB"] = static_cast<double>(largeIdle) / 1024;
        state.counters["watched_MiB"] = static_cast<double>(largeWatched) / 1024;
        state.counters["KiB_per_player"] =
            static_cast<double>(largeWatched - largeIdle) / (kPreviewPlayers + 2);
        state.counters["demo_gain_KiB"] = static_cast<double>(demoWatched - demoIdle);
        state.counters["two_pictures_s"] =
            std::chrono::duration<double>(Clock::now() - start).count();
    }
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_PreviewMemoryPerPlayer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// User and system CPU time the process has used so far, in seconds.
double cpuSeconds(pid_t pid) {
    // utime and stime are the 14th and 15th fields.
    const std::vector<std::string> fields = statFields(pid);
    return static_cast<double>(statField(fields, 14) + statField(fields, 15)) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The share of one core that servers left without a client use over 10 s: one with the
// 10,014-object scene beside one with the demo scene, both idle in the same 10 s.
void BM_IdleServerCpu(benchmark::State& state) {
    testing::TempDir data;
    LoopbackServerProcess large(data.file("large"), {"--any-ports"});
    LoopbackServerProcess demo(data.file("demo"), {"--any-ports"});
    if (!large.ready() || !demo.ready() || growToTenThousandObjects(large.linkPort()).empty()) {
        state.SkipWithError("no server");
        return;
    }
    // The adds leave work behind (the new feeds' first reports, the show files).
    std::this_thread::sleep_for(std::chrono::seconds(3));
    for (auto _ : state) {
        const double largeBefore = cpuSeconds(large.pid());
        const double demoBefore = cpuSeconds(demo.pid());
        const auto start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(10));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.counters["scene10k_core_pct"] = 100 * (cpuSeconds(large.pid()) - largeBefore) / seconds;
        state.counters["demo_core_pct"] = 100 * (cpuSeconds(demo.pid()) - demoBefore) / seconds;
    }
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_IdleServerCpu)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// From SIGTERM to the server's exit in the states a client leaves it in: untouched; after one
// library GET on a restarted 65,025-slot server; with the 10,014-object scene (2,500 players);
// and with that scene while a stand-in client that does what the program does on connecting is
// still there (the whole scene on the link, the library over HTTP, the preview stream watched,
// which sets the players drawing). Beside them, a bare process ended by SIGTERM (sleep), the
// floor. The stop with the program itself connected is bench_player_scene's, which starts it.
// Medians of the iterations.
enum class UsedBy { nobody, libraryGet, scene, standIn };

double medianOf(std::vector<double> values) {
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void stopUsed(benchmark::State& state, UsedBy use) {
    testing::TempDir data;
    std::vector<std::string> arguments{"--any-ports"};
    if (use == UsedBy::libraryGet) {
        arguments.insert(arguments.end(), {"--extra-slots", "65025"});
        // The first start writes the library file; every later one restarts on it.
        LoopbackServerProcess first(data.file("server"), arguments, std::chrono::seconds(300));
        first.stop();
    }
    std::vector<double> stops;
    int run = 0;
    for (auto _ : state) {
        // The scene cases start on a folder of their own: the players added are not kept.
        const std::string folder = use == UsedBy::libraryGet
                                       ? data.file("server")
                                       : data.file("run" + std::to_string(run++));
        LoopbackServerProcess server(folder, arguments, std::chrono::seconds(300));
        if (!server.ready()) {
            state.SkipWithError("no ready line");
            break;
        }
        std::string buffer;
        std::unique_ptr<LinkLine> link;
        std::unique_ptr<PreviewCounter> preview;
        if (use == UsedBy::libraryGet || use == UsedBy::standIn)
            fetchHttp(server.httpPort(), "/api/core/v1/medialibrary", buffer);
        if (use == UsedBy::scene || use == UsedBy::standIn)
            growToTenThousandObjects(server.linkPort());
        if (use == UsedBy::standIn) {
            link = std::make_unique<LinkLine>(server.linkPort());
            link->send(R"({"op":"get","path":"/"})");
            wholeSceneLine(*link);
            preview = std::make_unique<PreviewCounter>(server.port("preview"));
            // The players' drawing under way, as while the program shows them.
            std::this_thread::sleep_for(std::chrono::seconds(3));
        }
        const auto start = Clock::now();
        const std::optional<int> code = server.stopWithin(std::chrono::seconds(300));
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        stops.push_back(seconds * 1000);
        if (code != std::optional<int>(0))
            state.SkipWithError("the server did not save its state");
    }
    state.counters["stop_ms_median"] = medianOf(stops);
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load_1min"] = load[0];
}

void BM_StopUntouched(benchmark::State& state) { stopUsed(state, UsedBy::nobody); }
BENCHMARK(BM_StopUntouched)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_StopAfterLibraryGet65025Slots(benchmark::State& state) {
    stopUsed(state, UsedBy::libraryGet);
}
BENCHMARK(BM_StopAfterLibraryGet65025Slots)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StopWithScene2500Players(benchmark::State& state) { stopUsed(state, UsedBy::scene); }
BENCHMARK(BM_StopWithScene2500Players)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StopWithScene2500PlayersStandInClient(benchmark::State& state) {
    stopUsed(state, UsedBy::standIn);
}
BENCHMARK(BM_StopWithScene2500PlayersStandInClient)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Floor: a bare process (sleep) from SIGTERM to its exit.
void BM_StopBareProcess(benchmark::State& state) {
    std::vector<double> stops;
    for (auto _ : state) {
        testing::PeerProcess sleeper({"sleep", "600"});
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const auto start = Clock::now();
        sleeper.signal(SIGTERM);
        sleeper.wait();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        stops.push_back(seconds * 1000);
    }
    state.counters["stop_ms_median"] = medianOf(stops);
}
BENCHMARK(BM_StopBareProcess)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

// A restarted server on a kept folder with 65,025 slots, as the program meets it: a client
// that connects as soon as the HTTP port accepts and sends a library GET at once, and a link
// client that connects as soon as the link port accepts and gets "/" at once; from the accept
// until the library's first byte (of the body: a first print is sent as it is printed, its
// header at once) and its last (the answer must be the whole library), and until
// the scene's line; the longest the link went without a line in the 15 s after its accept (the
// program drops a link silent for 10 s). Beside them: the start to the ports' accepting and to
// "ready", and how many rounds connected before "ready". The server runs on the ports a first
// start on the folder chose. The peer is BM_LibraryAnswerOverPlainSocket: the same answer sent
// by a plain socket.
void BM_RestartedServerFirstGet65025Slots(benchmark::State& state) {
    testing::TempDir data;
    std::vector<std::string> arguments{"--extra-slots", "65025"};
    std::vector<std::string> ports;
    {
        std::vector<std::string> first = arguments;
        first.push_back("--any-ports");
        LoopbackServerProcess server(data.file("server"), first, std::chrono::seconds(300));
        ports = server.samePorts();
        server.stop();
    }
    arguments.insert(arguments.end(), ports.begin(), ports.end());
    const auto portOf = [&](const std::string& option) {
        const auto at = std::find(ports.begin(), ports.end(), option);
        return at == ports.end() ? uint16_t(0) : uint16_t(std::stoi(*std::next(at)));
    };
    const uint16_t httpPort = portOf("--http-port");
    const uint16_t linkPort = portOf("--link-port");
    const auto msBetween = [](Clock::time_point from, Clock::time_point to) {
        return std::chrono::duration<double, std::milli>(to - from).count();
    };
    std::vector<double> toAccept, toReady, firstByte, whole, toScene, silence;
    int beforeReady = 0;
    int chunked = 0;
    for (auto _ : state) {
        const auto started = Clock::now();
        LoopbackServerProcess server(LoopbackServerProcess::Unready{}, data.file("server"),
                                     arguments);
        Clock::time_point ready{};
        std::thread readyReader([&] {
            server.readReadyLine(std::chrono::seconds(300));
            ready = Clock::now();
        });
        double sceneMs = -1;
        double longestGap = 0;
        std::thread linkClient([&] {
            const int fd = connectWhenAccepting(linkPort, std::chrono::seconds(300));
            if (fd < 0)
                return;
            const auto accepted = Clock::now();
            LinkLine link{testing::LoopbackSocket(fd)};
            link.send(R"({"op":"get","path":"/"})");
            if (!link.line().empty())
                sceneMs = msBetween(accepted, Clock::now());
            auto last = Clock::now();
            while (Clock::now() - accepted < std::chrono::seconds(15)) {
                if (link.line().empty())
                    break;
                const auto now = Clock::now();
                longestGap = std::max(longestGap, msBetween(last, now));
                last = now;
            }
        });
        const int fd = connectWhenAccepting(httpPort, std::chrono::seconds(300));
        const auto accepted = Clock::now();
        std::string buffer;
        HttpFetch fetch;
        if (fd >= 0)
            fetch = fetchHttpOn(fd, "/api/core/v1/medialibrary", buffer);
        const bool complete = fetch.body.size() >= 1000000 && fetch.body.back() == '}';
        linkClient.join();
        readyReader.join();
        if (fd < 0 || !complete || !server.ready()) {
            state.SkipWithError("no whole library answer or no ready line");
            break;
        }
        beforeReady += accepted < ready ? 1 : 0;
        chunked += fetch.chunked ? 1 : 0;
        state.SetIterationTime(msBetween(accepted, Clock::now()) / 1000);
        toAccept.push_back(msBetween(started, accepted));
        toReady.push_back(msBetween(started, ready));
        // The request goes out right after the accept.
        firstByte.push_back(fetch.firstByteMs);
        whole.push_back(fetch.wholeMs);
        toScene.push_back(sceneMs);
        silence.push_back(longestGap);
        server.stop();
    }
    state.counters["start_to_accept_ms_median"] = medianOf(toAccept);
    state.counters["start_to_ready_ms_median"] = medianOf(toReady);
    state.counters["accept_to_first_byte_ms_median"] = medianOf(firstByte);
    state.counters["accept_to_library_ms_median"] = medianOf(whole);
    state.counters["accept_to_scene_ms_median"] = medianOf(toScene);
    state.counters["link_silence_ms_median"] = medianOf(silence);
    state.counters["rounds_before_ready"] = beforeReady;
    state.counters["rounds_chunked"] = chunked;
    double load[1] = {0};
    getloadavg(load, 1);
    state.counters["load_1min"] = load[0];
}
BENCHMARK(BM_RestartedServerFirstGet65025Slots)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
