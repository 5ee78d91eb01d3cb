#pragma once
// The panel of one feed of one player on the player page: header, live picture, timecodes,
// seek slider, still-image duration, in and out points, transport buttons and footer, all
// bound to the feed. Edits of in point, out point, still-image duration and mute become server
// commands, and media dropped on the picture plays on this player's feed.
#include "common/widgets/zvframe.h"

#include "util/playbackviewmode.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QUrl>

#include <memory>

class QVBoxLayout;

namespace tessarine {

class DurationEditWidget;
class EndpointTimecodes;
class FeedModel;
class FeedWidgetFooter;
class FeedWidgetHeader;
class FeedWidgetSource;
class GUIFeed;
class GuiMediaItem;
class GuiMediaSlot;
class GuiPlaylist;
class GuiPlaylistEntry;
class MediaLibraryProvider;
class Object;
class ObjectModelMapper;
class PlaybackControls;
class PlaybackPreview;
class PlaybackTimecodes;
class PlaylistEditorModel;
class PropertiesMapper;
class Scene;
class SeekSlider;
class ServerLinkState;
struct MediaMetadata;

class VEY_EXPORT FeedWidget : public ZvFrame {
    Q_OBJECT
    Q_PROPERTY(bool isResourceConstrained READ isResourceConstrained WRITE setIsResourceConstrained
                   NOTIFY isResourceConstrainedChanged)
public:
    FeedWidget(PlaybackViewMode mode, QWidget* parent = nullptr);
    ~FeedWidget() override;

    // Binds the panel to the feed object: its properties, its transport, its mute path and its
    // picture, and the feed's wrapper and model (the session's for the first player's feeds,
    // its own for any other player's).
    void setObject(Object* feed, Scene* scene);

    QSize sizeHint() const override;
    // The least width at which no row folds and the digits keep their whole size; the least
    // width (minimumSizeHint) folds the transport and the footer and shrinks the digits.
    int wholeRowsWidth() const;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // Narrower than its whole rows, the feed gives its rows the inner side margins' room too.
    void resizeEvent(QResizeEvent* event) override;

public:
    bool isResourceConstrained() const { return isResourceConstrained_; }
    // Only a preview panel is ever constrained; a program panel ignores it.
    void setIsResourceConstrained(bool constrained);
    bool hasValidMedia() const { return hasValidMedia_; }
    // Enables the transport buttons and the seek slider exactly when valid (and the server
    // link is up).
    void setHasValidMedia(bool valid);
    // False while there is no server: the panel then shows an empty feed with its controls off.
    bool isServerLinked() const;

    void updateMediaAddress();
    void resetEndPoints() const;

    // Empty when the feed plays no slot or entry of the library.
    QUrl getPlayedSlotUrl() const;
    std::shared_ptr<MediaMetadata> getMediaMetadata() const;

    void dropSlot(PlaylistEditorModel* editor, std::shared_ptr<GuiMediaSlot> slot) const;
    void dropPlaylist(PlaylistEditorModel* editor,
                      std::shared_ptr<const GuiPlaylist> playlist) const;
    void dropPlaylistEntry(PlaylistEditorModel* editor,
                           std::shared_ptr<const GuiPlaylistEntry> entry) const;
    void dropCollection();

    PlaybackViewMode mode() const { return mode_; }
    // The player whose feed the panel shows: 0 until bound to another player's feed, -1 when
    // bound to an object that is no player's feed.
    int playerIndex() const { return playerIndex_; }
    FeedModel* feedModel() const;
    GUIFeed* feed() const;
    const QString& mediaAddress() const { return mediaAddress_; }

    FeedWidgetHeader* header() const { return header_; }
    PlaybackPreview* preview() const { return preview_; }
    PlaybackTimecodes* playbackTimecodes() const { return timecodes_; }
    EndpointTimecodes* endpointTimecodes() const { return endpoints_; }
    SeekSlider* seekSlider() const { return seekSlider_; }
    PlaybackControls* playbackControls() const { return controls_; }
    FeedWidgetFooter* footer() const { return footer_; }
    DurationEditWidget* durationEdit() const { return durationEdit_; }

Q_SIGNALS:
    void mediaAddressPlaylist(int playlistNumber);
    void dropObjectReceived(std::shared_ptr<tessarine::GuiMediaItem> obj);
    void isResourceConstrainedChanged();
    void stillImageDurationChanged(double durationSeconds, bool isInfinite);

public Q_SLOTS:
    void refreshPlaybackControls() const;

private Q_SLOTS:
    void onPlaybackDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                               const QList<int>& roles);
    void handleInpointSet(double timecode) const;
    void handleOutpointSet(double timecode) const;
    void handlePlaylistReset();
    void handleDragAndDrop(std::shared_ptr<tessarine::GuiMediaItem> obj) const;
    void handleMediaChanged() const;
    void handleMetadataChanged(QUrl mediaUrl,
                               std::shared_ptr<tessarine::MediaMetadata> metadata) const;
    void handleDurationChanged();
    void handleStateChanged() const;

private:
    QVBoxLayout* rows_ = nullptr;
    // Follows the source's wrapper and model from here on and shows what they hold now.
    void bindSource(std::unique_ptr<FeedWidgetSource> source);
    // Everything the source's model and wrapper hold now, as their changes would show it.
    void showFeed();
    // The feed as gone with its server: no media, picture, times or state; controls off.
    void showNoFeed();
    void onServerLinkChanged(bool linked);
    // The footer (volume, end action) and the mute button: on exactly while linked.
    void enableLinkedControls(bool linked);
    void showMediaName(const QString& name);
    // Whether the panel is bound to a player's feed; warns when not.
    bool hasPlayer() const;
    void setFocusProperty(const QVariant& value);

    PlaybackViewMode mode_;
    std::unique_ptr<FeedWidgetSource> source_;
    std::unique_ptr<ObjectModelMapper> modelMapper_;
    PropertiesMapper* propertiesMapper_ = nullptr;
    ServerLinkState* link_ = nullptr;
    MediaLibraryProvider* mediaLibraryProvider_ = nullptr;
    FeedWidgetHeader* header_ = nullptr;
    PlaybackPreview* preview_ = nullptr;
    PlaybackTimecodes* timecodes_ = nullptr;
    EndpointTimecodes* endpoints_ = nullptr;
    DurationEditWidget* durationEdit_ = nullptr;
    PlaybackControls* controls_ = nullptr;
    FeedWidgetFooter* footer_ = nullptr;
    SeekSlider* seekSlider_ = nullptr;
    QString mediaAddress_;
    int playerIndex_ = 0;
    bool hasValidMedia_ = true;
    bool isResourceConstrained_ = false;
};

} // namespace tessarine
