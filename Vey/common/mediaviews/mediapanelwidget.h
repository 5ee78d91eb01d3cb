#pragma once
// The "Media Library" panel of the player page: a "Collections" tab with the media listing and a
// "Playlists" tab with the editable playlists tab.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

namespace tessarine {

class MediaListing;
class NavigationBar;
class PlaylistsTab;
class StackedTabWidget;

class VEY_EXPORT MediaPanelWidget : public ZvFrame {
    Q_OBJECT
public:
    explicit MediaPanelWidget(QWidget* parent = nullptr);

    NavigationBar* navigationBar() const { return navigationBar_; }
    StackedTabWidget* pages() const { return pages_; }
    MediaListing* collections() const { return collections_; }
    PlaylistsTab* playlists() const { return playlists_; }

Q_SIGNALS:
    void collectionEditRequested(int collectionNumber);

public Q_SLOTS:
    void handleTabChange(int tab);

private:
    NavigationBar* navigationBar_;
    StackedTabWidget* pages_;
    MediaListing* collections_;
    PlaylistsTab* playlists_;
};

} // namespace tessarine
