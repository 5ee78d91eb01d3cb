/*
 * Holds one timecode cue for the views: when it fires, what it does and with which media. The time
 * is kept as seconds with a frame rate and a drop-frame flag, and the text form is made from these
 * on demand. Media comes in two steps: setMediaId names it and drops what was resolved before,
 * then setSlot or setPlaylist supplies the object found for it. Label, validity and status are
 * computed from these fields when read, so the setters emit signals for values they do not store.
 */
#include "common/media/guitimecodecue.h"

#include "common/media/assignchanged.h"
#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guitimecodecuegroup.h"

#include "glimvane/media/cue.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <cmath>

namespace tessarine {

namespace {

// Rounding keeps a time that came from a frame count on its frame when the floating-point product
// falls slightly short. For example, 1.5 s at 25 fps gives 37.5 and so frame 38.
int64_t framesOf(double seconds, double frameRate) {
    // llround rounds half away from zero.
    return std::llround(seconds * frameRate);
}

} // namespace

// This and the conversions below carry over the bare number, so the enums of this class must keep
// the same values as their library counterparts.
tessarine::CueAction GuiTimecodeCue::toSdkType(CueAction action) {
    return static_cast<tessarine::CueAction>(action);
}
tessarine::TransitionType GuiTimecodeCue::toSdkType(TransitionType type) {
    return static_cast<tessarine::TransitionType>(type);
}
tessarine::CueTriggerState GuiTimecodeCue::toSdkType(TriggeredState state) {
    return static_cast<tessarine::CueTriggerState>(state);
}
GuiTimecodeCue::CueAction GuiTimecodeCue::fromSdk(tessarine::CueAction action) {
    return static_cast<CueAction>(action);
}
GuiTimecodeCue::TransitionType GuiTimecodeCue::fromSdk(tessarine::TransitionType type) {
    return static_cast<TransitionType>(type);
}
GuiTimecodeCue::TriggeredState GuiTimecodeCue::fromSdk(tessarine::CueTriggerState state) {
    return static_cast<TriggeredState>(state);
}

// The group becomes the QObject parent and so deletes the cue along with itself.
GuiTimecodeCue::GuiTimecodeCue(qint64 index, GuiTimecodeCueGroup* group)
    : QObject(group), group_(group), index_(index) {}

GuiTimecodeCue::~GuiTimecodeCue() = default;

void GuiTimecodeCue::setLabel(const QString& label) {
    assignChanged(label_, label, this, &GuiTimecodeCue::labelChanged);
}

void GuiTimecodeCue::setIsActive(bool active) {
    assignChanged(isActive_, active, this, &GuiTimecodeCue::isActiveChanged);
}

void GuiTimecodeCue::setTriggeredState(TriggeredState state) {
    assignChanged(triggeredState_, state, this, &GuiTimecodeCue::triggeredStateChanged);
}

void GuiTimecodeCue::setTransitionType(const TransitionType& type) {
    assignChanged(transitionType_, type, this, &GuiTimecodeCue::transitionTypeChanged);
}

void GuiTimecodeCue::setTransitionDuration(double seconds) {
    // The comparison is relative: a tiny rounding difference on 2.0 counts as equal, but against 0
    // only an exact 0 does.
    if (qFuzzyCompare(transitionDuration_, seconds))
        return;
    transitionDuration_ = seconds;
    Q_EMIT transitionDurationChanged();
}

// Validity and status are both computed from the action, so they are signalled along with it.
void GuiTimecodeCue::setAction(const CueAction& action) {
    if (action_ == action)
        return;
    action_ = action;
    Q_EMIT actionChanged();
    Q_EMIT isActionValidChanged();
    Q_EMIT statusChanged();
}

// The slot and playlist belong to the former identifier. Call this before setSlot or setPlaylist,
// or their result is dropped again; in between, a Play cue is invalid.
void GuiTimecodeCue::setMediaId(const MediaItemIdentifier& id) {
    if (mediaId_ == id)
        return;
    mediaId_ = id;
    slot_.reset();
    playlist_.reset();
    Q_EMIT mediaUrlChanged();
    Q_EMIT statusChanged();
}

// Signals even for the same pointer. The playlist is left in place, but a valid slot takes
// precedence over it in the label.
void GuiTimecodeCue::setSlot(std::shared_ptr<GuiMediaSlot> slot) {
    slot_ = std::move(slot);
    emitMediaResolved();
}

void GuiTimecodeCue::setPlaylist(std::shared_ptr<const GuiPlaylist> playlist) {
    playlist_ = std::move(playlist);
    emitMediaResolved();
}

void GuiTimecodeCue::emitMediaResolved() {
    Q_EMIT mediaLabelChanged();
    Q_EMIT isActionValidChanged();
    Q_EMIT statusChanged();
}

QUrl GuiTimecodeCue::mediaUrl() const {
    const std::optional<std::string> url = idToUrl(mediaId_);
    return url ? QUrl(QString::fromStdString(*url), QUrl::TolerantMode) : QUrl();
}

// Numbering starts at 1, so the empty slot at 0/0 does not count as media.
bool GuiTimecodeCue::hasValidSlot() const {
    if (!slot_)
        return false;
    const SlotIdentifier id = slot_->getId();
    return id.collection >= 1 && id.slot >= 1;
}

QString GuiTimecodeCue::mediaLabel() const {
    if (action_ == Stop)
        return {};
    // Slot 12 named Intro reads "12. Intro". The name is filled in last, so a percent sequence
    // inside it is not taken for a placeholder.
    if (hasValidSlot())
        return QStringLiteral("%1. %2").arg(slot_->getId().slot).arg(slot_->getName());
    if (playlist_)
        return QStringLiteral("%1. %2").arg(playlist_->getNumber()).arg(playlist_->getName());
    return QStringLiteral("No media");
}

bool GuiTimecodeCue::isActionValid() const {
    switch (action_) {
    case Stop: return true;
    case Play: return hasValidSlot() || playlist_ != nullptr;
    case None: break;
    }
    return false;
}

GuiTimecodeCue::CueStatus GuiTimecodeCue::status() const {
    return timecodeSet_ && isActionValid() ? Normal : InvalidStatus;
}

// The seconds are kept when the timecode is unset, so setting it again brings back the same time.
void GuiTimecodeCue::setIsTimecodeSet(bool isSet) {
    if (timecodeSet_ == isSet)
        return;
    timecodeSet_ = isSet;
    Q_EMIT isTimecodeSetChanged();
    Q_EMIT statusChanged();
}

Timecode GuiTimecodeCue::getTimecode() const {
    if (!timecodeSet_)
        return {};
    return {framesOf(seconds_, frameRate_), frameRate_, dropFrame_};
}

// Returns whether anything changed, by exact comparison. Status and text are signalled at most
// once per call: a change of isSet emits both and returns early, otherwise the flags gathered
// above decide. Moving a set cue from 4 s to 5 s at the same rate emits timecodeChanged,
// statusChanged and timecodeStringChanged.
bool GuiTimecodeCue::setTimecode(double seconds, double frameRate, bool dropFrame, bool isSet) {
    bool changed = false;
    bool timeChanged = false;
    bool textStale = false;
    if (seconds != seconds_) {
        seconds_ = seconds;
        Q_EMIT timecodeChanged();
        textStale = timecodeSet_;
        timeChanged = changed = true;
    }
    if (frameRate != frameRate_ || dropFrame != dropFrame_) {
        frameRate_ = frameRate;
        dropFrame_ = dropFrame;
        textStale = changed = true;
    }
    if (isSet != timecodeSet_) {
        timecodeSet_ = isSet;
        Q_EMIT isTimecodeSetChanged();
        Q_EMIT statusChanged();
        Q_EMIT timecodeStringChanged();
        return true;
    }
    if (timeChanged)
        Q_EMIT statusChanged();
    if (textStale)
        Q_EMIT timecodeStringChanged();
    return changed;
}

QString GuiTimecodeCue::timecodeString() const {
    return QString::fromStdString(
        formatTimecode(framesOf(seconds_, frameRate_), dropFrame_, timecodeSet_, frameRate_));
}

// Without a frame rate the text cannot be turned into seconds, so the cue stays as it is. A result
// with rate 0 counts as unreadable and unsets the timecode; 100 frames at 25 fps become 4 s. The
// repeated signal is left to the event loop, after this setter has returned, and is dropped if the
// cue is destroyed first.
void GuiTimecodeCue::setTimecodeString(const QString& text) {
    if (frameRate_ == 0.0) {
        qWarning() << "Unable to interpret timecode without fps:" << text;
        return;
    }
    qDebug() << "Applying new timecode:" << text;
    const Timecode read = Timecode::fromString(text.toStdString(), frameRate_);
    const bool changed = read.frameRate == 0.0
                             ? setTimecode(0.0, frameRate_, dropFrame_, false)
                             : setTimecode(static_cast<double>(read.frameCount) / read.frameRate,
                                           read.frameRate, read.dropFrame, true);
    // An editor bound to the text shows the normalised form again.
    if (!changed && timecodeString() != text)
        QTimer::singleShot(0, this, [this] { Q_EMIT timecodeStringChanged(); });
}

// An unset timecode is passed as no time at all, not as 0 s. The media goes by the URL of its
// identifier, so a cue whose slot or playlist has not been resolved still keeps its reference.
Cue GuiTimecodeCue::toSdkType(const GuiTimecodeCue& cue) {
    Cue result(cue.timecodeSet_ ? std::optional<double>(cue.seconds_) : std::nullopt,
               cue.label_.toStdString(), toSdkType(cue.action_),
               cue.mediaUrl().toString().toStdString());
    result.setActive(cue.isActive_);
    result.setState(toSdkType(cue.triggeredState_));
    result.setTransitionDuration(cue.transitionDuration_);
    result.setTransitionType(toSdkType(cue.transitionType_));
    return result;
}

} // namespace tessarine

#include "moc_guitimecodecue.cpp"
