#pragma once
// Support for the feed and player tests: playback sources that record what the feed asks of
// them and draw a colour of their own, installed as the sources of every new feed, and a
// fixture with the scene types registered and a player at "/device/players/0".
#include "glimvane/core/audio_driver.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/graphics/fg_context.h"
#include "glimvane/graphics/fg_pass.h"
#include "glimvane/graphics/fg_texture.h"
#include "glimvane/graphics/frame_graph.h"
#include "glimvane/object/player.h"
#include "glimvane/object/register_objects.h"
#include "glimvane/object/scene.h"
#include "glimvane/playback/feed.h"
#include "glimvane/playback/feed_source.h"
#include "glimvane/timecode/register_timecode.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tessarine::test {

// What every recording source did, by source number (1, 2, ... in order of creation).
struct SourceRecords {
    std::mutex mutex;
    int created = 0;
    std::map<int, double> lastGain;
    std::map<int, int> gainCalls;
    std::map<int, int> refreshes;
    std::map<int, std::vector<std::string>> calls;

    void note(int id, std::string call) {
        std::lock_guard lock(mutex);
        calls[id].push_back(std::move(call));
    }
    std::vector<std::string> callsOf(int id) {
        std::lock_guard lock(mutex);
        return calls[id];
    }
};

class RecordingSource : public FeedSource {
public:
    RecordingSource(std::shared_ptr<SourceRecords> records, FeedType type)
        : records_(std::move(records)), type_(type) {
        std::lock_guard lock(records_->mutex);
        id_ = ++records_->created;
    }
    int id() const { return id_; }
    FeedType boundType() const { return type_; }
    // Colour drawn: the source number as red, in steps of 10.
    static uint8_t redOf(int id) { return static_cast<uint8_t>(id * 10); }

    void setFeedType(FeedType type) override { type_ = type; }
    bool setMedia(const std::string& url, const SetMediaParams& params) override {
        media_ = url;
        state_ = params.state;
        records_->note(id_, "setMedia " + url + " " + toStr(params.state));
        return true;
    }
    std::string getMedia() const override {
        ++mediaReads;
        return media_;
    }
    double getMediaPosition() const override { return position_; }
    SourcePlayState getState() const override { return state_; }
    void setState(SourcePlayState state) override {
        state_ = state;
        records_->note(id_, std::string("setState ") + toStr(state));
    }
    void setMediaPosition(double seconds) override {
        position_ = seconds;
        records_->note(id_, "setMediaPosition " + std::to_string(seconds));
    }
    void seekInpoint() override {
        position_ = inpoint;
        records_->note(id_, "seekInpoint");
    }
    void scheduleOutput(long long time) const override {
        records_->note(id_, "scheduleOutput " + std::to_string(time));
    }
    bool isSuspended() const override { return suspended; }
    bool isIdle() const override { return idle; }
    void renderVideo(FrameGraph& graph, FGTexture* target) override {
        FGPassDesc pass;
        pass.name = "source";
        pass.setOutput(0, target);
        const int id = id_;
        pass.setFunc([target, id](FGContext& context) {
            context.setViewport(0, 0, target->width, target->height);
            context.clear(redOf(id) / 255.0f, 0.0f, 0.0f, 1.0f);
        });
        graph.createPass(pass);
    }
    void renderAudio(const AudioData&, double gain) override {
        std::lock_guard lock(records_->mutex);
        records_->lastGain[id_] = gain;
        ++records_->gainCalls[id_];
    }
    void refreshPipelineAudioSamples(const AudioData&) override {
        std::lock_guard lock(records_->mutex);
        ++records_->refreshes[id_];
    }

    double inpoint = 0.0;
    bool suspended = false;
    // Whether the feed may leave it alone until it is asked something.
    bool idle = false;
    // How often the feed read what it plays.
    mutable std::atomic<int> mediaReads{0};

private:
    std::shared_ptr<SourceRecords> records_;
    int id_ = 0;
    FeedType type_;
    std::string media_;
    SourcePlayState state_ = SourcePlayState::stop;
    double position_ = 0.0;
};

inline RecordingSource* recording(FeedSource* source) {
    return dynamic_cast<RecordingSource*>(source);
}

class FeedTest : public ::testing::Test {
protected:
    void SetUp() override {
        Object::registerType();
        AudioDriver::registerType();
        registerObjects();
        registerTimecode();
        records = std::make_shared<SourceRecords>();
        setFeedSourceFactory([records = records](std::shared_ptr<PipelinePool>, FeedType type) {
            return std::make_unique<RecordingSource>(records, type);
        });
    }
    void TearDown() override {
        setFeedSourceFactory({});
        TypeInfo::removeAll();
    }

    // The number of the source a feed plays now.
    static int activeId(Feed* feed) {
        std::lock_guard lock(feed->getMutex());
        return recording(feed->getActiveSource())->id();
    }
    static int outgoingId(Feed* feed) {
        std::lock_guard lock(feed->getMutex());
        auto* source = recording(feed->getOutgoingSource());
        return source ? source->id() : 0;
    }

    std::shared_ptr<SourceRecords> records;
};

} // namespace tessarine::test
