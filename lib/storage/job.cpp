/*
 * Describes a long-running storage task as a scene object whose state clients can read and whose
 * methods they can call. The methods here change a field first and then call changed(), which asks
 * the scene to compare and announce the object's properties. That works only between onSceneEnter
 * and onSceneExit, while scene_ is set. registerType publishes the fields, the enums and the two
 * methods under the type name "Job".
 */
#include "glimvane/storage/job.h"

#include "glimvane/core/accessor.h"
#include "glimvane/core/typeinfo.h"
#include "glimvane/object/scene.h"

namespace tessarine {

void Job::ackNotificationRequest() {
    // A repeated acknowledgement returns here, so it causes no second notification.
    if (!notificationRequired)
        return;
    notificationRequired = false;
    changed();
}

void Job::cancel() {
    // Only a running job can be cancelled. A finished one keeps its result, and a second call
    // while cancelling does nothing.
    if (result_ != JobResult::inProgress)
        return;
    // This only marks the request by moving the state to cancelling; no work is stopped in this
    // method.
    result_ = JobResult::cancelling;
    changed();
}

void Job::changed() {
    // Outside a scene there is nobody to tell, so the new value is kept without a notification.
    if (scene_)
        scene_->checkAndNotifyChangedProperties(this);
}

void Job::onSceneEnter(Scene* scene) { scene_ = scene; }
void Job::onSceneExit(Scene*) { scene_ = nullptr; }

void Job::registerType() {
    TypeInfo* type = TypeInfo::add("Job", typeid(Job), TypeInfo::get(typeid(Object)));
    if (!type)
        return;
    type->addEnum("result", "inProgress", enumTable<JobResult>().data(),
                  new EnumGetSetAccessor<Job, JobResult, &Job::getResult, &Job::setResult>,
                  "Result of the job");
    type->addEnum("error", "none", enumTable<JobError>().data(),
                  new EnumGetSetAccessor<Job, JobError, &Job::getError, &Job::setError>,
                  "Error when the result is failed");
    type->addEnum("type", "invalid", enumTable<JobType>().data(),
                  new EnumGetSetAccessor<Job, JobType, &Job::getType, &Job::setType>,
                  "Type of the job");
    // Progress is a fraction from 0.0 to 1.0, not a percentage: half done is 0.5.
    type->addDouble("progress", 0.0, 0.0, 1.0, new AccessorImpl<Job, double, &Job::progress>,
                    "Progress of the job");
    // The default of -1 can't be a real count, so it stays distinct from 0 finished items. The
    // total and the two times below use the same default.
    type->addInt("itemsFinished", -1, new AccessorImpl<Job, int64_t, &Job::itemsFinished>,
                 "Finished items in the current job");
    type->addInt("itemsTotal", -1, new AccessorImpl<Job, int64_t, &Job::itemsTotal>,
                 "Total items in the current job");
    type->addInt("timeElapsed", -1, new AccessorImpl<Job, int64_t, &Job::timeElapsed>,
                 "Elapsed time");
    type->addInt("timeTotal", -1, new AccessorImpl<Job, int64_t, &Job::timeTotal>,
                 "Total estimated time for this job");
    type->addString("statusTitle", "", new AccessorImpl<Job, std::string, &Job::statusTitle>,
                    "Current status title");
    type->addString("statusText", "", new AccessorImpl<Job, std::string, &Job::statusText>,
                    "Current status text");
    type->addBool("notificationRequired", false,
                  new AccessorImpl<Job, bool, &Job::notificationRequired>,
                  "Set to true, when notification is required for success or failure");
    type->addMethod("ackNotificationRequest", new MethodImpl(&Job::ackNotificationRequest));
    type->addMethod("cancel", new MethodImpl(&Job::cancel));
    type->setFactory(new ObjectFactoryImpl<Job>);
}

} // namespace tessarine
