// The property models and mappers on the session's scene replica, linked to the loopback
// server: what reaches the server (its record of every patch-link line, and a second client's
// view of its scene) when the operator edits, and what comes back when someone else does.
#include "property_models/number_stand_in.h"
#include "session/session_fixture.h"
#include "support/patience.h"

#include "common/models/objectmodelmapper.h"
#include "common/models/propertiesmapper.h"
#include "common/models/propertiesmodel.h"
#include "common/widgets/doubleedit.h"

#include <QtTest/QAbstractItemModelTester>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>

#include <algorithm>
#include <functional>

namespace tessarine::test {

namespace {

constexpr const char* kNamePath = "/device/players/0/properties/name";
constexpr const char* kVolumePath = "/device/players/0/program/properties/volume";
constexpr const char* kEndActionPath = "/device/players/0/program/properties/endAction";

std::string replaceLine(const std::string& path, const std::string& jsonValue) {
    return R"([{"op":"replace","path":")" + path + R"(","value":)" + jsonValue + "}]";
}

class PropertyModelsServerTest : public SessionLinkTest {
protected:
    void SetUp() override {
        SessionLinkTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        connectAndLoad();
        ASSERT_NE(scene->findObject("/device/players/0/program"), nullptr);
        ASSERT_TRUE(peer.connect(kLinkPort));
    }
    void TearDown() override {
        peer.disconnect();
        SessionLinkTest::TearDown();
    }

    Variant serverValue(const std::string& path, const std::function<bool(const Variant&)>& is) {
        Variant out;
        EXPECT_TRUE(peer.waitUntil([&](Scene& s) { return s.getProperty(path, out) && is(out); }))
            << path << " stayed " << out.asString(3);
        return out;
    }
    // Every line the server received about player 0 after the first from of them, up to and
    // including a marker the session sends last: what the session sent meanwhile arrived
    // before it.
    std::vector<std::string> linesAbout(size_t from) {
        const std::string marker = replaceLine("/device/players/0/preview/properties/volume",
                                               std::to_string(++markers_) + ".5");
        scene->replaceProperty("/device/players/0/preview/properties/volume",
                               Variant(markers_ + 0.5));
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                const std::vector<std::string> lines = linkLines();
                const auto start =
                    lines.begin() + static_cast<std::ptrdiff_t>(std::min(from, lines.size()));
                return std::find(start, lines.end(), marker) != lines.end();
            },
            tessarine::testing::patienceMs(30000)))
            << "the marker never reached the server";
        std::vector<std::string> about;
        const std::vector<std::string> lines = linkLines();
        for (size_t i = from; i < lines.size(); ++i)
            if (lines[i].find("/device/players/0") != std::string::npos)
                about.push_back(lines[i]);
        return about;
    }
    std::string marker() const {
        return replaceLine("/device/players/0/preview/properties/volume",
                           std::to_string(markers_) + ".5");
    }

    SceneReplica peer;

private:
    int markers_ = 0;
};

TEST_F(PropertyModelsServerTest, AnEditIsOneReplaceAtTheServerAndTheServersChangesComeBack) {
    PropertiesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setObject(scene->findObject("/device/players/0"), scene);
    const QModelIndex name = model.index(model.indexOf("name"), 1);
    ASSERT_TRUE(name.isValid());

    const size_t before = linkLines().size();
    ASSERT_TRUE(model.setData(name, "Studio A"));
    std::vector<std::string> lines = linesAbout(before);
    EXPECT_EQ(lines, (std::vector<std::string>{replaceLine(kNamePath, "\"Studio A\""), marker()}));
    EXPECT_EQ(serverValue(kNamePath, [](const Variant& v) { return v.asString() == "Studio A"; })
                  .asString(),
              "Studio A");

    // Someone else renames it: the model shows the server's name and sends nothing.
    const size_t later = linkLines().size();
    ASSERT_TRUE(peer.send(replaceLine(kNamePath, "\"Studio B\"")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return name.data().toString() == "Studio B"; },
                                tessarine::testing::patienceMs(30000)));
    lines = linesAbout(later);
    EXPECT_EQ(lines, (std::vector<std::string>{replaceLine(kNamePath, "\"Studio B\""), marker()}));
}

TEST_F(PropertyModelsServerTest, MappedWidgetsFollowTheServerWithoutSendingAnythingBack) {
    Object* feed = scene->findObject("/device/players/0/program");
    PropertiesMapper feedMapper;
    feedMapper.setObject(scene, feed);
    NumberStandIn control;
    DoubleEdit volumeEdit;
    QLineEdit endAction;
    feedMapper.addMapping("volume", &control, "value");
    feedMapper.addMapping("volume", &volumeEdit);
    feedMapper.addMapping("endAction", &endAction);
    PropertiesMapper playerMapper;
    playerMapper.setObject(scene, scene->findObject("/device/players/0"));
    QLineEdit name;
    playerMapper.addMapping("name", &name);
    EXPECT_EQ(control.property("max"), QVariant(5.0));
    EXPECT_EQ(volumeEdit.max(), 5.0);

    const size_t before = linkLines().size();
    const std::vector<std::string> fromPeer = {replaceLine(kVolumePath, "3.25"),
                                               replaceLine(kEndActionPath, "\"repeat\""),
                                               replaceLine(kNamePath, "\"Booth\"")};
    for (const std::string& line : fromPeer)
        ASSERT_TRUE(peer.send(line));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return control.value() == QVariant(3.25) && volumeEdit.value() == 3.25 &&
                   endAction.text() == "repeat" && name.text() == "Booth";
        },
        tessarine::testing::patienceMs(30000)));
    // Leaving the widgets as they are commits nothing either.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(&name, &leave);
    QCoreApplication::sendEvent(&volumeEdit, &leave);
    const std::vector<std::string> lines = linesAbout(before);
    std::vector<std::string> expected = fromPeer;
    expected.push_back(marker());
    EXPECT_EQ(lines, expected);

    // The operator's change goes out once.
    const size_t later = linkLines().size();
    control.setValue(0.75);
    const std::vector<std::string> sent = linesAbout(later);
    EXPECT_EQ(sent, (std::vector<std::string>{replaceLine(kVolumePath, "0.75"), marker()}));
    serverValue(kVolumePath, [](const Variant& v) { return v.as<double>() == 0.75; });
    // The server may report its playback's volume once more before it has taken the new one
    // over; the edit ends on the server's value.
    EXPECT_TRUE(QTest::qWaitFor([&] { return volumeEdit.value() == 0.75; },
                                tessarine::testing::patienceMs(30000)));
}

TEST_F(PropertyModelsServerTest, ControlsBoundThroughTheObjectModelMapperShowAndEditAFeed) {
    // A feed that plays nothing keeps no end action of its own: the server would tell its
    // default again at its next check. Playing a slot, it keeps what it is given.
    ASSERT_TRUE(peer.send(R"({"op":"invoke","path":"/device/players/0/program/methods/playMedia",)"
                          R"("value":{"mediaUrl":"core://collections/1/slots/1"}})"));
    serverValue("/device/players/0/program/properties/sourceMode",
                [](const Variant& v) { return v.asString() == "media"; });
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            Variant mode;
            return scene->getProperty("/device/players/0/program/properties/sourceMode", mode) &&
                   mode.asString() == "media";
        },
        tessarine::testing::patienceMs(30000)))
        << "the session never saw the feed play";

    PropertiesModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setObject(scene->findObject("/device/players/0/program"), scene);
    // One mapper a row: the feed's volume and its end action, each in the value column.
    ObjectModelMapper volumeMapper(&model);
    ObjectModelMapper endActionMapper(&model);
    NumberStandIn control;
    DoubleEdit volumeEdit;
    QLineEdit endAction;
    volumeMapper.addMapping(&control, "value", 1);
    volumeMapper.addMapping(&volumeEdit, "value", 1);
    endActionMapper.addMapping(&endAction, "text", 1);
    volumeMapper.setCurrentIndex(model.indexOf("volume"));
    endActionMapper.setCurrentIndex(model.indexOf("endAction"));
    ASSERT_EQ(volumeMapper.currentIndex(), model.indexOf("volume"));
    Variant volume, action;
    ASSERT_TRUE(scene->getProperty(kVolumePath, volume));
    ASSERT_TRUE(scene->getProperty(kEndActionPath, action));
    EXPECT_EQ(volumeEdit.value(), volume.as<double>());
    EXPECT_EQ(control.value().toString(), QString::fromStdString(volume.asString(3)));
    EXPECT_EQ(endAction.text().toStdString(), action.asString());

    // The server's change shows; nothing goes back.
    size_t before = linkLines().size();
    ASSERT_TRUE(peer.send(replaceLine(kVolumePath, "2.5")));
    ASSERT_TRUE(peer.send(replaceLine(kEndActionPath, "\"stop\"")));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return control.value().toDouble() == 2.5 && volumeEdit.value() == 2.5 &&
                   endAction.text() == "stop";
        },
        tessarine::testing::patienceMs(30000)))
        << "the controls show " << control.value().toString().toStdString() << ", "
        << volumeEdit.value() << " and " << endAction.text().toStdString();
    std::vector<std::string> lines = linesAbout(before);
    EXPECT_EQ(lines, (std::vector<std::string>{replaceLine(kVolumePath, "2.5"),
                                               replaceLine(kEndActionPath, "\"stop\""), marker()}));

    // The controls' changes go out, each once.
    before = linkLines().size();
    control.setValue(4.25);
    endAction.setText("pause");
    lines = linesAbout(before);
    EXPECT_EQ(lines,
              (std::vector<std::string>{replaceLine(kVolumePath, "4.25"),
                                        replaceLine(kEndActionPath, "\"pause\""), marker()}));
    serverValue(kEndActionPath, [](const Variant& v) { return v.asString() == "pause"; });
    EXPECT_EQ(serverValue(kVolumePath, [](const Variant& v) { return v.as<double>() == 4.25; })
                  .as<double>(),
              4.25);
    EXPECT_TRUE(QTest::qWaitFor([&] { return volumeEdit.value() == 4.25; },
                                tessarine::testing::patienceMs(30000)));
}

} // namespace
} // namespace tessarine::test
