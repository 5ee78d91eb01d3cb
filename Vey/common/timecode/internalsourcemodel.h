#pragma once
// The timecode panel's controls of the server's internal timecode generator ("internal0"):
// start, pause, stop and jump to a typed timecode, read in the generator's frame format.
#include "common/vey_export.h"

#include "glimvane/timecode/timecode.h"

#include <QtCore/QObject>
#include <QtCore/QString>

#include <memory>

namespace tessarine {

class GUIShowConfiguration;
class GUITimecodeSource;
class SceneObjectProvider;

class VEY_EXPORT InternalSourceModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool internalTimecodeSource READ internalTimecodeSource NOTIFY
                   internalTimecodeSourceChanged)
public:
    explicit InternalSourceModel(QObject* parent = nullptr);
    ~InternalSourceModel() override;

    bool internalTimecodeSource() const;

    Q_INVOKABLE void sendPlay();
    Q_INVOKABLE void sendPause();
    Q_INVOKABLE void sendStop();
    // A text that is no timecode, or a generator without a known rate, sends nothing.
    Q_INVOKABLE void sendJumpTo(QString timecode);
    // The text in the generator's current format; a text that is no timecode comes back as it
    // was.
    Q_INVOKABLE QString updateTimecode(QString timecode);

Q_SIGNALS:
    void internalTimecodeSourceChanged();
    void internalTimecodeFormatChanged();

private Q_SLOTS:
    void onProviderReset();
    void onTimecodeSourceChanged();
    void onTimecodeChanged();

private:
    // The typed text at the generator's rate; invalid (rate 0) when it does not parse.
    Timecode readTimecode(const QString& text) const;
    void invokeGenerator(const QString& method, const char* undoText, double* currentTime);

    SceneObjectProvider* sceneObjects_;
    std::shared_ptr<GUIShowConfiguration> show_;
    std::shared_ptr<GUITimecodeSource> generator_;
    QString timecodeSource_;
    Timecode timecode_;
    double lastRate_ = 0.0;
    bool lastDropFrame_ = false;
};

} // namespace tessarine
