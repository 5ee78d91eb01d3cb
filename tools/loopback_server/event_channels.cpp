/*
 * Turns library patches into news for listeners. Each change stream first gets the part of a patch
 * that falls under its topics; then the operations are translated into slot and cue events, sent
 * as text on the websocket and as JSON to the event streams. One mutex guards both stream lists,
 * and it is released between the two stages because publishEvent locks it again. A stream that
 * refuses an event is dropped while sending.
 */
#include "event_channels.h"

#include "glimvane/core/json.h"
#include "glimvane/core/patch.h"
#include "glimvane/media/media_address.h"
#include "glimvane/media/media_library_events.h"
#include "glimvane/network/websocket_server.h"

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <span>

namespace tessarine {

namespace {

// The library item a change path starts with ("collections", "playlists", "cuegroups").
std::string topicOf(const PatchOp& op) {
    return op.path.begin() == op.path.end() ? std::string() : op.path.begin()->text;
}

// The slot event of an operation inside /collections/<c>/slots/<s>; null for other paths.
std::unique_ptr<Event> slotEventOf(const PatchOp& op) {
    // An add at /collections/3/slots/7 gives SlotPopulatedEvent for {3, 7} and a remove there
    // SlotClearedEvent; a replace there, or an add, replace or remove deeper inside the slot,
    // gives SlotChangedEvent. The range checks must stay ahead of the casts to int32_t, which
    // would otherwise change a larger index.
    const std::span<const PathElement> elements(op.path.begin(), op.path.end());
    long long collection = -1, slot = -1;
    if (elements.size() < 4 || elements[0].text != "collections" || elements[2].text != "slots" ||
        !elements[1].parseIndex(&collection) || !elements[3].parseIndex(&slot) || collection < 0 ||
        slot < 0 || collection > INT32_MAX || slot > INT32_MAX)
        return nullptr;
    const MediaAddress address{static_cast<int32_t>(collection), static_cast<int32_t>(slot)};
    const bool whole = elements.size() == 4;
    if (whole && op.op == PatchOpType::add)
        return std::make_unique<SlotPopulatedEvent>(address);
    if (whole && op.op == PatchOpType::remove)
        return std::make_unique<SlotClearedEvent>(address);
    if (op.op == PatchOpType::add || op.op == PatchOpType::replace || op.op == PatchOpType::remove)
        return std::make_unique<SlotChangedEvent>(address);
    return nullptr;
}

} // namespace

// The websocket server is not owned and may be null; events then reach the event streams alone.
EventChannels::EventChannels(WebSocketServer* websocket) : websocket_(websocket) {}

void EventChannels::addChangeStream(LoopbackConnection* connection, std::set<std::string> topics) {
    std::lock_guard lock(mutex_);
    changeStreams_.push_back({Ref<LoopbackConnection>(connection), std::move(topics)});
}

void EventChannels::addEventStream(LoopbackConnection* connection) {
    std::lock_guard lock(mutex_);
    eventStreams_.emplace_back(connection);
}

void EventChannels::publishLibraryChange(const Patch& patch) {
    {
        std::lock_guard lock(mutex_);
        std::erase_if(changeStreams_, [&](ChangeStream& stream) {
            Patch part;
            for (const PatchOp& op : patch)
                if (stream.topics.empty() || stream.topics.contains(topicOf(op)))
                    part.append(op);
            // A stream with nothing to hear is only asked whether it is still connected, so closed
            // ones leave the list even when no change matches their topics.
            if (part.empty())
                return !stream.connection->isConnected();
            return !stream.connection->offerEvent(part.toJson());
        });
    }
    for (const PatchOp& op : patch) {
        if (auto event = slotEventOf(op))
            publishEvent(*event);
        if (auto cue = CueTriggerEvent::fromPatchOp(op))
            publishEvent(*cue);
    }
}

void EventChannels::publishEvent(const Event& event) {
    const std::string text = event.toJson().dump();
    if (websocket_)
        websocket_->broadcast(text);
    std::lock_guard lock(mutex_);
    // The event streams take the event as a JSON value: read it back only when one listens.
    if (eventStreams_.empty())
        return;
    Json envelope;
    if (!Json::parseString(text, envelope))
        return;
    std::erase_if(eventStreams_, [&](Ref<LoopbackConnection>& stream) { return !stream->offerEvent(envelope); });
}

// A closed stream still counts until a later publish finds and removes it.
std::size_t EventChannels::streamCount() const {
    std::lock_guard lock(mutex_);
    return changeStreams_.size() + eventStreams_.size();
}

} // namespace tessarine
