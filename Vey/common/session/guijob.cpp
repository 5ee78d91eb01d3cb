/*
 * Gives typed access to the state of a job by way of handles found by name. Construction and the
 * base class hook each renew the handles, and every getter reads through its own one, so no job
 * data is stored in this class. Progress, item counts and times are separate properties, and no
 * figure here is calculated from another.
 */
#include "common/session/guijob.h"

#include "common/session/sceneobjectwrapper_impl.h"

namespace tessarine {

GUIJob::GUIJob(QObject* parent) : SceneObjectWrapper(QStringLiteral("Job"), parent) {
    cacheProperties();
}

void GUIJob::cacheProperties() {
    type_ = lookup("type");
    result_ = lookup("result");
    error_ = lookup("error");
    progress_ = lookup("progress");
    // The two item counts have handles for reading; no setter uses them.
    itemsFinished_ = lookup("itemsFinished");
    itemsTotal_ = lookup("itemsTotal");
    timeElapsed_ = lookup("timeElapsed");
    timeTotal_ = lookup("timeTotal");
    notificationRequired_ = lookup("notificationRequired");
}

void GUIJob::postSetObjectHook() { cacheProperties(); }

tessarine::JobType GUIJob::type() const { return readProperty<tessarine::JobType>(type_); }
tessarine::JobResult GUIJob::result() const { return readProperty<tessarine::JobResult>(result_); }
tessarine::JobError GUIJob::error() const { return readProperty<tessarine::JobError>(error_); }
// Read as it stands, not worked out as itemsFinished() / itemsTotal(): with 3 of 4 items done it
// need not be 0.75.
double GUIJob::progress() const { return readProperty<double>(progress_); }
qint64 GUIJob::itemsFinished() const { return readProperty<qint64>(itemsFinished_); }
qint64 GUIJob::itemsTotal() const { return readProperty<qint64>(itemsTotal_); }
double GUIJob::timeElapsed() const { return readProperty<double>(timeElapsed_); }
double GUIJob::timeTotal() const { return readProperty<double>(timeTotal_); }
bool GUIJob::notificationRequired() const { return readProperty<bool>(notificationRequired_); }

// Touches the type alone: result, error and progress are not reset here.
void GUIJob::setType(tessarine::JobType value) { writeProperty<tessarine::JobType>(type_, value); }
void GUIJob::setResult(tessarine::JobResult value) {
    writeProperty<tessarine::JobResult>(result_, value);
}
void GUIJob::setError(tessarine::JobError value) {
    writeProperty<tessarine::JobError>(error_, value);
}
void GUIJob::setProgress(double value) { writeProperty<double>(progress_, value); }
void GUIJob::setTimeElapsed(double value) { writeProperty<double>(timeElapsed_, value); }
void GUIJob::setTimeTotal(double value) { writeProperty<double>(timeTotal_, value); }
void GUIJob::setNotificationRequired(bool value) {
    writeProperty<bool>(notificationRequired_, value);
}

} // namespace tessarine

#include "moc_guijob.cpp"
