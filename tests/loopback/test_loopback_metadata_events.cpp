// The loopback server's metadata events as clients need them: a media described again (its file
// replaced) is announced as changed, also after a restart; a media that went and came back is
// added again.
#include "media_fixture.h"

#include <filesystem>
#include <vector>

namespace tessarine::test {
namespace {

namespace fs = std::filesystem;

class LoopbackMetadataEventsTest : public LoopbackMediaTest {
protected:
    // A copy of from moved over to in one step, as a finished upload.
    void replace(const std::string& from, const std::string& to) {
        fs::copy_file(mediaFolder() + "/" + from, data.file("upload"), fs::copy_options::overwrite_existing);
        fs::rename(data.file("upload"), mediaFolder() + "/" + to);
    }
    // The metadata events of url until one of type came; the types in order.
    std::vector<std::string> eventsUntil(EventStreamReader& stream, const std::string& url, const std::string& type) {
        std::vector<std::string> types;
        const bool came = stream.waitFor([&](const Json& event) {
            const std::string eventType = event["type"].asString();
            if (eventType.rfind("metadata-", 0) == 0 && event["body"]["url"].asString() == url)
                types.push_back(eventType);
            return !types.empty() && types.back() == type;
        });
        EXPECT_TRUE(came) << type << " " << url;
        return types;
    }
};

TEST_F(LoopbackMetadataEventsTest, AReplacedFileIsChangedAndAReturningOneAdded) {
    {
        EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
        replace("countdown.y4m", "bars.y4m");
        EXPECT_EQ(eventsUntil(stream, "file:///bars.y4m", "metadata-changed"),
                  std::vector<std::string>{"metadata-changed"});
    }
    EXPECT_EQ(metadataRecordOf("file:///bars.y4m").duration, std::optional<double>(3.0));
    ASSERT_NO_FATAL_FAILURE(restart());
    {
        EventStreamReader stream(server->httpPort(), "/api/core/dev/events");
        replace("loop.y4m", "bars.y4m");
        EXPECT_EQ(eventsUntil(stream, "file:///bars.y4m", "metadata-changed"),
                  std::vector<std::string>{"metadata-changed"});
        fs::remove(mediaFolder() + "/bars.y4m");
        EXPECT_EQ(eventsUntil(stream, "file:///bars.y4m", "metadata-removed"),
                  std::vector<std::string>{"metadata-removed"});
        replace("countdown.y4m", "bars.y4m");
        EXPECT_EQ(eventsUntil(stream, "file:///bars.y4m", "metadata-added"),
                  std::vector<std::string>{"metadata-added"});
    }
}

} // namespace
} // namespace tessarine::test
