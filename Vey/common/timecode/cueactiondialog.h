#pragma once
// Chooses what a timecode cue does when it fires: play media (a collection slot or a playlist)
// with a transition of a given length, or stop. The dialog sends nothing: it hands its result
// to whoever opened it.
#include "common/timecode/cueactionconfig.h"
#include "common/widgets/zvdialog.h"

namespace tessarine {

class DoubleEdit;
class MediaListing;
class NavigationBar;
class PlaylistsTab;
class StackedTabWidget;
class ZvDropdownMenu;
class ZvFrame;
class ZvLabel;

class VEY_EXPORT CueActionDialog : public ZvDialog {
    Q_OBJECT
public:
    CueActionDialog(const CueActionDialogConfig& config, QWidget* parent);

    // The action, transition and media as chosen so far.
    CueActionConfig workingCopy() const { return working_; }

Q_SIGNALS:
    void confirmed(tessarine::CueActionConfig result);

private Q_SLOTS:
    void handleConfirm();

private:
    QWidget* buildActionColumn();
    void buildTransitionColumn();
    void buildMediaPicker();
    void connectWorkingCopy();
    void selectInitialItems(const CueActionConfig& input);
    void preselectMedia();
    // Fits the dialog to what is shown after a change of action or transition.
    void fitToContent();
    void refreshView() const;
    bool isValidCueAction() const;
    QString selectedMediaText() const;

    CueActionConfig working_;
    ZvFrame* selectMediaFrame_ = nullptr;
    ZvLabel* selectedMediaLabel_ = nullptr;
    QWidget* transitionArea_ = nullptr;
    DoubleEdit* durationEdit_ = nullptr;
    ZvDropdownMenu* actionBox_ = nullptr;
    ZvDropdownMenu* transitionBox_ = nullptr;
    NavigationBar* mediaTabs_ = nullptr;
    StackedTabWidget* mediaPages_ = nullptr;
    MediaListing* collections_ = nullptr;
    PlaylistsTab* playlists_ = nullptr;
};

} // namespace tessarine
