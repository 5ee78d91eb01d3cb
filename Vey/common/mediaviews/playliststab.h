#pragma once
// Every playlist of the server's media library as an accordion of rows; in its editable form a
// bar above the list creates, edits and removes playlists. The media panel shows the editable,
// draggable tab; the cue action dialog a read-only one to pick a playlist from.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QModelIndex>
#include <QtCore/QSet>

class QSortFilterProxyModel;

namespace tessarine {

class PlaylistsControls;
class PlaylistsMenu;
class PlaylistsView;

struct PlaylistTabConfig {
    // Rows offer their name editor and the controls bar is made.
    bool editingEnabled = true;
    // Rows may be dragged out.
    bool dragEnabled = true;
};

class VEY_EXPORT PlaylistsTab : public ZvFrame {
    Q_OBJECT
public:
    PlaylistsTab(QWidget* parent, PlaylistTabConfig config);

    void clearSelection() const;
    void selectPlaylist(int playlistNumber);

    PlaylistsView* view() const;
    PlaylistsMenu* menu() const;
    // Null in the read-only tab.
    PlaylistsControls* controls() const;

public Q_SLOTS:
    void displayContextMenu(int playlistNumber);
    void handleNewPlaylistRequested(int playlistNumber);
    void handlePlaylistRowsInserted(const QModelIndex& parent, int first, int last);

Q_SIGNALS:
    void playlistSelected(int playlistNumber);
    void playlistUnselected(int playlistNumber);

private:
    QSortFilterProxyModel* proxy_;
    PlaylistsView* view_;
    // Made without a parent: a popup of its own, deleted with the tab.
    std::unique_ptr<PlaylistsMenu> menu_;
    PlaylistsControls* controls_ = nullptr;
    // Playlists this tab asked the server to create whose rows have not appeared yet.
    QSet<int> requestedPlaylists_;
};

} // namespace tessarine
