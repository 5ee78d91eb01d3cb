#pragma once
// A long-running task of the media server ("/device/system/jobs/<id>") that operators watch,
// acknowledge and may ask to cancel. The server code that runs the job fills it in.
#include "glimvane/core/object.h"
#include "glimvane/storage/storage_enums.h"
#include "glimvane/util/export.h"

#include <cstdint>
#include <string>

namespace tessarine {

class GLIM_EXPORT Job : public Object {
public:
    // Creatable by name, so that a patch can add a job to the map.
    static void registerType();

    JobType getType() const { return type_; }
    JobResult getResult() const { return result_; }
    JobError getError() const { return error_; }
    // Store only; nobody is told.
    void setType(JobType type) { type_ = type; }
    void setResult(JobResult result) { result_ = result; }
    void setError(JobError error) { error_ = error; }

    // Clears a pending notification request.
    void ackNotificationRequest();
    // Asks a job in progress to stop: its result becomes "cancelling". Ending it is the
    // running code's business.
    void cancel();

    void onSceneEnter(Scene* scene) override;
    void onSceneExit(Scene* scene) override;

    // -1 in a counter or time: no value yet. The time unit is the running code's.
    double progress = 0.0;
    int64_t itemsFinished = -1;
    int64_t itemsTotal = -1;
    int64_t timeElapsed = -1;
    int64_t timeTotal = -1;
    std::string statusTitle;
    std::string statusText;
    bool notificationRequired = false;

private:
    void changed();

    JobType type_ = JobType::invalid;
    JobResult result_ = JobResult::inProgress;
    JobError error_ = JobError::none;
    Scene* scene_ = nullptr;
};

} // namespace tessarine
