#pragma once
// The strip under a feed panel: the volume button with its popup and, after "Media end
// action:", the end action buttons.
#include "common/widgets/zvframe.h"

#include "util/playbackviewmode.h"

#include <memory>
#include <vector>

class QBoxLayout;

namespace tessarine {

class EndActionWidget;
class PushButton;
class VolumeControlPopup;
class ZvLabel;

class VEY_EXPORT FeedWidgetFooter : public ZvFrame {
    Q_OBJECT
public:
    FeedWidgetFooter(PlaybackViewMode mode, QWidget* parent = nullptr);
    ~FeedWidgetFooter() override;

    // Names the footer name, the volume button name + "-Volume" and the end action buttons
    // after name + "-EndAction".
    void setObjectNames(const QString& name);
    EndActionWidget* endAction() const { return endAction_; }
    VolumeControlPopup* volumeControlPopup() const { return volumePopup_; }
    PushButton* volumeButton() const { return volume_; }
    QSize sizeHint() const override;
    // The volume button over the end action where the feed is too narrow for both in a row.
    QSize minimumSizeHint() const override;
    bool isFolded() const { return folded_; }
    // The least width with the volume button beside the end action.
    int oneRowWidth() const;
    void initButtons();
    void setButtonSizes(PushButton* button);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void openVolumePopup();

    PlaybackViewMode mode_;
    QBoxLayout* layout_ = nullptr;
    bool folded_ = false;
    PushButton* volume_ = nullptr;
    // Made with their looks but placed nowhere: they only count in the size hint.
    std::unique_ptr<PushButton> fade_;
    std::vector<std::unique_ptr<PushButton>> insertButtons_;
    VolumeControlPopup* volumePopup_ = nullptr;
    ZvLabel* endActionLabel_ = nullptr;
    EndActionWidget* endAction_ = nullptr;
};

} // namespace tessarine
