#pragma once
// The playlist panel of one feed on the player page: the feed's playlist editor and, for the
// preview feed, a tab bar that switches to the single-media page. A direct play or a slot
// dropped on the preview brings the single-media page to the front unless the operator has
// pinned the editor.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"
#include "util/playbackviewmode.h"

namespace tessarine {

class GUIFeed;
class MediaSlotPanel;
class NavigationBar;
class PlaylistEditor;
class StackedTabWidget;

class VEY_EXPORT PlaylistWidget : public ZvFrame {
    Q_OBJECT
public:
    PlaylistWidget(PlaybackViewMode mode, QWidget* parent = nullptr);
    ~PlaylistWidget() override;

    PlaybackViewMode mode() const { return mode_; }
    bool isPinned() const { return pinned_; }
    PlaylistEditor* editor() const { return editor_; }
    // Null on the program panel.
    MediaSlotPanel* singleMedia() const { return singleMedia_; }
    // The single-media page describes the media on that feed (its player's preview).
    void setFeed(GUIFeed* feed);

public Q_SLOTS:
    void handleEditorPinned(bool isPinned);
    void handleEntryDoubleClick();

private:
    void showTab(int tab);

    const PlaybackViewMode mode_;
    NavigationBar* navigationBar_ = nullptr;
    StackedTabWidget* pages_ = nullptr;
    PlaylistEditor* editor_ = nullptr;
    MediaSlotPanel* singleMedia_ = nullptr;
    bool pinned_ = false;
};

} // namespace tessarine
