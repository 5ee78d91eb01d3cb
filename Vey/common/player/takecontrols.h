#pragma once
// The middle column of a player's playback area: where the take starts (the preview's in point
// or its current position), the transition and its duration, whether the take swaps preview
// and program or copies the preview, and the TAKE button that sends it. The choices are saved
// as soon as they change, under one settings group that every bound player shares, and the
// button follows the progress of the program feed's running take.
#include "common/widgets/zvframe.h"

#include <QtCore/QString>

class QAbstractButton;
class QButtonGroup;

namespace tessarine {

class DoubleEdit;
class IconButton;
class Object;
class PropertiesMapper;
class PushButton;
class Scene;
class TakeButton;
class ZvLabel;
enum class TakeStartPoint : int32_t;
enum class TransitionType : int32_t;

class VEY_EXPORT TakeControls : public ZvFrame {
    Q_OBJECT
public:
    explicit TakeControls(QWidget* parent = nullptr);
    ~TakeControls() override;

    // Saves the choices under the old group, follows the player's program feed's take
    // progress and restores the choices of the new group. Neither is owned.
    void setObject(Object* player, Scene* scene);
    Object* player() const { return player_; }

    TransitionType transitionType() const;
    void setTransitionType(TransitionType type);
    TakeStartPoint startPoint() const;
    void setStartPoint(TakeStartPoint point);
    double transitionDuration() const;
    void setTransitionDuration(double seconds);
    // True when the take swaps preview and program, false when it copies the preview.
    bool mode() const;
    void setMode(bool swap);

    void saveButtonStates();
    void restoreButtonStates();
    // "Playback_default" while no player is bound; the one group of every bound player.
    QString getConfigGroup() const;
    void updateDurationEditReadOnlyState();
    void createButtons();

    TakeButton* takeButton() const { return take_; }
    DoubleEdit* durationEdit() const { return duration_; }

protected Q_SLOTS:
    void handleTake();
    void handleButtonChanged(QAbstractButton* button);
    void handleDurationChanged();

private:
    // The value of the checked button of each group; 0 with a warning when none is checked.
    int checkedStartPoint() const;
    int checkedTransition() const;
    // Another take controls' save changed the shared choices: shown here too, once the save
    // is over.
    void followSavedChoices();

    PropertiesMapper* mapper_ = nullptr;
    Scene* scene_ = nullptr;
    Object* player_ = nullptr;
    TakeButton* take_ = nullptr;
    IconButton* fromInpoint_ = nullptr;
    IconButton* fromCurrent_ = nullptr;
    IconButton* directCut_ = nullptr;
    IconButton* crossfade_ = nullptr;
    IconButton* dip_ = nullptr;
    DoubleEdit* duration_ = nullptr;
    ZvLabel* presetLabel_ = nullptr;
    PushButton* swap_ = nullptr;
    PushButton* copy_ = nullptr;
    QButtonGroup* startPointGroup_ = nullptr;
    QButtonGroup* transitionGroup_ = nullptr;
    QButtonGroup* presetGroup_ = nullptr;
    bool saving_ = false;
    bool restorePending_ = false;
};

} // namespace tessarine
