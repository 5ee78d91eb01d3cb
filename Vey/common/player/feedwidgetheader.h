#pragma once
// The strip above a feed panel: "Preview" or "Program", the address and the name of the media
// on the feed and, on the program feed, the media's duration (or "Infinite") and the mute
// button.
#include "common/widgets/zvframe.h"

#include "util/playbackviewmode.h"

#include <memory>

class QHBoxLayout;
class QStackedWidget;

namespace tessarine {

class ElidedLabel;
class MuteButton;
class PushButton;
class TimecodeDisplay;
class ZvLabel;

class VEY_EXPORT FeedWidgetHeader : public ZvFrame {
    Q_OBJECT
    Q_PROPERTY(bool hasInfiniteDuration READ hasInfiniteDuration WRITE setHasInfiniteDuration NOTIFY
                   hasInfiniteDurationChanged FINAL)
public:
    FeedWidgetHeader(PlaybackViewMode mode, QWidget* parent = nullptr);
    ~FeedWidgetHeader() override;

    // "2-14:" for collection 2, slot 14; "3.0:" for entry 3 of a playlist; empty otherwise.
    void setMediaAddress(const QString& address);
    void setMediaName(const QString& name);
    TimecodeDisplay* duration() const { return duration_; }
    bool hasInfiniteDuration() const { return hasInfiniteDuration_; }
    void setHasInfiniteDuration(bool infinite);
    void refreshDurationComponents();

    void initLockButton();
    void initSyncButton();
    void initKeyboardButton();

    // Null on the preview feed.
    MuteButton* muteButton() const { return mute_; }
    ZvLabel* mediaAddressLabel() const { return mediaAddress_; }
    ElidedLabel* mediaNameLabel() const { return mediaName_; }

Q_SIGNALS:
    void locked(bool isLocked);
    void hasInfiniteDurationChanged();

private:
    PlaybackViewMode mode_;
    QHBoxLayout* layout_ = nullptr;
    ZvLabel* modeName_ = nullptr;
    ZvLabel* mediaAddress_ = nullptr;
    ElidedLabel* mediaName_ = nullptr;
    TimecodeDisplay* duration_ = nullptr;
    // Owns the duration display where no stack takes it (the preview feed).
    std::unique_ptr<TimecodeDisplay> unplacedDuration_;
    ZvLabel* durationTitle_ = nullptr;
    ZvLabel* infiniteLabel_ = nullptr;
    QStackedWidget* durationStack_ = nullptr;
    MuteButton* mute_ = nullptr;
    PushButton* lock_ = nullptr;
    PushButton* sync_ = nullptr;
    PushButton* keyboard_ = nullptr;
    bool hasInfiniteDuration_ = false;
};

} // namespace tessarine
