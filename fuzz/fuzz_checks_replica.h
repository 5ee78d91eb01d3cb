#pragma once
// What the fuzz target of the desktop program's scene replica does with one input (see
// fuzz_checks.h): the lines a server sends on the patch link, read by the program's link (its
// worker, which gathers what arrives while the window is busy and lets a later value of a
// property stand for an earlier one) into the program's scene connection and a scene of
// placeholders (the program's object factory for every type). Their sources are compiled in
// from the framework library and the program.
#include "fuzz_checks_program.h"
// The media library has a member named "slots", which Qt's keywords would take.
#undef slots
#include "fuzz_checks_scene.h"
#include "fuzz_stub_transport.h"

#include "common/session/abstractconnectionfactory.h"
#include "common/session/patchconnection.h"
#include "common/session/sceneconnection.h"
#include "sdktypes.h"

#include "glimvane/core/application.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/network/json_scene_client.h"
#include "glimvane/object/scene.h"

#include <QtCore/QEventLoop>
#include <QtCore/QTimer>

#include <condition_variable>
#include <mutex>

namespace glim_fuzz {

// While it lives, every registered type makes placeholders, as in the program; then each gets
// its own factory back (other checks of the same process build the server's objects).
class PlaceholderTypes {
public:
    PlaceholderTypes() {
        tessarine::Application::registerTypes();
        for (tessarine::TypeInfo* type : tessarine::TypeInfo::getAll())
            factories_.emplace_back(type, type->getFactory());
        tessarine::initializeSdkTypes();
    }
    ~PlaceholderTypes() {
        for (auto& [type, factory] : factories_)
            type->setFactory(factory.get());
    }
    PlaceholderTypes(const PlaceholderTypes&) = delete;
    PlaceholderTypes& operator=(const PlaceholderTypes&) = delete;

private:
    std::vector<std::pair<tessarine::TypeInfo*, tessarine::Ref<tessarine::ObjectFactory>>>
        factories_;
};

// The server's end of the link as the program's transport meets it: the bytes in the given
// pieces, one piece (or what a read takes of it) a read, then the end of the stream. After each
// piece whose bit is set in pauses, the next read waits until the program's thread has had a
// turn of its event loop (what arrived has been handed over and applied). What the program
// sends is taken and dropped.
class PiecewiseTransport : public StubTransport {
public:
    PiecewiseTransport(std::vector<std::string_view> pieces, uint16_t pauses, QObject* program)
        : StubTransport("127.0.0.1:1", "127.0.0.1:11060"), pieces_(std::move(pieces)),
          pauses_(pauses), program_(program) {}

    bool connect(const std::string&, uint16_t, uint32_t, int*) override {
        connected_ = true;
        return true;
    }
    void disconnect() override {
        std::lock_guard lock(mutex_);
        connected_ = false;
        changed_.notify_all();
    }
    bool isConnected() const override { return connected_; }
    void writeAsync(const void*, uint64_t length, Callback callback) override {
        callback(static_cast<int64_t>(length));
    }
    int64_t write(const void*, uint64_t length, uint32_t) override {
        return connected_ ? static_cast<int64_t>(length) : -1;
    }
    int64_t read(void* buffer, uint64_t capacity, uint32_t) override {
        while (next_ < pieces_.size() && at_ == pieces_[next_].size()) {
            if (next_ < 16 && (pauses_ >> next_ & 1) && !pieces_[next_].empty())
                waitForProgram();
            ++next_;
            at_ = 0;
        }
        if (!connected_ || next_ == pieces_.size())
            return -1;
        const std::string_view piece = pieces_[next_];
        const size_t count = std::min(static_cast<size_t>(capacity), piece.size() - at_);
        std::copy_n(piece.data() + at_, count, static_cast<char*>(buffer));
        at_ += count;
        return static_cast<int64_t>(count);
    }

private:
    void waitForProgram() {
        std::unique_lock lock(mutex_);
        const uint64_t before = turns_;
        QMetaObject::invokeMethod(
            program_,
            [this] {
                std::lock_guard inner(mutex_);
                ++turns_;
                changed_.notify_all();
            },
            Qt::QueuedConnection);
        changed_.wait(lock, [&] { return turns_ != before || !connected_; });
    }

    const std::vector<std::string_view> pieces_;
    const uint16_t pauses_;
    QObject* const program_;
    size_t next_ = 0;
    size_t at_ = 0;
    std::atomic<bool> connected_{false};
    // Turns of the program's event loop seen; guarded by mutex_.
    uint64_t turns_ = 0;
    std::mutex mutex_;
    std::condition_variable changed_;
};

class PiecewiseConnectionFactory : public tessarine::AbstractConnectionFactory {
public:
    explicit PiecewiseConnectionFactory(std::shared_ptr<PiecewiseTransport> transport)
        : transport_(std::move(transport)) {}
    tessarine::AbstractPatchConnection* createPatchConnection() override {
        return new tessarine::PatchConnection(transport_);
    }

private:
    std::shared_ptr<PiecewiseTransport> transport_;
};

// The server's side of the program's link, as the server's end of it (a JSON scene client)
// writes: every line it writes is kept.
class WrittenLines : public StubTransport {
public:
    WrittenLines() : StubTransport("127.0.0.1:11060", "127.0.0.1:1") {}
    int64_t write(const void* data, uint64_t length, uint32_t) override {
        written.append(static_cast<const char*>(data), length);
        return static_cast<int64_t>(length);
    }

    std::string written;
};

// The first two bytes mark the pieces after which the link waits for the program (pauses, bit
// i after piece i); the third gives how many of the input's whole lines reached the server
// before the program connected. Then cutTextOf: the cuts and the lines, each a patch that a
// peer applies to the server's scene (one of the server's own object types). The program
// connects in between: the server's end of its link answers its get and then tells it what
// changed, and the lines it writes reach the program's link in those pieces. The program's
// replica, a scene of placeholders fed by its scene connection, ends as the server's scene: it
// holds the same objects and properties, with the values a fresh replica reads from the
// server's whole scene at once.
inline void checkSceneReplica(const uint8_t* data, size_t size) {
    using namespace tessarine;
    if (size < 3)
        return;
    const uint16_t pauses = uint16_t(data[0] | data[1] << 8);
    const size_t before = data[2];
    const std::optional<CutText> input = cutTextOf(data + 3, size - 3);
    if (!input)
        return;
    // Every input starts a link worker, a thread with an event loop.
    ensureProgramApplication();

    // The server, its objects made by their own types: the device's skeleton, and what the
    // lines add.
    persistenceScene(); // registers the types
    auto written = std::make_shared<WrittenLines>();
    Patch expected;
    {
        const Ref<Scene> server(new Scene);
        const std::vector<Patch> lines = linePatches(input->text);
        const auto applyLines = [&server](auto begin, auto end) {
            std::lock_guard lock(*server->getMutex());
            for (auto line = begin; line != end; ++line)
                for (const PatchOp& op : *line)
                    server->apply(op);
        };
        const size_t connectedAt = std::min(before, lines.size());
        applyLines(lines.begin(), lines.begin() + connectedAt);
        auto serverEnd = std::make_shared<JsonSceneClient>(written);
        serverEnd->setScene(server.get());
        Patch get;
        get.append(PatchOp::get(std::string_view()));
        serverEnd->onPatch(std::move(get));
        applyLines(lines.begin() + connectedAt, lines.end());
        // The server's ends keep the last batch of changes they printed until the next one:
        // an empty one, told nobody, is the same for every input.
        server->notifyChange(0, nullptr);
        serverEnd->setScene(nullptr);
        std::lock_guard lock(*server->getMutex());
        GLIM_FUZZ_CHECK(server->save(Path(), expected));
    }
    // The server's feeds leave their preview channels behind.
    dropGoneChannels();
    // A server whose scene holds numbers JSON cannot print writes lines no peer reads.
    if (!patchHoldsFiniteNumbers(expected))
        return;
    dropUnsteady(expected);

    const std::string& stream = written->written;
    std::vector<std::string_view> pieces;
    {
        std::vector<size_t> cuts;
        for (const size_t cut : input->cuts)
            cuts.push_back(cut % (stream.size() + 1));
        std::sort(cuts.begin(), cuts.end());
        size_t from = 0;
        for (const size_t cut : cuts) {
            pieces.push_back(std::string_view(stream).substr(from, cut - from));
            from = cut;
        }
        pieces.push_back(std::string_view(stream).substr(from));
    }

    const PlaceholderTypes placeholders;
    const Ref<Scene> replica(new Scene);
    {
        QObject program;
        PiecewiseConnectionFactory factory(
            std::make_shared<PiecewiseTransport>(std::move(pieces), pauses, &program));
        SceneConnection connection(replica.get(), &factory);
        QEventLoop loop;
        // Once the link has ended, what is left of the backlog is applied a slice a turn.
        QTimer applied;
        QObject::connect(&applied, &QTimer::timeout, &loop, [&] {
            if (connection.backlogSize() == 0)
                loop.quit();
        });
        QObject::connect(&connection, &SceneConnection::serverDisconnected, &loop,
                         [&] { applied.start(0); });
        connection.connectServer({QStringLiteral("127.0.0.1")});
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, &loop, &QEventLoop::quit);
        stuck.start(60000);
        loop.exec();
        GLIM_FUZZ_CHECK(stuck.isActive());
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const Patch held = savedScene(*replica);
    // The replica holds the server's objects and properties, the same paths; it holds what a
    // placeholder holds of each value (converted to the kind the type registers, where the
    // server reports another), and its fixed children in the order the registration gives:
    // as the server's scene read at once into a fresh replica.
    const auto byPath = [](const Patch& patch) {
        std::vector<std::pair<std::string, const PatchOp*>> ops;
        for (const PatchOp& op : patch)
            ops.emplace_back(op.path.toString(), &op);
        std::sort(ops.begin(), ops.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        return ops;
    };
    const auto heldOps = byPath(held);
    const auto expectedOps = byPath(expected);
    GLIM_FUZZ_CHECK(heldOps.size() == expectedOps.size());
    bool same = heldOps.size() == expectedOps.size();
    for (size_t i = 0; same && i < heldOps.size(); ++i) {
        GLIM_FUZZ_CHECK(heldOps[i].first == expectedOps[i].first);
        const PatchOp& a = *heldOps[i].second;
        const PatchOp& b = *expectedOps[i].second;
        same = a.op == b.op && a.from == b.from && identical(a.value, b.value);
    }
    if (same)
        return;
    const Ref<Scene> readAtOnce(new Scene);
    readAtOnce->clear();
    readAtOnce->apply(expected, false);
    GLIM_FUZZ_CHECK(samePatch(held, savedScene(*readAtOnce)));
}

} // namespace glim_fuzz
