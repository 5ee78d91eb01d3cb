#pragma once
// The context menu of one playlist in the playlists tab: Expand, Collapse, Rename and Remove.
// Closing it without Rename or Remove asks for the playlist to be selected again.
#include "common/vey_export.h"
#include "common/widgets/zvmenu.h"

namespace tessarine {

class ZvAction;

class VEY_EXPORT PlaylistsMenu : public ZvMenu {
    Q_OBJECT
public:
    explicit PlaylistsMenu(QWidget* parent = nullptr);

    // The menu takes name; its actions name + "-Expand-Action", "-Collapse-Action",
    // "-Rename-Action" and "-Remove-Action".
    void setObjectNames(const QString& name);
    void setPlaylistNumber(int playlistNumber);
    void setIsExpanded(bool expanded);
    void setEntryCount(int count);
    int playlistNumber() const;

    void doExpand();
    void doCollapse();
    void doRename();
    void doRemove();

Q_SIGNALS:
    void expandPlaylist(int playlistNumber);
    void collapsePlaylist(int playlistNumber);
    void renamePlaylist(int playlistNumber);
    void removePlaylist();
    void menuClosed(int playlistNumber);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int playlistNumber_ = -1;
    bool expanded_ = false;
    int entryCount_ = 0;
    bool keepSelection_ = false;
    ZvAction* expandAction_;
    ZvAction* collapseAction_;
    ZvAction* renameAction_;
    ZvAction* removeAction_;
};

} // namespace tessarine
