// The JSON scene server against real peers on 127.0.0.1: nc and the SDK's own client ask for
// parts of a scene, change it, and keep replicas of it up to date.
#include "glimvane/core/patch.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/network/json_client.h"
#include "glimvane/network/json_scene_client.h"
#include "glimvane/network/json_server.h"

#include "object/save_test_types.h"
#include "support/log_capture.h"
#include "support/loopback.h"
#include "support/peer_process.h"
#include "support/patience.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <thread>

namespace tessarine::test {
namespace {

using namespace std::chrono_literals;
using testing::LoopbackSocket;
using testing::PeerProcess;

const std::string kName = "/device/players/0/properties/name";

// An SDK client on its own reading thread that keeps every received patch, one per line.
class LinkPeer {
public:
    explicit LinkPeer(uint16_t port) {
        client_->setRecvCallback(&LinkPeer::onReceive, this);
        connected_ = client_->connect("127.0.0.1", port, 2000, nullptr);
        if (connected_)
            reader_ = std::thread([this] { client_->run(); });
    }
    ~LinkPeer() {
        client_->disconnect();
        if (reader_.joinable())
            reader_.join();
    }
    bool connected() const { return connected_; }
    bool send(const std::string& line) {
        Patch patch;
        return patch.parseString(line) && client_->sendPatch(patch);
    }
    // The next received line as text; "" when none came.
    std::string next() {
        Patch patch = nextPatch();
        return patch.empty() ? "" : patch.toString();
    }
    Patch nextPatch() {
        std::unique_lock lock(mutex_);
        if (!arrived_.wait_for(lock,
                               std::chrono::milliseconds(tessarine::testing::patienceMs(20000)),
                               [&] { return !lines_.empty(); })) {
            ADD_FAILURE() << "no line arrived";
            return {};
        }
        Patch patch = std::move(lines_.front());
        lines_.pop_front();
        return patch;
    }
    // Every line up to the answer of a get of "/schema" sent now: since a connection answers
    // in order, nothing sent before it is still on the way afterwards.
    std::vector<Patch> drain() {
        EXPECT_TRUE(send(R"({"op":"get","path":"/schema"})"));
        std::vector<Patch> lines;
        for (Patch patch = nextPatch(); !patch.empty(); patch = nextPatch()) {
            if (patch.ops.front().op == PatchOpType::get &&
                patch.ops.front().path == Path{"schema"})
                break;
            lines.push_back(std::move(patch));
        }
        return lines;
    }

private:
    static void onReceive(JsonClient* client, void* data) {
        auto* self = static_cast<LinkPeer*>(data);
        Patch patch;
        while (client->recvPatch(patch)) {
            std::lock_guard lock(self->mutex_);
            self->lines_.push_back(std::move(patch));
        }
        self->arrived_.notify_all();
    }

    std::shared_ptr<JsonClient> client_ = std::make_shared<JsonClient>();
    std::thread reader_;
    bool connected_ = false;
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<Patch> lines_;
};

class JsonSceneServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene = new Scene(new SaveDevice);
        ASSERT_TRUE(scene->addObject("/device/players/0", {{"name", Variant("Old")}}));
        ASSERT_TRUE(scene->addObject("/device/players/1", {{"name", Variant("Other")}}));
        server = new JsonServer;
        server->setScene(scene.get());
        ASSERT_TRUE(server->listen("127.0.0.1", 0));
        port = server->getPort();
    }
    // A change made by the server program itself, outside any connection.
    void changeLocally(const std::string& path, const Variant& value) {
        std::lock_guard lock(*scene->getMutex());
        ASSERT_TRUE(scene->replaceProperty(path, value));
    }
    // A line from the server applied to a replica of placeholders, as the program applies it.
    void applyToReplica(const Patch& patch) {
        PlaceholderFactories placeholders;
        std::lock_guard lock(*replica->getMutex());
        replica->apply(patch, false);
    }
    std::string saveText(Scene& of, const Path& path = Path()) {
        std::lock_guard lock(*of.getMutex());
        Patch patch;
        EXPECT_TRUE(of.save(path, patch));
        return patch.toString();
    }

    SaveTestTypes types;
    Ref<Scene> scene;
    Ref<JsonServer> server;
    uint16_t port = 0;
    Ref<Scene> replica{new Scene(new SaveDevice)};
};

TEST_F(JsonSceneServerTest, NcGetsTheWholeSceneThenOneReplaceLinePerChange) {
    PeerProcess nc({"nc", "-q", "-1", "127.0.0.1", std::to_string(port)});
    ASSERT_TRUE(nc.write("{\"op\":\"get\",\"path\":\"/\"}\n"));
    const std::string whole = saveText(*scene) + "\n";
    ASSERT_EQ(nc.readUntil("\n"), whole);

    changeLocally(kName, Variant("A"));
    changeLocally("/device/system/properties/hostname", Variant("srv9"));
    const std::string replaces =
        R"([{"op":"replace","path":"/device/players/0/properties/name","value":"A"}])" "\n"
        R"([{"op":"replace","path":"/device/system/properties/hostname","value":"srv9"}])" "\n";
    EXPECT_EQ(nc.readOutput(whole.size() + replaces.size()), whole + replaces);
}

TEST_F(JsonSceneServerTest, TwoClientsBothSeeEveryChangeAndTheChangerSeesItsOwn) {
    LinkPeer first(port), second(port);
    ASSERT_TRUE(first.connected() && second.connected());
    for (LinkPeer* peer : {&first, &second}) {
        ASSERT_TRUE(peer->send(R"({"op":"get","path":"/"})"));
        EXPECT_EQ(peer->next(), saveText(*scene));
    }
    ASSERT_TRUE(first.send(R"({"op":"replace","path":")" + kName + R"(","value":"ByFirst"})"));
    const std::string byFirst =
        R"([{"op":"replace","path":")" + kName + R"(","value":"ByFirst"}])";
    EXPECT_EQ(first.next(), byFirst);
    EXPECT_EQ(second.next(), byFirst);
    changeLocally(kName, Variant("Local"));
    const std::string local = R"([{"op":"replace","path":")" + kName + R"(","value":"Local"}])";
    EXPECT_EQ(first.next(), local);
    EXPECT_EQ(second.next(), local);
}

// The changes of a patch reach the peer before the answer to its gets: the answer must show
// the state after them, or the peer ends with the old state on top of its own change.
TEST_F(JsonSceneServerTest, MixedGetsAndChangesLeaveTheReplicaEqualToTheServer) {
    LinkPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send(R"({"op":"get","path":"/"})"));
    applyToReplica(peer.nextPatch());
    ASSERT_EQ(saveText(*replica), saveText(*scene));

    // Gets of parts that a replica takes again without harm: a fixed child and the root.
    ASSERT_TRUE(peer.send(
        R"([{"op":"get","path":"/device/system"},)"
        R"({"op":"replace","path":"/device/system/properties/hostname","value":"h9"},)"
        R"({"op":"replace","path":")" + kName + R"(","value":"New"},)"
        R"({"op":"get","path":"/"},)"
        R"({"op":"add","path":"/device/players/2","value":{}},)"
        R"({"op":"replace","path":"/device/players/2/properties/volume","value":0.5},)"
        R"({"op":"remove","path":"/device/players/1"}])"));
    const std::vector<Patch> lines = peer.drain();
    ASSERT_FALSE(lines.empty());
    for (const Patch& line : lines)
        applyToReplica(line);
    EXPECT_EQ(saveText(*replica), saveText(*scene));
    Variant name;
    ASSERT_TRUE(replica->getProperty(kName, name));
    EXPECT_EQ(name.asString(), "New");
}

// A change the server program makes while a get is being answered reaches the peer after the
// answer, never before it: the peer lays the answer over what came before, and a change that
// came first would be lost under the older state.
TEST_F(JsonSceneServerTest, ChangesMadeWhileAGetIsAnsweredFollowTheAnswer) {
    // Changers that wait for the scene's mutex: one of them takes it the moment an answer lets
    // go of it.
    std::atomic<bool> stop{false};
    std::vector<std::thread> changers;
    for (int t = 0; t < 8; ++t)
        changers.emplace_back([&, t] {
            for (int n = 0; !stop; ++n) {
                std::lock_guard lock(*scene->getMutex());
                scene->replaceProperty(kName, Variant("c" + std::to_string(t) + "." + std::to_string(n)));
            }
        });
    int changesFirst = 0;
    for (int k = 0; k < 100; ++k) {
        LinkPeer peer(port);
        ASSERT_TRUE(peer.connected());
        ASSERT_TRUE(peer.send(R"({"op":"get","path":"/"})"));
        const Patch first = peer.nextPatch();
        // The answer starts with the add of the root.
        if (first.empty() || first.ops.front().op != PatchOpType::add || !(first.ops.front().path == Path()))
            ++changesFirst;
    }
    stop = true;
    for (std::thread& changer : changers)
        changer.join();
    EXPECT_EQ(changesFirst, 0) << "of 100 gets";
}

// The answer to a get of a part, applied to a replica that holds the scene, changes nothing:
// it makes no second item of an array.
TEST_F(JsonSceneServerTest, TheAnswerToAGetOfAPartLeavesAnEqualReplicaEqual) {
    {
        std::lock_guard lock(*scene->getMutex());
        ASSERT_TRUE(scene->addObject("/device/players/2", {{"name", Variant("Third")}}));
        ASSERT_TRUE(scene->addObject("/device/players/1/mappings/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0/members/0"));
    }
    LinkPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send(R"({"op":"get","path":"/"})"));
    applyToReplica(peer.nextPatch());
    const std::string whole = saveText(*scene);
    ASSERT_EQ(saveText(*replica), whole);
    for (const char* part : {"/device/players/1", "/device/players/1/mappings/0",
                             "/device/system/gpus/0/members/0", "/device/players/2/properties/name"}) {
        ASSERT_TRUE(peer.send(std::string(R"({"op":"get","path":")") + part + R"("})"));
        const Patch answer = peer.nextPatch();
        EXPECT_EQ(answer.toString(), saveText(*scene, Path(part))) << part;
        PlaceholderFactories placeholders;
        std::lock_guard lock(*replica->getMutex());
        EXPECT_TRUE(replica->apply(answer, false)) << part;
        EXPECT_EQ(saveText(*replica), whole) << part;
    }
}

// A new object starts on the peer from its type's registered defaults. Whatever differs from
// those here (a take that starts at 0 s, properties given to the add, a copy's values) must
// reach the replica all the same.
TEST_F(JsonSceneServerTest, AddedObjectsReachTheReplicaWithTheValuesTheyHaveHere) {
    const std::string take = "/device/players/0/take/properties/transitionDuration";
    {
        PlaceholderFactories placeholders;
        Ref<Object> blank = TypeInfo::get(typeid(Take))->instantiate();
        Variant registered;
        ASSERT_TRUE(blank->getProperty("transitionDuration", registered));
        ASSERT_FALSE(registered.equals(Variant(0.0))) << "the case needs a start other than the default";
    }
    LinkPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send(R"({"op":"get","path":"/"})"));
    applyToReplica(peer.nextPatch());

    changeLocally(take, Variant(2.5));
    {
        std::lock_guard lock(*scene->getMutex());
        ASSERT_TRUE(scene->addObject("/device/players/2",
                                     {{"name", Variant("Quiet")}, {"volume", Variant(0.25)}}));
        ASSERT_TRUE(scene->addObject("/device/players/2/mappings/0"));
        ASSERT_TRUE(scene->addObject("/device/system/gpus/0", {{"label", Variant("G")}}));
    }
    ASSERT_TRUE(peer.send(R"([{"op":"copy","from":"/device/players/0","path":"/device/players/3"},)"
                          R"({"op":"move","from":"/device/players/1","path":"/device/players/4"}])"));
    for (const Patch& line : peer.drain())
        applyToReplica(line);
    EXPECT_EQ(saveText(*replica), saveText(*scene));
    for (const auto& [path, expected] : std::vector<std::pair<std::string, double>>{
             {"/device/players/1/take/properties/transitionDuration", 0.0},
             {"/device/players/1/properties/volume", 0.25},
             {"/device/players/2/take/properties/transitionDuration", 2.5}}) {
        Variant value;
        ASSERT_TRUE(replica->getProperty(path, value)) << path;
        EXPECT_TRUE(value.equals(Variant(expected))) << path << " is " << value.asString(2);
    }
}

// A patch with a get the server cannot answer is dropped whole: its changes are not applied,
// nothing is answered and nothing subscribed. Read raw: the SDK's parser drops the value of a
// get.
TEST_F(JsonSceneServerTest, APatchWithAGetThatFailsIsDroppedWhole) {
    auto socket = LoopbackSocket::connectTo(port);
    ASSERT_GE(socket.fd(), 0);
    Patch schema;
    schema.append(PatchOp::get("/schema"));
    ASSERT_TRUE(Json::fromVariant(scene->schema(), schema.ops.front().value));
    // The answer to a get of the schema sent after a line tells that the line was handled.
    const std::string marker = R"({"op":"get","path":"/schema"})" "\n";

    ASSERT_TRUE(socket.sendAll(
        R"([{"op":"get","path":"/schema"},{"op":"get","path":"/device/nowhere"},)"
        R"({"op":"get","path":"/device/system"},)"
        R"({"op":"replace","path":"/device/system/properties/hostname","value":"h2"},)"
        R"({"op":"add","path":"/device/players/2","value":{}}])" "\n" + marker));
    EXPECT_EQ(socket.receive("\n"), schema.toString() + "\n");
    {
        std::lock_guard lock(*scene->getMutex());
        Variant hostname;
        ASSERT_TRUE(scene->getProperty("/device/system/properties/hostname", hostname));
        EXPECT_EQ(hostname.asString(), "srv1");
        EXPECT_EQ(Scene::asObjectArray(scene->findObject("/device/players"))->size(), 2);
    }
    // Not subscribed to the part it asked for.
    changeLocally("/device/system/properties/hostname", Variant("h3"));
    ASSERT_TRUE(socket.sendAll(marker));
    EXPECT_EQ(socket.receive("\n"), schema.toString() + "\n");
}

// A part that the patch's own changes take away cannot be answered after them: that is logged,
// the other gets are answered with the state after the changes and subscribed.
TEST_F(JsonSceneServerTest, APartThePatchRemovesIsLoggedAndTheRestIsAnswered) {
    auto socket = LoopbackSocket::connectTo(port);
    ASSERT_GE(socket.fd(), 0);
    test::LogCapture capture(LogLevel::WARNING);
    ASSERT_TRUE(socket.sendAll(
        R"([{"op":"get","path":"/device/players/1"},{"op":"get","path":"/device/system"},)"
        R"({"op":"replace","path":"/device/system/properties/hostname","value":"h2"},)"
        R"({"op":"remove","path":"/device/players/1"}])" "\n"));
    const std::string reply = socket.receive("\n");
    EXPECT_EQ(reply, saveText(*scene, Path("/device/system")) + "\n");
    EXPECT_NE(reply.find(R"("value":"h2")"), std::string::npos);
    EXPECT_TRUE(capture.contains(LogLevel::WARNING, "Could not answer the get of /device/players/1"));

    // Subscribed to the part it got, and only to that.
    changeLocally(kName, Variant("outside"));
    changeLocally("/device/system/properties/hostname", Variant("h3"));
    EXPECT_EQ(socket.receive("\n"),
              R"([{"op":"replace","path":"/device/system/properties/hostname","value":"h3"}])" "\n");
}

TEST_F(JsonSceneServerTest, AnObjectSubscriptionForwardsItsChangesOnlyOneLinePerBatch) {
    LinkPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.send(R"({"op":"get","path":"/device/players/0"})"));
    EXPECT_EQ(peer.next(), saveText(*scene, Path("/device/players/0")));

    Object* first = scene->findObject("/device/players/0");
    Object* second = scene->findObject("/device/players/1");
    const TypeInfo* type = TypeInfo::get(typeid(SavePlayer));
    SceneChange batch[3] = {
        {SceneChangeType::modified, first, type->findProperty("name"), Variant("N")},
        {SceneChangeType::modified, second, type->findProperty("name"), Variant("M")},
        {SceneChangeType::modified, first, type->findProperty("volume"), Variant(0.25)},
    };
    {
        std::lock_guard lock(*scene->getMutex());
        scene->notifyChange(3, batch);
    }
    EXPECT_EQ(peer.next(),
              R"([{"op":"replace","path":"/device/players/0/properties/name","value":"N"},)"
              R"({"op":"replace","path":"/device/players/0/properties/volume","value":0.25}])");

    {
        std::lock_guard lock(*scene->getMutex());
        ASSERT_TRUE(scene->removeObject("/device/players/1"));
        ASSERT_TRUE(scene->addObject("/device/players/5"));
        ASSERT_TRUE(scene->removeObject("/device/players/0"));
    }
    // The other player's removal and the new player are outside the subscription.
    // Named children go before their parent, each as its own removal.
    EXPECT_EQ(peer.next(), R"([{"op":"remove","path":"/device/players/0/take"},)"
                           R"({"op":"remove","path":"/device/players/0/mappings"},)"
                           R"({"op":"remove","path":"/device/players/0/modelines"},)"
                           R"({"op":"remove","path":"/device/players/0"}])");
    EXPECT_TRUE(peer.drain().empty());
}

// A batch is printed once for all the peers of its delivery: each still gets the part it asked
// for, and a delivery nested inside another (a listener that changes the scene as it hears of a
// change) is told as its own line, with the outer one's line after it.
TEST_F(JsonSceneServerTest, PeersOfOneDeliveryGetTheirOwnPartsAndNestedDeliveriesTheirOwnLines) {
    const std::string kOther = "/device/players/1/properties/name";
    int key = 0;
    {
        std::lock_guard lock(*scene->getMutex());
        // Registered before any peer, so that it hears of each batch first.
        scene->addChangeCallback(
            [&](Scene* changed, int count, const SceneChange* changes, void*) {
                for (int i = 0; i < count; ++i)
                    if (changes[i].value.type() == VariantType::String &&
                        changes[i].value.asString() == "echo")
                        changed->replaceProperty(kOther, Variant("echoed"));
            },
            &key);
    }
    LinkPeer whole(port), first(port), second(port);
    ASSERT_TRUE(whole.connected() && first.connected() && second.connected());
    ASSERT_TRUE(whole.send(R"({"op":"get","path":"/"})"));
    EXPECT_EQ(whole.next(), saveText(*scene));
    ASSERT_TRUE(first.send(R"({"op":"get","path":"/device/players/0"})"));
    EXPECT_EQ(first.next(), saveText(*scene, Path("/device/players/0")));
    ASSERT_TRUE(second.send(R"({"op":"get","path":"/device/players/1"})"));
    EXPECT_EQ(second.next(), saveText(*scene, Path("/device/players/1")));

    Object* zero = scene->findObject("/device/players/0");
    Object* one = scene->findObject("/device/players/1");
    const TypeInfo* type = TypeInfo::get(typeid(SavePlayer));
    SceneChange batch[2] = {
        {SceneChangeType::modified, zero, type->findProperty("volume"), Variant(0.5)},
        {SceneChangeType::modified, one, type->findProperty("volume"), Variant(0.75)},
    };
    {
        std::lock_guard lock(*scene->getMutex());
        scene->notifyChange(2, batch);
        changeLocally(kName, Variant("echo"));
    }
    const std::string zeroVolume =
        R"({"op":"replace","path":"/device/players/0/properties/volume","value":0.5})";
    const std::string oneVolume =
        R"({"op":"replace","path":"/device/players/1/properties/volume","value":0.75})";
    const std::string echo = R"({"op":"replace","path":")" + kName + R"(","value":"echo"})";
    const std::string echoed = R"({"op":"replace","path":")" + kOther + R"(","value":"echoed"})";
    EXPECT_EQ(whole.next(), "[" + zeroVolume + "," + oneVolume + "]");
    EXPECT_EQ(whole.next(), "[" + echoed + "]");
    EXPECT_EQ(whole.next(), "[" + echo + "]");
    EXPECT_EQ(first.next(), "[" + zeroVolume + "]");
    EXPECT_EQ(first.next(), "[" + echo + "]");
    EXPECT_EQ(second.next(), "[" + oneVolume + "]");
    EXPECT_EQ(second.next(), "[" + echoed + "]");
    for (LinkPeer* peer : {&whole, &first, &second})
        EXPECT_TRUE(peer->drain().empty());
    std::lock_guard lock(*scene->getMutex());
    scene->removeChangeCallback(&key);
}

TEST_F(JsonSceneServerTest, ASchemaGetIsAnsweredWithoutSubscribing) {
    LinkPeer peer(port);
    ASSERT_TRUE(peer.connected());
    ASSERT_TRUE(peer.drain().empty());
    changeLocally(kName, Variant("unseen"));
    EXPECT_TRUE(peer.drain().empty());
}

TEST_F(JsonSceneServerTest, AConnectionBeforeTheSceneIsSetIsClosedWithAnError) {
    Ref<JsonServer> bare(new JsonServer);
    ASSERT_TRUE(bare->listen("127.0.0.1", 0));
    {
        test::LogCapture capture(LogLevel::ERROR);
        auto socket = LoopbackSocket::connectTo(bare->getPort());
        ASSERT_GE(socket.fd(), 0);
        ASSERT_TRUE(socket.sendAll("{\"op\":\"get\",\"path\":\"/\"}\n"));
        EXPECT_EQ(socket.receive(), "");
        EXPECT_TRUE(testing::eventually(
            [&] { return capture.contains(LogLevel::ERROR, "No scene set, rejecting connection"); }));
    }
    bare->setScene(scene.get());
    auto socket = LoopbackSocket::connectTo(bare->getPort());
    ASSERT_TRUE(socket.sendAll("{\"op\":\"get\",\"path\":\"/\"}\n"));
    EXPECT_EQ(socket.receive("\n"), saveText(*scene) + "\n");
}

TEST(JsonServerType, RegistersUnderTcpServerWithoutFactory) {
    Object::registerType();
    TcpServer::registerType();
    JsonServer::registerType();
    const TypeInfo* type = TypeInfo::get("JsonServer");
    ASSERT_NE(type, nullptr);
    EXPECT_EQ(type->getBase(), TypeInfo::get("TcpServer"));
    EXPECT_EQ(type->getFactory(), nullptr);
}

} // namespace
} // namespace tessarine::test
