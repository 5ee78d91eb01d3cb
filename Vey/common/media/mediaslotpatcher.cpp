/*
 * Watches one slot and turns each signalled edit into a command that carries the slot from its
 * last known values to its present ones. The snapshot holds those last known values and moves
 * forward after every edit, whether or not a command was made. While the patcher is disabled,
 * changes only mark the snapshot stale, and enabling it again absorbs them without a command.
 */
#include "common/media/mediaslotpatcher.h"

#include "common/commands/collectioncommands.h"
#include "common/media/guimediaslot.h"
#include "common/session/session.h"

namespace tessarine {

// The slot must not be null. The body reads slot_, because the parameter has been moved from.
MediaSlotPatcher::MediaSlotPatcher(QObject* parent, std::shared_ptr<GuiMediaSlot> slot)
    : QObject(parent), snapshot_(std::make_unique<GuiMediaSlot>()), slot_(std::move(slot)) {
    snapshot_->blockSignals(true);
    snapshot_->apply(*slot_);
    GuiMediaSlot* watched = slot_.get();
    // The braced list needs a single pointer type, so a signal with other parameters needs its own
    // connect.
    for (auto signal :
         {&GuiMediaSlot::idChanged, &GuiMediaSlot::urlChanged, &GuiMediaSlot::nameChanged,
          &GuiMediaSlot::inpointChanged, &GuiMediaSlot::outpointChanged,
          &GuiMediaSlot::durationChanged, &GuiMediaSlot::scaleModeChanged,
          &GuiMediaSlot::isPlayableChanged, &GuiMediaSlot::durationTypeChanged,
          &GuiMediaSlot::frameRateChanged, &GuiMediaSlot::firstFrameNumberChanged,
          &GuiMediaSlot::lastFrameNumberChanged, &GuiMediaSlot::mediaTypeChanged,
          &GuiMediaSlot::geometryChanged, &GuiMediaSlot::colorsChanged,
          &GuiMediaSlot::volumeChanged})
        connect(watched, signal, this, &MediaSlotPatcher::patchSlot);
    // The adjustments signal their own edits. The connections stay with the objects the slot holds
    // at construction.
    GeometryAdjustment* geometry = watched->geometry();
    for (auto signal : {&GeometryAdjustment::transformChanged, &GeometryAdjustment::scaleChanged,
                        &GeometryAdjustment::rotationChanged, &GeometryAdjustment::flipXChanged,
                        &GeometryAdjustment::flipYChanged, &GeometryAdjustment::resolutionChanged,
                        &GeometryAdjustment::fitModeChanged, &GeometryAdjustment::alignmentChanged})
        connect(geometry, signal, this, &MediaSlotPatcher::patchSlot);
    ColorAdjustment* colors = watched->colors();
    for (auto signal : {&ColorAdjustment::brightnessChanged, &ColorAdjustment::contrastChanged,
                        &ColorAdjustment::gammaChanged, &ColorAdjustment::saturationChanged,
                        &ColorAdjustment::hueChanged, &ColorAdjustment::rgbChanged})
        connect(colors, signal, this, &MediaSlotPatcher::patchSlot);
    VolumeAdjustment* volume = watched->volume();
    connect(volume, &VolumeAdjustment::volumeLevelChanged, this, &MediaSlotPatcher::patchSlot);
    connect(volume, &VolumeAdjustment::isMutedChanged, this, &MediaSlotPatcher::patchSlot);
}

MediaSlotPatcher::~MediaSlotPatcher() = default;

void MediaSlotPatcher::setEnabled(bool enabled) {
    enabled_ = enabled;
    // What changed while disabled is taken into the snapshot once, not at every signal.
    if (enabled_ && snapshotStale_) {
        snapshot_->apply(*slot_);
        snapshotStale_ = false;
    }
}

void MediaSlotPatcher::patchSlot() {
    Session* session = Session::instance();
    if (!enabled_) {
        snapshotStale_ = true;
        return;
    }
    // Without a session the edit is absorbed and not sent later.
    if (!session) {
        snapshot_->apply(*slot_);
        return;
    }
    auto* command = new PatchSlotCommand();
    // init must see the snapshot before apply overwrites it: renaming "A" to "B" gives a command
    // from "A" to "B", and a later "C" starts from "B".
    command->init(*snapshot_, *slot_);
    // Updated before the command runs, so a change signalled during execution is compared with the
    // new values and does not repeat this edit.
    snapshot_->apply(*slot_);
    session->executeCommand(command);
}

} // namespace tessarine

#include "moc_mediaslotpatcher.cpp"
