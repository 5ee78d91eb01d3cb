/*
 * Hands out pipelines from a fixed number of slots and keeps the number of active ones within a
 * limit. A request takes a free slot, if need be by collecting stopped pipelines or forcing out
 * the lowest priority one, and then suspends pipelines beyond the limit. Releasing a pipeline only
 * stops and marks it; its slot comes back in a later clean-up, once the pipeline has stopped. The
 * entries are kept sorted from low to high priority, which the choice of whom to stop, suspend or
 * resume depends on. The public calls that touch entries or slots take lock_, and the helpers
 * expect it to be held.
 */
#include "glimvane/pipeline/pipeline_pool.h"

#include "glimvane/pipeline/pipeline.h"
#include "glimvane/time/clock.h"
#include "glimvane/util/log.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

namespace tessarine {

const char* toStr(PipelinePriority priority) {
    switch (priority) {
    case PipelinePriority::Normal: return "Normal";
    case PipelinePriority::High: return "High";
    }
    return "Unknown";
}

// size is how many pipelines can exist at once and maxActive how many of them may run. Those in
// between are held suspended.
PipelinePool::PipelinePool(unsigned int maxActive, unsigned int size)
    : maxActive_(maxActive), size_(size) {
    for (unsigned int slot = 0; slot < size; ++slot)
        freeSlots_.push_back(int32_t(slot));
}

PipelinePool::~PipelinePool() = default;

// Reaches only pipelines requested afterwards, so it has to be set before the first request.
void PipelinePool::setHwContextFactory(IHwContextFactory* factory) { hwContextFactory_ = factory; }

// Tries the mildest means first: collect pipelines that have already stopped, then wait for one
// that is stopping, then force one out. The result is null when no slot can be had. lock_ is held
// all the while, so other callers wait too.
std::shared_ptr<Pipeline> PipelinePool::request(PipelinePriority priority) {
    std::lock_guard guard(lock_);
    if (freeSlots_.empty()) {
        cleanupReleasedPipelines(false);
        if (freeSlots_.empty())
            cleanupReleasedPipelines(true);
        if (freeSlots_.empty()) {
            TLOG_WARNING("No pipelines available, trying to force-stop the lowest priority one");
            if (!releaseLowestPriorityPipeline(priority)) {
                TLOG_WARNING("All active pipelines are of higher priority than {}!",
                             toStr(priority));
                return nullptr;
            }
            // Forcing out only stops and marks the pipeline. This call waits for it to end and
            // frees the slot.
            cleanupReleasedPipelines(true);
            if (freeSlots_.empty()) {
                TLOG_ERROR("No pipelines available!");
                return nullptr;
            }
        }
    }
    Entry entry;
    entry.slot = freeSlots_.front();
    freeSlots_.pop_front();
    entry.pipeline = std::make_shared<Pipeline>("pipeline-" + std::to_string(entry.slot));
    entry.priority = priority;
    entry.created = Clock::now(ClockId::Monotonic);
    entry.pipeline->setHwContextFactory(hwContextFactory_);
    std::shared_ptr<Pipeline> pipeline = entry.pipeline;
    entries_.push_back(std::move(entry));
    // Sorted before suspending, which searches from the front. The new pipeline can be suspended
    // itself: when a Normal one is requested while the limit is filled with High ones, it is the
    // only candidate.
    sortPipelinesByPriority();
    suspendPipelinesIfNeeded(priority, int(maxActive_));
    return pipeline;
}

void PipelinePool::release(const std::shared_ptr<Pipeline>& pipeline) {
    std::lock_guard guard(lock_);
    releaseInternal(pipeline);
}

// Expects lock_ to be held. The slot stays taken until a clean-up finds the pipeline stopped. A
// pipeline the pool does not know is ignored.
void PipelinePool::releaseInternal(const std::shared_ptr<Pipeline>& pipeline) {
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.pipeline == pipeline; });
    if (found == entries_.end())
        return;
    found->pipeline->stop();
    found->state = EntryState::Released;
    // The place just given up goes to a suspended pipeline, if there is one.
    resumeHighestPrioritySuspendedPipeline();
}

void PipelinePool::updatePriority(const Pipeline& pipeline, PipelinePriority priority) {
    std::lock_guard guard(lock_);
    auto found = std::find_if(entries_.begin(), entries_.end(),
                              [&](const Entry& e) { return e.pipeline.get() == &pipeline; });
    if (found != entries_.end() && found->priority != priority) {
        // Compared before the new priority is stored. A suspended pipeline that is raised resumes
        // at once, and the limit below then suspends another if there are too many.
        if (priority > found->priority && found->state == EntryState::Suspended) {
            found->pipeline->resume();
            found->state = EntryState::Active;
        }
        found->priority = priority;
    }
    sortPipelinesByPriority();
    suspendPipelinesIfNeeded(priority, int(maxActive_));
}

unsigned int PipelinePool::availableCount() const {
    std::lock_guard guard(lock_);
    return unsigned(freeSlots_.size());
}

// Removes released entries and returns their slots. With force it waits for one pipeline at most;
// others that are still running stay for a later call.
size_t PipelinePool::cleanupReleasedPipelines(bool force) {
    size_t removed = 0;
    bool forced = false;
    for (auto it = entries_.begin(); it != entries_.end();) {
        if (it->state != EntryState::Released) {
            ++it;
            continue;
        }
        if (!it->pipeline->isStopped()) {
            if (!force || forced) {
                ++it;
                continue;
            }
            // A forced clean-up still waits for the pipeline's thread to end (it has been
            // asked to stop), so that a slot is only reused once its pipeline let go of its
            // hardware context and decoders.
            forced = true;
            while (!it->pipeline->isStopped())
                std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        freeSlots_.push_back(it->slot);
        it = entries_.erase(it);
        ++removed;
    }
    return removed;
}

// The front entry has the lowest priority. An equal priority is enough to force it out, but a
// Normal request does not displace a High pipeline.
bool PipelinePool::releaseLowestPriorityPipeline(PipelinePriority priority) {
    if (entries_.empty() || priority < entries_.front().priority)
        return false;
    entries_.front().pipeline->stop();
    entries_.front().state = EntryState::Released;
    return true;
}

// Takes the first match from the front, so the lowest priority goes first and, among equals, the
// oldest.
bool PipelinePool::suspendLowestPriorityPipeline(PipelinePriority priority) {
    for (Entry& entry : entries_) {
        if (entry.state == EntryState::Active && entry.priority <= priority) {
            entry.pipeline->suspend();
            entry.state = EntryState::Suspended;
            return true;
        }
    }
    return false;
}

bool PipelinePool::suspendPipelinesIfNeeded(PipelinePriority priority, int limit) {
    if (int(activeCount()) <= limit)
        return true;
    // Each success lowers the active count by one, so the loop ends either at the limit or when
    // the rest have a higher priority.
    while (int(activeCount()) > limit) {
        if (!suspendLowestPriorityPipeline(priority))
            return false;
    }
    return !entries_.empty();
}

// Searches from the back, so the highest priority comes first and, among equals, the newest.
bool PipelinePool::resumeHighestPrioritySuspendedPipeline() {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        if (it->state == EntryState::Suspended) {
            it->pipeline->resume();
            it->state = EntryState::Active;
            return true;
        }
    }
    return false;
}

// Has to run after each insertion or change of priority, since the other helpers rely on the
// order.
void PipelinePool::sortPipelinesByPriority() {
    std::stable_sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) {
        if (a.priority != b.priority)
            return a.priority < b.priority;
        return a.created < b.created;
    });
}

size_t PipelinePool::activeCount() const {
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [](const Entry& e) { return e.state == EntryState::Active; }));
}

} // namespace tessarine
