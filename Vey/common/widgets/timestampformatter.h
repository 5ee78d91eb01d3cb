#pragma once
// One time and its text, kept current: the text follows either the show's timecode format
// (show-following form) or the client's TIMECODE_DISPLAY_MODE option at a given frame rate
// (option-following form), and is formatted again whenever the time or that source changes.
#include "common/config/configurationoption.h"
#include "common/vey_export.h"
#include "common/widgets/timecodeviewmode.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <cstdint>

namespace tessarine {

class Configuration;
class GUIShowConfiguration;
enum class TimecodeFormat : int32_t;

class VEY_EXPORT TimestampFormatter : public QObject {
    Q_OBJECT
    Q_PROPERTY(qint64 time READ time WRITE setTime NOTIFY timeChanged)
    Q_PROPERTY(QString formattedTimestamp READ formattedTimestamp NOTIFY formattedTimestampChanged)
public:
    // Nanoseconds; negative times print with a leading "-".
    using ClockTime = qint64;

    TimestampFormatter(long long time, GUIShowConfiguration* showConfiguration,
                       QObject* parent = nullptr);
    TimestampFormatter(long long time, double fps, Configuration* configuration,
                       QObject* parent = nullptr);

    // SMPTE timecode at the format's rate (drop-frame for "29.97 DF"); clock time for
    // "Unknown", "Realtime" and values outside the table.
    static QString toString(long long time, TimecodeFormat format);
    static QString toString(long long time, TimecodeViewMode mode, double fps);

    void setTime(long long time);
    ClockTime time() const;
    QString formattedTimestamp() const;
    void setFormattedTimestamp(const QString& text);
    void applyMode(TimecodeViewMode mode);

Q_SIGNALS:
    void formattedTimestampChanged();
    void timeChanged();

private Q_SLOTS:
    void onTimecodeFormatChanged();
    void onConfigurationOptionChanged(tessarine::ConfigurationOption option, QVariant value);

private:
    TimecodeViewMode configuredMode() const;

    GUIShowConfiguration* showConfiguration_ = nullptr;
    Configuration* configuration_ = nullptr;
    ClockTime time_ = 0;
    double fps_ = 0;
    QString formattedTimestamp_;
};

} // namespace tessarine
