#pragma once
// The timecode panel's view of the show's selected timecode source ("analog0", the LTC input,
// or "internal0", the internal generator): its running timecode, signal status, offset and
// frame format, and the show-wide cue triggering switch; sends the offset and the switch.
#include "common/vey_export.h"

#include "common/session/guitimecodesource.h"

#include "glimvane/timecode/timecode.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>
#include <utility>

namespace tessarine {

class GUIShowConfiguration;
class SceneObjectProvider;

class VEY_EXPORT TimecodeModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString timecode READ timecode NOTIFY timecodeChanged)
    Q_PROPERTY(QString timecodeSource READ timecodeSource NOTIFY timecodeSourceChanged)
    Q_PROPERTY(QString timecodeSourceStatusText READ timecodeSourceStatusText NOTIFY
                   timecodeSourceStatusTextChanged)
    Q_PROPERTY(tessarine::GUITimecodeSource::TimecodeSourceStatus timecodeSourceStatus READ
                   timecodeSourceStatus NOTIFY timecodeSourceStatusChanged)
    // Whether a connected server has told the selected source's status; without it the status
    // is "No signal" and the panel shows none.
    Q_PROPERTY(bool timecodeSourceStatusKnown READ timecodeSourceStatusKnown NOTIFY
                   timecodeSourceStatusChanged)
    Q_PROPERTY(QString offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(bool timecodeEnabled READ timecodeEnabled NOTIFY timecodeEnabledChanged)
    Q_PROPERTY(bool triggeringEnabled READ triggeringEnabled NOTIFY triggeringEnabledChanged)
    Q_PROPERTY(bool timecodeSourceOk READ timecodeSourceOk NOTIFY timecodeSourceOkChanged)
    Q_PROPERTY(bool offsetZero READ offsetZero NOTIFY offsetZeroChanged)
    Q_PROPERTY(QString timecodeFormat READ timecodeFormat NOTIFY timecodeFormatChanged)
public:
    explicit TimecodeModel(QObject* parent = nullptr);
    ~TimecodeModel() override;

    QString timecode() const;
    QString timecodeSource() const;
    QString timecodeSourceStatusText() const;
    GUITimecodeSource::TimecodeSourceStatus timecodeSourceStatus() const { return status_; }
    QString offset() const;
    bool timecodeEnabled() const { return timecodeEnabled_; }
    bool triggeringEnabled() const { return triggeringEnabled_; }
    bool timecodeSourceStatusKnown() const { return statusKnown_; }
    bool timecodeSourceOk() const { return status_ == GUITimecodeSource::TimecodeSourceStatus::Ok; }
    bool offsetZero() const;
    QString timecodeFormat() const { return timecodeFormat_; }

    Q_INVOKABLE void sendTriggeringEnabled(bool enabled);
    Q_INVOKABLE void sendOffset(QString timecode);
    // The offset moved by that many frames, as text; nothing is sent.
    Q_INVOKABLE QString offsetIncremented(qint64 frameCount);
    Q_INVOKABLE QString offsetDecremented(qint64 frameCount);
    Q_INVOKABLE bool isValidOffset(QString timecode);

Q_SIGNALS:
    void timecodeChanged();
    void timecodeSourceChanged();
    void timecodeSourceStatusTextChanged();
    void timecodeSourceStatusChanged();
    void offsetChanged();
    void timecodeEnabledChanged();
    void triggeringEnabledChanged();
    void timecodeSourceOkChanged();
    void offsetZeroChanged();
    void timecodeFormatChanged();

private Q_SLOTS:
    void onProviderReset();
    void onTimecodeChanged();
    void onTimecodeSourceChanged();
    void onTimecodeSourceStatusChanged();
    void onOffsetChanged();
    void onTimecodeEnabledChanged();
    void onTriggeringEnabledChanged();
    void updateTimecodeFormat();
    bool setTimecodeFormat(QString newFormat);

private:
    std::shared_ptr<GUITimecodeSource> selectedSource() const;
    // The rate and drop-frame flag the offset is shown and read in; rate 0 when none is known.
    std::pair<double, bool> offsetFormat() const;
    QString offsetText(double frames) const;

    SceneObjectProvider* sceneObjects_;
    std::shared_ptr<GUIShowConfiguration> show_;
    Timecode timecode_;
    QString timecodeSource_;
    GUITimecodeSource::TimecodeSourceStatus status_ =
        GUITimecodeSource::TimecodeSourceStatus::NoSignal;
    bool statusKnown_ = false;
    double offset_ = 0.0;
    bool timecodeEnabled_ = true;
    bool triggeringEnabled_ = false;
    double lastRate_ = 0.0;
    bool lastDropFrame_ = false;
    QString timecodeFormat_;
};

} // namespace tessarine
