#pragma once
// The library panel of the player page: the media library above the timecode cue view, in a
// vertical splitter whose sizes are kept in the settings, under a "Library" title bar whose
// button asks the page to fold the panel away. The timecode pane shows only while the show
// has timecode enabled.
#include "common/widgets/zvframe.h"

namespace tessarine {

class IconButton;
class MediaPanelWidget;
class ZvSplitter;

class VEY_EXPORT MediaTimecodeWidget : public ZvFrame {
    Q_OBJECT
public:
    explicit MediaTimecodeWidget(QWidget* parent = nullptr);

    MediaPanelWidget* mediaPanel() const { return mediaPanel_; }
    // The timecode cue view.
    QWidget* timecodeView() const { return timecodeView_; }
    ZvSplitter* splitter() const { return splitter_; }

Q_SIGNALS:
    void collapse();
    void collectionEditRequested(int collectionNumber);

private Q_SLOTS:
    void handleTimecodeEnabledChanged() const;

private:
    IconButton* collapseButton_ = nullptr;
    MediaPanelWidget* mediaPanel_ = nullptr;
    QWidget* timecodeView_ = nullptr;
    int minimizedTimecodeHeight_ = 0;
    ZvSplitter* splitter_ = nullptr;
};

} // namespace tessarine
