/*
 * Both setters recompute isModified only when assignChanged reports a change, so the flag follows
 * the values.
 */
#include "common/media/volumeadjustment.h"

#include "common/media/assignchanged.h"

namespace tessarine {

VolumeAdjustment::VolumeAdjustment(QObject* parent) : QObject(parent) {}

void VolumeAdjustment::setVolumeLevel(double level) {
    if (assignChanged(volumeLevel_, level, this, &VolumeAdjustment::volumeLevelChanged))
        onValuesChanged();
}

void VolumeAdjustment::setIsMuted(bool muted) {
    if (assignChanged(isMuted_, muted, this, &VolumeAdjustment::isMutedChanged))
        onValuesChanged();
}

// Goes through the setters so that signals fire; between the two calls listeners can see the new
// level with the old mute.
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
    // Level 0.0 unmuted is unmodified; -6.0, or 0.0 muted, is modified. Going from -6.0 to -3.0
    // emits nothing here.
    const bool modified = volumeLevel_ != 0.0 || isMuted_;
    if (modified == isModified_)
        return;
    isModified_ = modified;
    Q_EMIT isModifiedChanged();
}

} // namespace tessarine

#include "moc_volumeadjustment.cpp"
