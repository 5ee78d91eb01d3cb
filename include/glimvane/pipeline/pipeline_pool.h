#pragma once
// Hands out decode pipelines to the playback sources of one player and bounds how many of them
// exist (slots) and how many may decode at once (active); pipelines beyond that are suspended,
// lowest priority first. A request that finds no free slot force-stops the lowest-priority
// pipeline when its own priority allows.
#include "glimvane/util/export.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace tessarine {

class IHwContextFactory;
class Pipeline;

enum class PipelinePriority : int32_t { Normal = 0, High = 1 };

// "Normal", "High"; "Unknown" for any other value.
GLIM_EXPORT const char* toStr(PipelinePriority priority);

class GLIM_EXPORT PipelinePool {
public:
    PipelinePool(unsigned int maxActive, unsigned int size);
    ~PipelinePool();
    PipelinePool(const PipelinePool&) = delete;
    PipelinePool& operator=(const PipelinePool&) = delete;

    // Pipelines requested afterwards get this factory.
    void setHwContextFactory(IHwContextFactory* factory);
    // A new pipeline named "pipeline-<slot>", neither configured nor started; empty when
    // none can be had. It may come suspended when every other active one outranks it.
    std::shared_ptr<Pipeline> request(PipelinePriority priority);
    // Stops the pipeline and resumes the highest-priority suspended one. Its slot is free
    // again once its thread has ended.
    void release(const std::shared_ptr<Pipeline>& pipeline);
    void updatePriority(const Pipeline& pipeline, PipelinePriority priority);
    unsigned int availableCount() const;

private:
    enum class EntryState : int32_t { Active = 0, Suspended = 1, Released = 2 };
    struct Entry {
        int32_t slot = 0;
        std::shared_ptr<Pipeline> pipeline;
        PipelinePriority priority = PipelinePriority::Normal;
        int64_t created = 0;
        EntryState state = EntryState::Active;
    };

    // The lock is held by the caller of everything below.
    void releaseInternal(const std::shared_ptr<Pipeline>& pipeline);
    size_t cleanupReleasedPipelines(bool force);
    bool releaseLowestPriorityPipeline(PipelinePriority priority);
    bool suspendLowestPriorityPipeline(PipelinePriority priority);
    bool suspendPipelinesIfNeeded(PipelinePriority priority, int limit);
    bool resumeHighestPrioritySuspendedPipeline();
    void sortPipelinesByPriority();
    size_t activeCount() const;

    mutable std::mutex lock_;
    std::vector<Entry> entries_;
    std::deque<int32_t> freeSlots_;
    unsigned int maxActive_;
    unsigned int size_;
    IHwContextFactory* hwContextFactory_ = nullptr;
};

} // namespace tessarine
