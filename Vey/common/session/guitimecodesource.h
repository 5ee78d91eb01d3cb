/*
 * Shows a timecode source to QML as properties without setters, with the values read from the
 * wrapped object on each call. It has a status enum of its own, so that Qt's meta-object system
 * can know the names.
 */
#pragma once
// One timecode source (the LTC input or the internal generator); read only.
#include "common/session/sceneobjectwrapper.h"

#include "glimvane/timecode/timecode.h"

namespace tessarine {

class PropertyInfo;

class VEY_EXPORT GUITimecodeSource : public SceneObjectWrapper {
    Q_OBJECT
    Q_PROPERTY(tessarine::Timecode timecode READ timecode NOTIFY timecodeChanged)
    Q_PROPERTY(bool reverse READ reverse NOTIFY reverseChanged)
    Q_PROPERTY(double offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(
        tessarine::GUITimecodeSource::TimecodeSourceStatus status READ status NOTIFY statusChanged)
public:
    // In the numbering of the SDK's TimecodeSourceStatus.
    enum class TimecodeSourceStatus { Ok = 0, NoSignal = 1, IntermittentSignal = 2, Error = 3 };
    // Registers the enumerators with the meta-object system; it has to follow the enum's
    // declaration.
    Q_ENUM(TimecodeSourceStatus)

    explicit GUITimecodeSource(QObject* parent = nullptr);

    // Looks up the four pointers below again, replacing the previous ones.
    void cacheProperties();

    tessarine::Timecode timecode() const;
    bool reverse() const;
    double offset() const;
    // Returns the nested enum, so changing its numbers would change what a reported status means.
    TimecodeSourceStatus status() const;

Q_SIGNALS:
    void timecodeChanged();
    void reverseChanged();
    void offsetChanged();
    void statusChanged();

protected:
    void postSetObjectHook() override;

private:
    const PropertyInfo* timecode_ = nullptr;
    const PropertyInfo* reverse_ = nullptr;
    const PropertyInfo* offset_ = nullptr;
    const PropertyInfo* status_ = nullptr;
};

} // namespace tessarine
