// A feed's sound: the drivers registered per audio device, the one the feed renders into, and
// the mix of the active and the outgoing source during a take.
#include "glimvane/playback/feed.h"

#include "glimvane/core/audio_driver.h"
#include "glimvane/util/log.h"

#include <algorithm>

namespace tessarine {

// When the device is the selected one, the off driver is attached before the map entry changes, so
// the feed has let go of the old driver by the time it is replaced. audioMutex_ spans the whole
// exchange, but mutex_ is taken only around lookups and writes, since attachAudioDriver must wait
// without it. A null driver is stored as well, and selectAudioDevice then treats that device as
// unregistered.
void Feed::registerDriverForAudioDevice(AudioPlaybackDevice device, AudioDriver* driver) {
    std::lock_guard audioLock(audioMutex_);
    bool selected = false;
    Ref<AudioDriver> offDriver;
    {
        std::lock_guard lock(mutex_);
        selected = device == audioDevice_;
        auto off = audioDrivers_.find(AudioPlaybackDevice::off);
        if (off != audioDrivers_.end())
            offDriver = off->second;
    }
    if (selected)
        attachAudioDriver(offDriver.get());
    {
        std::lock_guard lock(mutex_);
        audioDrivers_[device] = driver;
    }
    if (selected)
        attachAudioDriver(driver);
    TLOG_INFO("[{}] Registered '{}' audio driver '{}' ({})", toStr(feedType_.load()),
              toStr(device), driver ? driver->getTypeName() : std::string(),
              driver ? driver->getDeviceName() : std::string());
}

// Attaches the driver before audioDevice_ changes, so a device with no entry, or with a null one,
// leaves both the current driver and the selection as they were. Choosing the device already
// selected does not reattach its driver.
void Feed::selectAudioDevice(AudioPlaybackDevice device) {
    const Touch touch{*this};
    std::lock_guard audioLock(audioMutex_);
    Ref<AudioDriver> driver;
    {
        std::lock_guard lock(mutex_);
        if (device == audioDevice_)
            return;
        auto found = audioDrivers_.find(device);
        if (found == audioDrivers_.end() || !found->second) {
            TLOG_WARNING("[{}] Audio device '{}' has no registered driver",
                         toStr(feedType_.load()), toStr(device));
            return;
        }
        driver = found->second;
    }
    TLOG_INFO("[{}] Activating '{}' audio driver '{}' ({})", toStr(feedType_.load()),
              toStr(device), driver->getTypeName(), driver->getDeviceName());
    attachAudioDriver(driver.get());
    std::lock_guard lock(mutex_);
    audioDevice_ = device;
}

void Feed::selectAudioDevice(const std::string& device) {
    AudioPlaybackDevice value{};
    if (!fromStr(device, value)) {
        TLOG_WARNING("Invalid audio device '{}'", device);
        return;
    }
    selectAudioDevice(value);
}

// Bypasses the device table: audioDevice_ stays as it is, so a later registration for the selected
// device replaces this driver.
void Feed::setAudioDriver(AudioDriver* driver) {
    std::lock_guard audioLock(audioMutex_);
    attachAudioDriver(driver);
}

// Callers hold audioMutex_, which keeps two switches from interleaving while mutex_ is released
// between the steps. Null detaches: the feed is left with no driver and no callback.
void Feed::attachAudioDriver(AudioDriver* driver) {
    Ref<AudioDriver> old;
    {
        std::lock_guard lock(mutex_);
        old = audioDriver_;
    }
    // Returns once the old driver's thread can no longer call this feed (a round already
    // running finishes first, which needs the feed's mutex: hence not held here), so the old
    // driver may go and the feed may be destroyed right after.
    if (old)
        old->removeOutputCallback(this);
    {
        std::lock_guard lock(mutex_);
        audioDriver_ = driver;
        if (!driver) {
            TLOG_WARNING("Missing audio driver.");
            return;
        }
        // Both sources must know the new driver and be flushed before the callback is added below,
        // because rounds may start as soon as it is.
        updateAudioRendererDriver();
        activeSource_->flushPipelineAudioSamples();
        if (outgoingSource_)
            outgoingSource_->flushPipelineAudioSamples();
    }
    driver->addOutputCallback(
        [](const AudioData& buffer, Object* owner) {
            static_cast<Feed*>(owner)->renderCrossfadedAudio(buffer);
        },
        this);
}

void Feed::updateAudioRendererDriver() const {
    if (!audioDriver_) {
        TLOG_WARNING("No audio driver to update.");
        return;
    }
    activeSource_->setPipelineAudioRendererDriver(audioDriver_.get());
    if (outgoingSource_)
        outgoingSource_->setPipelineAudioRendererDriver(audioDriver_.get());
}

// Holds mutex_ for the whole buffer, so a take cannot exchange the sources between the refresh and
// the mix.
void Feed::renderCrossfadedAudio(const AudioData& buffer) const {
    std::lock_guard lock(mutex_);
    // Refreshed ahead of the mute check, so the sources keep following the driver's buffers while
    // the feed is muted.
    activeSource_->refreshPipelineAudioSamples(buffer);
    if (outgoingSource_)
        outgoingSource_->refreshPipelineAudioSamples(buffer);
    if (muted_.load())
        return;
    double activeGain = 1.0;
    double outgoingGain = 0.0;
    // Until the pending swap happens the active source is still the feed's own, so it stays at
    // full gain.
    if (takeInProgress_ && !swapPending_) {
        const double p = transitionSpan_.getRelativePosition();
        switch (currentTransitionType_) {
        case TransitionType::crossfade:
            activeGain = p;
            outgoingGain = 1.0 - p;
            break;
        // The outgoing sound fades out over the first half and the new one fades in over the
        // second: p = 0.25 gives gains 0 and 0.5 (active, outgoing), p = 0.5 gives silence, p =
        // 0.75 gives 0.5 and 0.
        case TransitionType::dipToColor:
            activeGain = std::clamp(2.0 * p - 1.0, 0.0, 1.0);
            outgoingGain = std::clamp(1.0 - 2.0 * p, 0.0, 1.0);
            break;
        default:
            break;
        }
    }
    const double volume = volume_.load();
    activeSource_->renderAudio(buffer, activeGain * volume);
    if (outgoingSource_)
        outgoingSource_->renderAudio(buffer, outgoingGain * volume);
}

} // namespace tessarine
