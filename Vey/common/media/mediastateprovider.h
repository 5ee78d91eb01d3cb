#pragma once
// Tells for any media whether it is on air in the program feed, cued in the preview feed, or
// only playable, playable with caveats, not playable or unknown (from its metadata), and
// announces per media URL when that answer may have changed. A media that leaves a feed is
// announced before the one that enters it.
#include "common/media/mediadatapointers.h"
#include "common/vey_export.h"
#include "util/mediastate.h"
#include "util/playbackviewmode.h"

#ifndef Q_MOC_RUN
#include "glimvane/media/media_identifiers.h"
#include "glimvane/playback/playbackenums.h"
#endif

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QUrl>

namespace tessarine {

class AbstractMediaLibraryProvider;
class AbstractMetadataProvider;
class AbstractPlaylistProvider;
class GUIFeed;

class VEY_EXPORT MediaStateProvider : public QObject {
    Q_OBJECT
public:
    // The feeds may be null (then they show nothing); the providers are not owned and must
    // outlive this one.
    MediaStateProvider(GUIFeed* preview, GUIFeed* program, AbstractPlaylistProvider* playlists,
                       AbstractMediaLibraryProvider* library, AbstractMetadataProvider* metadata,
                       QObject* parent = nullptr);
    ~MediaStateProvider() override;

    // On air in program wins over cued in preview, which wins over the metadata's judgement.
    MediaState mediaState(const MediaItemIdentifier& id) const;
    MediaState mediaState(const QUrl& mediaUrl) const;

    MediaState programMediaState() const;
    MediaState previewMediaState() const;
    // These compare identifiers only: a slot on air through a playlist entry is not matched.
    MediaState programMediaState(const MediaItemIdentifier& id) const;
    MediaState previewMediaState(const MediaItemIdentifier& id) const;
    MediaState metadataMediaState(const MediaItemIdentifier& id) const;
    // Asks the metadata provider, which starts a request on a miss.
    MediaState metadataMediaState(const QUrl& mediaUrl) const;
    // Unknown for a null record.
    static MediaState metadataToMediaState(std::shared_ptr<MediaMetadata> metadata);

    QUrl programMediaUrl() const;
    QUrl previewMediaUrl() const;
    QUrl mediaUrl(MediaItemIdentifier id) const;

    static bool isPlayingState(MediaState state);
    static MediaState sourcePlayStateToMediaState(SourcePlayState state, PlaybackViewMode mode);

Q_SIGNALS:
    void mediaStateChanged(QUrl mediaUrl);

private Q_SLOTS:
    void handleMetadataChanged(QUrl mediaUrl);
    void programMediaStateChanged();
    void previewMediaStateChanged();

private:
    // The feed's state in mode's range, or UnknownState without a feed or a known play state.
    static MediaState feedState(const GUIFeed* feed, PlaybackViewMode mode);
    bool feedShows(const GUIFeed* feed, const MediaItemIdentifier& id) const;
    QUrl feedMediaUrl(const GUIFeed* feed) const;
    void announceFeedChange(const GUIFeed* feed, MediaItemIdentifier& lastId);

    AbstractPlaylistProvider* playlists_;
    AbstractMediaLibraryProvider* library_;
    AbstractMetadataProvider* metadata_;
    QPointer<GUIFeed> previewFeed_;
    QPointer<GUIFeed> programFeed_;
    MediaItemIdentifier previewLastId_;
    MediaItemIdentifier programLastId_;
};

} // namespace tessarine
