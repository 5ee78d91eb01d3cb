#include "common/media/volumeadjustment.h"

namespace tessarine {

VolumeAdjustment::VolumeAdjustment(QObject* parent) : QObject(parent) {}

void VolumeAdjustment::setVolumeLevel(double level) {
    if (volumeLevel_ == level)
        return;
    volumeLevel_ = level;
    Q_EMIT volumeLevelChanged();
    onValuesChanged();
}

void VolumeAdjustment::setIsMuted(bool muted) {
    if (isMuted_ == muted)
        return;
    isMuted_ = muted;
    Q_EMIT isMutedChanged();
    onValuesChanged();
}

void VolumeAdjustment::apply(const VolumeAdjustment& other) {
    setVolumeLevel(other.volumeLevel_);
    setIsMuted(other.isMuted_);
}

bool VolumeAdjustment::operator==(const VolumeAdjustment& other) const {
    if (this == &other)
        return true;
    return volumeLevel_ == other.volumeLevel_ && isMuted_ == other.isMuted_;
}

void VolumeAdjustment::onValuesChanged() {
    const bool modified = volumeLevel_ != 0.0 || isMuted_;
    if (modified == isModified_)
        return;
    isModified_ = modified;
    Q_EMIT isModifiedChanged();
}

} // namespace tessarine

#include "moc_volumeadjustment.cpp"
