/*
 * Keeps a map of group objects in step with the cue groups of the library. A replaced library
 * rebuilds the whole map, while a batch of modifications is applied entry by entry, groups before
 * cues, with the values read from the library itself. Every path that writes a cue's values ends
 * in applyProperties, which converts the time with the current frame rate and resolves the media
 * through the proxy. Changes of slots, playlists and timecode format therefore only refresh that
 * part of the existing cues.
 */
#include "common/media/cuegroupprovider.h"

#include "common/media/guimediaslot.h"
#include "common/media/guiplaylist.h"
#include "common/media/guitimecodecue.h"
#include "common/media/guitimecodecuegroup.h"
#include "common/media/medialibraryprovider.h"
#include "common/media/medialibraryproxy.h"
#include "common/media/playlistprovider.h"
#include "common/media/timecodeeventclient.h"
#include "common/medialibrary/medialibraryapi.h"
#include "common/session/guishowconfiguration.h"
#include "common/session/guitimecodesource.h"
#include "common/session/sceneobjectprovider.h"

// The library has a member named like the Qt keyword.
#undef slots
#include "glimvane/media/media_library.h"
#include "glimvane/timecode/timecode_enums.h"

#include <QtCore/QDebug>
#include <QtCore/QTimer>

#include <climits>
#include <cmath>

namespace tessarine {

namespace {

// Compared with the source name in the show configuration. Any other name selects no source, and
// the configured timecode format is used.
const QString kLtcSource = QStringLiteral("analog0");
const QString kGeneratorSource = QStringLiteral("internal0");

// A relative comparison with a tolerance of one part in 10^12. For 30 and 29.97 the left side is
// about 3e10 and the right side 29.97, so they differ. Zero equals only zero, so the initial frame
// rate of 0.0 never matches a real one.
bool fuzzyEqual(double a, double b) {
    return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

} // namespace

// Creates no groups by itself: the map stays empty until the API reports a replaced library or
// added groups. A null api or proxy just leaves out its connections.
CueGroupProvider::CueGroupProvider(const MediaLibraryApi* api, Ref<MediaLibrary> library,
                                   const MediaLibraryProxy* proxy,
                                   const SceneObjectProvider* sceneObjects, QObject* parent)
    : AbstractCueGroupProvider(parent), sceneObjects_(sceneObjects), library_(std::move(library)),
      proxy_(proxy) {
    if (api) {
        connect(api, &MediaLibraryApi::mediaLibraryReplaced, this, &CueGroupProvider::reload);
        connect(api, &MediaLibraryApi::libraryModified, this,
                &CueGroupProvider::handleMediaLibraryModifications);
    }
    if (proxy_) {
        // Serves changes as well as removals. In both cases the cues that carry this id look their
        // slot up again and take whatever the provider now returns.
        const auto slotGone = [this](const MediaAddress& address) {
            refreshCueMedias(SlotIdentifier{address.collection, address.slot});
        };
        const auto playlistGone = [this](unsigned int number) {
            refreshCueMedias(PlaylistIdentifier{static_cast<int32_t>(number)});
        };
        AbstractMediaLibraryProvider* collections = proxy_->mediaLibraryProvider();
        connect(collections, &AbstractMediaLibraryProvider::slotChanged, this, slotGone);
        connect(collections, &AbstractMediaLibraryProvider::slotRemoved, this, slotGone);
        AbstractPlaylistProvider* playlists = proxy_->playlistProvider();
        connect(playlists, &AbstractPlaylistProvider::playlistChanged, this, playlistGone);
        connect(playlists, &AbstractPlaylistProvider::playlistRemoved, this, playlistGone);
    }
    connectSources();
    // Deferred until control is back in the event loop; until then the frame rate is 0.0. With
    // this object as the context, the call is dropped if the provider is destroyed first.
    QTimer::singleShot(0, this, &CueGroupProvider::updateTimecodeFormat);
}

// The groups are also children of this object, but deleting them here makes them go while the
// provider's fields still exist. Each one leaves its parent's child list as it dies, so none is
// deleted twice. Groups already given to deleteLater are no longer in the map.
CueGroupProvider::~CueGroupProvider() { qDeleteAll(cueGroups_); }

// Either source may trigger a check of the format, whichever one the show has selected;
// updateTimecodeFormat reads the selected one.
void CueGroupProvider::connectSources() {
    if (!sceneObjects_)
        return;
    if (const auto ltc = sceneObjects_->ltcTimecodeSource())
        connect(ltc.get(), &GUITimecodeSource::timecodeChanged, this,
                [this] { handleTimecodeChange(kLtcSource); });
    if (const auto generator = sceneObjects_->generatorTimecodeSource())
        connect(generator.get(), &GUITimecodeSource::timecodeChanged, this,
                [this] { handleTimecodeChange(kGeneratorSource); });
    if (const auto show = sceneObjects_->showConfiguration()) {
        connect(show.get(), &GUIShowConfiguration::timecodeSourceChanged, this,
                &CueGroupProvider::updateTimecodeFormat);
        connect(show.get(), &GUIShowConfiguration::timecodeFormatChanged, this,
                &CueGroupProvider::updateTimecodeFormat);
    }
}

QList<GuiTimecodeCueGroup*> CueGroupProvider::cueGroups() const { return cueGroups_.values(); }

GuiTimecodeCueGroup* CueGroupProvider::findCueGroup(qsizetype cueGroupIndex) const {
    return cueGroups_.value(cueGroupIndex, nullptr);
}

GuiTimecodeCue* CueGroupProvider::findCue(qsizetype cueGroupIndex, qsizetype cueIndex) const {
    const GuiTimecodeCueGroup* group = findCueGroup(cueGroupIndex);
    return group ? group->findCue(cueIndex) : nullptr;
}

// Writes the library's values over the existing objects again, which undoes edits made only on
// them. It neither creates nor removes cues: a cue without a counterpart in the library keeps its
// values. No signal of the provider is emitted here.
void CueGroupProvider::restoreCueGroup(qsizetype cueGroupIndex) {
    GuiTimecodeCueGroup* group = findCueGroup(cueGroupIndex);
    // The library's keys are ints, so a larger index is turned away before the cast could cut it
    // down to another group's number.
    const CueGroup* source = group && cueGroupIndex <= INT_MAX
                                 ? library_->cueGroups.find(static_cast<int>(cueGroupIndex))
                                 : nullptr;
    if (!source)
        return;
    applyProperties(*source, *group);
    for (GuiTimecodeCue* cue : group->cues()) {
        const auto found = source->getCues().find(static_cast<int32_t>(cue->index()));
        if (found != source->getCues().end())
            applyProperties(found->second, *cue);
    }
}

TimecodeEventClient* CueGroupProvider::eventClient() const { return eventClient_; }

// Null is accepted and leaves the provider without a client. The client is not owned.
void CueGroupProvider::setEventClient(TimecodeEventClient* client) {
    // Setting the same client again must stop here, or it would emit eventClientChanged although
    // nothing had changed.
    if (client == eventClient_)
        return;
    // Without this the old client's triggers would go on firing cues here.
    if (eventClient_)
        disconnect(eventClient_, nullptr, this, nullptr);
    if (client)
        connect(client, &TimecodeEventClient::cueTriggered, this,
                &CueGroupProvider::handleCueTriggered);
    qDebug() << "Applying" << (client ? "new" : "empty") << "timecode event client";
    eventClient_ = client;
    Q_EMIT eventClientChanged();
}

// Listeners get a single cueGroupsReset instead of a signal per group. Because the map is cleared
// first, addNewCueGroup finds nothing to replace and emits no cueGroupRemoved.
void CueGroupProvider::reload() {
    qDebug() << "Reloading all timecode cue groups...";
    // The deletion is deferred because listeners may still hold these pointers until
    // cueGroupsReset reaches them.
    for (GuiTimecodeCueGroup* group : std::as_const(cueGroups_))
        group->deleteLater();
    cueGroups_.clear();
    for (const auto& [number, group] : library_->cueGroups.getCueGroups())
        addNewCueGroup(number, group);
    Q_EMIT cueGroupsReset();
    qDebug() << "Cue group reloading is done.";
}

// Fills the group completely before it enters the map, so a lookup never finds a half-built one.
// It announces a replaced group but not the new one: that is left to the caller, as reload and the
// handling of additions signal differently.
GuiTimecodeCueGroup* CueGroupProvider::addNewCueGroup(qsizetype groupIndex, const CueGroup& group) {
    auto* object = new GuiTimecodeCueGroup(groupIndex, this);
    applyProperties(group, *object);
    applyCues(group.getCues(), *object);
    // A group already under the number leaves the views before it goes.
    if (GuiTimecodeCueGroup* replaced = cueGroups_.value(groupIndex, nullptr)) {
        // Out of the map before the signal, so a listener that looks the number up gets null, not
        // the old group. The deferred deletion keeps the object alive while the signal is
        // delivered directly.
        cueGroups_.remove(groupIndex);
        replaced->deleteLater();
        Q_EMIT cueGroupRemoved(replaced);
    }
    cueGroups_.insert(groupIndex, object);
    return object;
}

GuiTimecodeCue* CueGroupProvider::addNewCue(GuiTimecodeCueGroup& group, qsizetype cueIndex,
                                            const Cue& cue) {
    GuiTimecodeCue* created = group.createCue(cueIndex);
    applyProperties(cue, *created);
    return created;
}

void CueGroupProvider::applyCues(const std::map<int, Cue>& sourceCues,
                                 GuiTimecodeCueGroup& target) {
    for (const auto& [number, cue] : sourceCues)
        addNewCue(target, number, cue);
}

void CueGroupProvider::applyProperties(const CueGroup& source, GuiTimecodeCueGroup& target) {
    target.setName(QString::fromStdString(source.getName()));
    target.setIsActive(source.isActive());
}

void CueGroupProvider::applyProperties(const Cue& source, GuiTimecodeCue& target) {
    const std::optional<double>& time = source.getTimecode();
    // A cue without a time gets 0.0 and a false flag, which keeps it apart from a cue set to
    // exactly 0 seconds. If the frame rate is not known yet, refreshCueTimecodes sets the time
    // again later.
    target.setTimecode(time.value_or(0.0), frameRate_, dropFrame_, time.has_value());
    target.setLabel(QString::fromStdString(source.getLabel()));
    target.setIsActive(source.isActive());
    target.setTriggeredState(GuiTimecodeCue::fromSdk(source.getState()));
    target.setAction(GuiTimecodeCue::fromSdk(source.getAction()));
    target.setTransitionType(GuiTimecodeCue::fromSdk(source.getTransitionType()));
    target.setTransitionDuration(source.getTransitionDuration());
    assignCueMedia(target, urlToId(source.getMediaUrl()));
}

// A cue refers to a slot or a playlist but not both, so each branch clears the other one. An
// invalid id, another kind of id or a missing proxy clears both.
void CueGroupProvider::assignCueMedia(GuiTimecodeCue& cue, const MediaItemIdentifier& mediaId) {
    // The id is stored even if nothing can be resolved, because refreshCueMedias finds the cues to
    // update by it.
    cue.setMediaId(mediaId);
    const bool valid = isValid(mediaId);
    if (const auto* slot = std::get_if<SlotIdentifier>(&mediaId); valid && slot && proxy_) {
        cue.setPlaylist(nullptr);
        cue.setSlot(proxy_->mediaLibraryProvider()->slot(*slot));
    } else if (const auto* playlist = std::get_if<PlaylistIdentifier>(&mediaId);
               valid && playlist && proxy_) {
        cue.setSlot(nullptr);
        cue.setPlaylist(
            proxy_->playlistProvider()->playlist(static_cast<unsigned int>(playlist->playlist)));
    } else {
        cue.setSlot(nullptr);
        cue.setPlaylist(nullptr);
    }
}

void CueGroupProvider::refreshCueMedias(const MediaItemIdentifier& changedMediaId) {
    for (GuiTimecodeCueGroup* group : std::as_const(cueGroups_)) {
        for (GuiTimecodeCue* cue : group->cues()) {
            if (cue->mediaId() == changedMediaId)
                assignCueMedia(*cue, changedMediaId);
        }
    }
}

// Groups go first, so that cues of a group added in the same batch find their group object, and
// cue entries of a removed group are skipped.
void CueGroupProvider::handleMediaLibraryModifications(
    const tessarine::LibraryModifications& modifications) {
    handleCueGroupModifications(modifications.cueGroupModifications);
    handleCueModifications(modifications.cueModifications);
}

// An entry is used only for its type and number; names and flags are read from library_. A changed
// or added group that the library does not hold is therefore passed over.
void CueGroupProvider::handleCueGroupModifications(
    const std::vector<CueGroupModification>& modifications) {
    for (const CueGroupModification& modification : modifications) {
        const CueGroup* source = library_->cueGroups.find(static_cast<int>(modification.cueGroup));
        GuiTimecodeCueGroup* group = findCueGroup(modification.cueGroup);
        switch (modification.type) {
        case ModificationType::Removed:
            // A group removed and added again in one batch comes back with its addition,
            // which the batch reports after the removal.
            if (group) {
                // Deferred, since the pointer is still passed to the listeners two lines further
                // down.
                group->deleteLater();
                cueGroups_.remove(modification.cueGroup);
                Q_EMIT cueGroupRemoved(group);
            }
            break;
        case ModificationType::Changed:
            if (group && source) {
                applyProperties(*source, *group);
                Q_EMIT cueGroupChanged(group);
            }
            break;
        case ModificationType::Added:
            // The new group already brings all its cues from the library. If the batch also lists
            // one of them as added, handleCueModifications finds that cue present and replaces it.
            if (source)
                Q_EMIT cueGroupAdded(addNewCueGroup(modification.cueGroup, *source));
            break;
        default:
            // A kind that a newer client would know: the rest of the batch still counts.
            qWarning() << "Unhandled modification type!" << static_cast<int>(modification.type);
            break;
        }
    }
}

void CueGroupProvider::handleCueModifications(const std::vector<CueModification>& modifications) {
    for (const CueModification& modification : modifications) {
        GuiTimecodeCueGroup* group = findCueGroup(modification.cueGroup);
        const CueGroup* source = library_->cueGroups.find(static_cast<int>(modification.cueGroup));
        if (!group)
            continue;
        // Gives null if the library lacks the group or the cue. The pointer leads into the
        // library's own map, so it is used at once and not kept.
        const auto sourceCue = [&]() -> const Cue* {
            if (!source)
                return nullptr;
            const auto found = source->getCues().find(static_cast<int32_t>(modification.cue));
            return found == source->getCues().end() ? nullptr : &found->second;
        };
        switch (modification.type) {
        case ModificationType::Removed:
            // As for groups: one added again in the batch comes back with its addition.
            if (GuiTimecodeCue* cue = group->findCue(modification.cue)) {
                // The signal below still passes this pointer, so the cue has to outlive its
                // removal until the listeners have run.
                group->removeCue(cue);
                Q_EMIT cueRemoved(cue);
                // Adding or removing a cue alters the group's contents, so the group is reported
                // too; a mere change of a cue's values reports only the cue.
                Q_EMIT cueGroupChanged(group);
            }
            break;
        case ModificationType::Changed: {
            GuiTimecodeCue* cue = group->findCue(modification.cue);
            if (const Cue* changed = sourceCue(); cue && changed) {
                applyProperties(*changed, *cue);
                Q_EMIT cueChanged(cue);
            }
            break;
        }
        case ModificationType::Added:
            if (const Cue* added = sourceCue()) {
                // A cue already under this number is announced as removed before its successor is
                // created, so views do not show both.
                if (GuiTimecodeCue* replaced = group->findCue(modification.cue))
                    Q_EMIT cueRemoved(replaced);
                Q_EMIT cueAdded(addNewCue(*group, modification.cue, *added));
                Q_EMIT cueGroupChanged(group);
            }
            break;
        default:
            qWarning() << "Unhandled modification type!" << static_cast<int>(modification.type);
            break;
        }
    }
}

// Takes the rate and drop-frame flag from the selected source if it reports a rate, else from the
// show configuration. Without scene objects or a show configuration the current format stays.
void CueGroupProvider::updateTimecodeFormat() {
    if (!sceneObjects_)
        return;
    const auto show = sceneObjects_->showConfiguration();
    if (!show)
        return;
    const QString sourceName = show->timecodeSource();
    std::shared_ptr<GUITimecodeSource> source;
    if (sourceName == kLtcSource)
        source = sceneObjects_->ltcTimecodeSource();
    else if (sourceName == kGeneratorSource)
        source = sceneObjects_->generatorTimecodeSource();
    std::pair<double, bool> candidate;
    const Timecode current = source ? source->timecode() : Timecode{};
    // A rate of 0 means that the source has no usable format at the moment. With "analog0"
    // selected and reporting 25 without drop-frame, the candidate is {25, false}; at rate 0 the
    // configured format decides.
    if (source && current.frameRate != 0.0) {
        candidate = {current.frameRate, current.dropFrame};
    } else {
        const TimecodeFormat format = show->timecodeFormat();
        if (!toPair(format, candidate)) {
            qWarning() << "Unable to read FPS and drop-frame from the user configuration of "
                          "timecode format:"
                       << static_cast<int>(format);
            return;
        }
        qDebug() << "Using timecode format from ZRV configuration:" << static_cast<int>(format);
    }
    // Stops here when the format is the same, so that the cues are not rewritten for nothing.
    if (fuzzyEqual(candidate.first, frameRate_) && candidate.second == dropFrame_)
        return;
    qDebug() << "Timecode FPS changed from" << frameRate_ << "to" << candidate.first
             << "and drop-frame to" << (candidate.second ? "true" : "false");
    frameRate_ = candidate.first;
    dropFrame_ = candidate.second;
    refreshCueTimecodes();
}

// Runs on every timecode change of a source, so it compares first and leaves the costlier update
// for a difference. A difference in the source that is not selected does no harm, since the update
// reads the selected one.
void CueGroupProvider::handleTimecodeChange(const QString& sourceName) {
    if (!sceneObjects_)
        return;
    const auto source = sourceName == kLtcSource ? sceneObjects_->ltcTimecodeSource()
                                                 : sceneObjects_->generatorTimecodeSource();
    if (!source)
        return;
    const Timecode current = source->timecode();
    if (current.frameRate != frameRate_ || current.dropFrame != dropFrame_)
        updateTimecodeFormat();
}

// The seconds and the set flag are handed back as they are; only the rate and drop-frame flag they
// are shown with change.
void CueGroupProvider::refreshCueTimecodes() {
    qDebug() << "Refreshing cue timecodes...";
    for (GuiTimecodeCueGroup* group : std::as_const(cueGroups_)) {
        for (GuiTimecodeCue* cue : group->cues())
            cue->setTimecode(cue->getTimecodeSeconds(), frameRate_, dropFrame_,
                             cue->isTimecodeSet());
    }
}

// The numbers come from the event client and may name a cue that the mirror does not hold; such an
// event is logged and dropped.
void CueGroupProvider::handleCueTriggered(qsizetype cueGroupIndex, qsizetype cueIndex) {
    GuiTimecodeCueGroup* group = findCueGroup(cueGroupIndex);
    GuiTimecodeCue* cue = group ? group->findCue(cueIndex) : nullptr;
    if (!cue) {
        qWarning() << "Cue group" << cueGroupIndex << "cue" << cueIndex
                   << "triggered, but no instance was found";
        return;
    }
    Q_EMIT cue->triggered();
    Q_EMIT group->cueTriggered(cueIndex);
}

} // namespace tessarine

#include "moc_cuegroupprovider.cpp"
