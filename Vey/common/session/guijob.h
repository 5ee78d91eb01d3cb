/*
 * Makes job state usable from QML through properties that announce their changes. Seven of the
 * nine can also be written; the item counts are read only. Behind each property stands a handle
 * that the constructor looks up and postSetObjectHook() renews, and the getters and setters depend
 * on that lookup.
 */
#pragma once
// One background job of the server (an ingestion or an ejection) with its progress.
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/storage/storage_enums.h"

#include <QtCore/QtGlobal>

namespace tessarine {

class PropertyInfo;

// In each property line the NOTIFY signal is what makes a QML binding read the getter again.
class VEY_EXPORT GUIJob : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(tessarine::JobType type READ type WRITE setType NOTIFY typeChanged)
    Q_PROPERTY(tessarine::JobResult result READ result WRITE setResult NOTIFY resultChanged)
    Q_PROPERTY(tessarine::JobError error READ error WRITE setError NOTIFY errorChanged)
    Q_PROPERTY(double progress READ progress WRITE setProgress NOTIFY progressChanged)
    Q_PROPERTY(qint64 itemsFinished READ itemsFinished NOTIFY itemsFinishedChanged)
    Q_PROPERTY(qint64 itemsTotal READ itemsTotal NOTIFY itemsTotalChanged)
    Q_PROPERTY(double timeElapsed READ timeElapsed WRITE setTimeElapsed NOTIFY timeElapsedChanged)
    Q_PROPERTY(double timeTotal READ timeTotal WRITE setTimeTotal NOTIFY timeTotalChanged)
    Q_PROPERTY(bool notificationRequired READ notificationRequired WRITE setNotificationRequired
                   NOTIFY notificationRequiredChanged)
public:
    explicit GUIJob(QObject* parent = nullptr);

    void cacheProperties();

    tessarine::JobType type() const;
    tessarine::JobResult result() const;
    tessarine::JobError error() const;
    double progress() const;
    // 64 bits wide, so counts above 2147483647 fit.
    qint64 itemsFinished() const;
    qint64 itemsTotal() const;
    double timeElapsed() const;
    double timeTotal() const;
    bool notificationRequired() const;
    void setType(tessarine::JobType value);
    // Result and error are set by separate calls, so code that runs between the two can see one
    // written before the other.
    void setResult(tessarine::JobResult value);
    void setError(tessarine::JobError value);
    void setProgress(double value);
    void setTimeElapsed(double value);
    void setTimeTotal(double value);
    void setNotificationRequired(bool value);

Q_SIGNALS:
    // moc supplies the bodies of the signals; a new property needs its own signal here besides its
    // getter and its handle.
    void typeChanged();
    void resultChanged();
    void errorChanged();
    void progressChanged();
    void itemsFinishedChanged();
    void itemsTotalChanged();
    void timeElapsedChanged();
    void timeTotalChanged();
    void notificationRequiredChanged();

protected:
    void postSetObjectHook() override;

private:
    // The handles hold no job values; those are fetched on each getter call.
    const PropertyInfo* type_ = nullptr;
    const PropertyInfo* result_ = nullptr;
    const PropertyInfo* error_ = nullptr;
    const PropertyInfo* progress_ = nullptr;
    const PropertyInfo* itemsFinished_ = nullptr;
    const PropertyInfo* itemsTotal_ = nullptr;
    const PropertyInfo* timeElapsed_ = nullptr;
    const PropertyInfo* timeTotal_ = nullptr;
    const PropertyInfo* notificationRequired_ = nullptr;
};

} // namespace tessarine
