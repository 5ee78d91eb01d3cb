#pragma once
// Level (in decibels) and mute of a slot's sound as QML-bindable properties; isModified tells
// whether the sound differs from the media's own.
#include "common/vey_export.h"

#include <QtCore/QObject>

namespace tessarine {

class VEY_EXPORT VolumeAdjustment : public QObject {
    Q_OBJECT
    Q_PROPERTY(
        double volumeLevel READ volumeLevel WRITE setVolumeLevel NOTIFY volumeLevelChanged FINAL)
    Q_PROPERTY(bool isMuted READ isMuted WRITE setIsMuted NOTIFY isMutedChanged FINAL)
    Q_PROPERTY(bool isModified READ isModified NOTIFY isModifiedChanged FINAL)
public:
    explicit VolumeAdjustment(QObject* parent = nullptr);

    double volumeLevel() const { return volumeLevel_; }
    bool isMuted() const { return isMuted_; }
    bool isModified() const { return isModified_; }

    void setVolumeLevel(double level);
    void setIsMuted(bool muted);

    void apply(const VolumeAdjustment& other);
    // The values, isModified aside.
    bool operator==(const VolumeAdjustment& other) const;

Q_SIGNALS:
    void volumeLevelChanged();
    void isMutedChanged();
    void isModifiedChanged();

private Q_SLOTS:
    void onValuesChanged();

private:
    double volumeLevel_ = 0.0;
    bool isMuted_ = false;
    bool isModified_ = false;
};

} // namespace tessarine
