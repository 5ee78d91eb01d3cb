/*
 * Works out a media state by asking three sources in turn: the program feed, the preview feed and
 * the metadata record. Apart from the last identifier seen in each feed, no state is stored: each
 * query reads the feeds, the library and the metadata provider afresh. Identifiers are turned into
 * URLs through the library's slots, since metadata and change announcements go by URL. Feed and
 * metadata signals end in mediaStateChanged, which carries only a URL, so a listener has to query
 * again for the new state.
 */
#include "common/media/mediastateprovider.h"

#include "common/media/abstractmedialibraryprovider.h"
#include "common/media/abstractmetadataprovider.h"
#include "common/media/guimediaslot.h"
#include "common/session/guifeed.h"

#include "glimvane/media/media_metadata.h"

#include <algorithm>

namespace tessarine {

namespace {

MediaItemIdentifier idOf(const GUIFeed* feed) {
    return feed ? feed->mediaId() : MediaItemIdentifier{};
}

// Values past the last real state are no answer.
MediaState atMostUnknown(MediaState state) { return std::min(state, MediaState::UnknownState); }

} // namespace

// Both last identifiers start from what the feeds hold now, so that the first feed change can
// already announce the media that leaves.
MediaStateProvider::MediaStateProvider(GUIFeed* preview, GUIFeed* program,
                                       AbstractPlaylistProvider* playlists,
                                       AbstractMediaLibraryProvider* library,
                                       AbstractMetadataProvider* metadata, QObject* parent)
    : QObject(parent), playlists_(playlists), library_(library), metadata_(metadata),
      previewFeed_(preview), programFeed_(program), previewLastId_(idOf(preview)),
      programLastId_(idOf(program)) {
    if (metadata_) {
        // Both signals end in one slot that takes just the URL, because a record that arrives and
        // one that is dropped equally mean "ask again".
        connect(metadata_, &AbstractMetadataProvider::metadataChanged, this,
                &MediaStateProvider::handleMetadataChanged);
        connect(metadata_, &AbstractMetadataProvider::metadataInvalidated, this,
                &MediaStateProvider::handleMetadataChanged);
    }
    if (program) {
        connect(program, &GUIFeed::mediaChanged, this,
                &MediaStateProvider::programMediaStateChanged);
        connect(program, &GUIFeed::stateChanged, this,
                &MediaStateProvider::programMediaStateChanged);
    }
    if (preview) {
        connect(preview, &GUIFeed::mediaChanged, this,
                &MediaStateProvider::previewMediaStateChanged);
        connect(preview, &GUIFeed::stateChanged, this,
                &MediaStateProvider::previewMediaStateChanged);
    }
}

MediaStateProvider::~MediaStateProvider() = default;

MediaState MediaStateProvider::mediaState(const MediaItemIdentifier& id) const {
    if (!isValid(id))
        return MediaState::UnknownState;
    // A feed that is missing or in no known play state yields UnknownState and is passed over,
    // even if it holds the media.
    const MediaState program = feedState(programFeed_, PlaybackViewMode::Program);
    if (program != MediaState::UnknownState && feedShows(programFeed_, id))
        return program;
    const MediaState preview = feedState(previewFeed_, PlaybackViewMode::Preview);
    if (preview != MediaState::UnknownState && feedShows(previewFeed_, id))
        return preview;
    return atMostUnknown(metadataMediaState(id));
}

MediaState MediaStateProvider::mediaState(const QUrl& mediaUrl) const {
    // A feed whose media has no slot has an empty URL too. Without this check an empty mediaUrl
    // would match such a feed and take over its state.
    if (mediaUrl.isEmpty())
        return MediaState::UnknownState;
    const MediaState program = programMediaState();
    if (program != MediaState::UnknownState && mediaUrl == programMediaUrl())
        return program;
    const MediaState preview = previewMediaState();
    if (preview != MediaState::UnknownState && mediaUrl == previewMediaUrl())
        return preview;
    return atMostUnknown(metadataMediaState(mediaUrl));
}

MediaState MediaStateProvider::programMediaState() const {
    return feedState(programFeed_, PlaybackViewMode::Program);
}

MediaState MediaStateProvider::previewMediaState() const {
    return feedState(previewFeed_, PlaybackViewMode::Preview);
}

// Does not look at the other feed: media that is only cued in preview gets its metadata state
// here, not a preview state.
MediaState MediaStateProvider::programMediaState(const MediaItemIdentifier& id) const {
    const MediaState state = programMediaState();
    if (state != MediaState::UnknownState && programFeed_ && programFeed_->mediaId() == id)
        return state;
    return metadataMediaState(id);
}

MediaState MediaStateProvider::previewMediaState(const MediaItemIdentifier& id) const {
    const MediaState state = previewMediaState();
    if (state != MediaState::UnknownState && previewFeed_ && previewFeed_->mediaId() == id)
        return state;
    return metadataMediaState(id);
}

// Goes from identifier to slot to URL, so an identifier for which the library finds no slot stays
// unknown.
MediaState MediaStateProvider::metadataMediaState(const MediaItemIdentifier& id) const {
    const std::shared_ptr<GuiMediaSlot> slot = library_ ? library_->slot(id) : nullptr;
    if (!slot)
        return MediaState::UnknownState;
    return metadataMediaState(slot->getUrl());
}

MediaState MediaStateProvider::metadataMediaState(const QUrl& mediaUrl) const {
    if (!metadata_)
        return MediaState::UnknownState;
    // A miss returns a null record and therefore UnknownState; the metadataChanged signal later
    // prompts listeners to ask again.
    return metadataToMediaState(metadata_->getMetadata(mediaUrl));
}

MediaState MediaStateProvider::metadataToMediaState(std::shared_ptr<MediaMetadata> metadata) {
    if (!metadata)
        return MediaState::UnknownState;
    // Lack of support is tested before the caveats, so an unsupported media with caveats is
    // NotPlayable.
    if (!metadata->supported)
        return MediaState::NotPlayable;
    return metadata->caveats.empty() ? MediaState::Playable : MediaState::PlayableWithCaveats;
}

QUrl MediaStateProvider::programMediaUrl() const { return feedMediaUrl(programFeed_); }

QUrl MediaStateProvider::previewMediaUrl() const { return feedMediaUrl(previewFeed_); }

QUrl MediaStateProvider::mediaUrl(MediaItemIdentifier id) const {
    const std::shared_ptr<GuiMediaSlot> slot = library_ ? library_->slot(id) : nullptr;
    return slot ? slot->getUrl() : QUrl();
}

bool MediaStateProvider::isPlayingState(MediaState state) {
    // Relies on the program and preview states lying side by side in the enum, with the metadata
    // states outside that range.
    return state >= MediaState::ProgramPlay && state <= MediaState::PreviewStop;
}

MediaState MediaStateProvider::sourcePlayStateToMediaState(SourcePlayState state,
                                                           PlaybackViewMode mode) {
    // The play state is used as an offset: 1 becomes 1 for Program and 1 + 3 = 4 for Preview.
    // Without the range check a value of 3 in Program would pass for the first preview state.
    const int value = static_cast<int>(state);
    if (value < 0 || value > 2)
        return MediaState::UnknownState;
    switch (mode) {
    case PlaybackViewMode::Program: return static_cast<MediaState>(value);
    case PlaybackViewMode::Preview: return static_cast<MediaState>(value + 3);
    }
    return MediaState::UnknownState;
}

MediaState MediaStateProvider::feedState(const GUIFeed* feed, PlaybackViewMode mode) {
    return feed ? sourcePlayStateToMediaState(feed->state(), mode) : MediaState::UnknownState;
}

// A slot also counts as shown when the feed plays a playlist entry that points to it.
bool MediaStateProvider::feedShows(const GUIFeed* feed, const MediaItemIdentifier& id) const {
    if (!feed)
        return false;
    const MediaItemIdentifier shown = feed->mediaId();
    if (shown == id)
        return true;
    // Only a slot identifier can match indirectly. A playlist entry has to be the very one shown,
    // even if another entry points to the same slot.
    const auto* slot = std::get_if<SlotIdentifier>(&id);
    if (!slot || !library_ || !isValid(id))
        return false;
    const std::optional<SlotIdentifier> resolved = library_->resolveSlotId(shown);
    return resolved && *resolved == *slot;
}

QUrl MediaStateProvider::feedMediaUrl(const GUIFeed* feed) const {
    return feed ? mediaUrl(feed->mediaId()) : QUrl();
}

void MediaStateProvider::handleMetadataChanged(QUrl mediaUrl) {
    Q_EMIT mediaStateChanged(mediaUrl);
}

// The media that left the feed first, then the one that entered it (the same one twice for a
// play, pause or stop).
void MediaStateProvider::announceFeedChange(const GUIFeed* feed, MediaItemIdentifier& lastId) {
    // The feed has already moved on when its signal arrives, so the media that left is known only
    // from lastId. Going from A to B announces A, stores B, then announces B.
    if (isValid(lastId))
        Q_EMIT mediaStateChanged(mediaUrl(lastId));
    lastId = idOf(feed);
    if (isValid(lastId))
        Q_EMIT mediaStateChanged(mediaUrl(lastId));
}

void MediaStateProvider::programMediaStateChanged() {
    // The guarded pointer turns null once the feed is destroyed, and idOf then supplies a default
    // identifier.
    announceFeedChange(programFeed_, programLastId_);
}

void MediaStateProvider::previewMediaStateChanged() {
    announceFeedChange(previewFeed_, previewLastId_);
}

} // namespace tessarine
