#pragma once
// The controls of the one media item (a collection slot) that the preview feed plays: adds it
// to the end of a playlist chosen from a drop-down, and shows the edits of such media (in and
// out point, scale and crop, fades) as disabled controls. The add-to-playlist area hides while
// the preview plays a playlist, and the add button is disabled while it plays no media.
#include "common/vey_export.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QString>

class QStackedWidget;
class QSortFilterProxyModel;

namespace tessarine {

class FeedModel;
class LinkingButton;
class PlaylistEditorModel;
class PushButton;
class ZvDropdownMenu;
class ZvLabel;

class VEY_EXPORT SingleMediaControls : public ZvFrame {
    Q_OBJECT
public:
    explicit SingleMediaControls(QWidget* parent = nullptr);
    ~SingleMediaControls() override;

    // The media URL that the add button would add; empty while the preview plays no media.
    QString currentMediaUrl() const { return mediaUrl_; }

protected Q_SLOTS:
    void onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                       const QList<int>& roles);
    void changeMediaUrl();

private Q_SLOTS:
    void handleFadeInCurve();
    void handleFadeOutCurve();
    void handleAddToPlaylist();
    void handleAddMediaToPlaylist(int index);

private:
    void initButtons();
    void initLabels();
    void initDropdowns();
    void initSubLayouts();
    void initFadeLayout();
    PushButton* initResetButton(const QString& toolTip);
    PushButton* initFadeCurveButton(const QString& toolTip);
    ZvDropdownMenu* initFadeDropDown();
    void toggleFadeLabel(ZvLabel* label, bool logarithmic);
    void showAddButton();

    FeedModel* feedModel_ = nullptr;
    QString mediaUrl_;
    // The one model through which media is added, pointed at the chosen playlist each time.
    PlaylistEditorModel* addModel_ = nullptr;
    QSortFilterProxyModel* playlists_ = nullptr;

    QStackedWidget* addArea_ = nullptr;
    PushButton* addButton_ = nullptr;
    ZvDropdownMenu* playlistChooser_ = nullptr;

    ZvLabel* inPointLabel_ = nullptr;
    ZvLabel* outPointLabel_ = nullptr;
    ZvLabel* scaleCropLabel_ = nullptr;
    ZvLabel* fadeInLabel_ = nullptr;
    ZvLabel* fadeOutLabel_ = nullptr;
    ZvLabel* fadeInCurveLabel_ = nullptr;
    ZvLabel* fadeOutCurveLabel_ = nullptr;

    ZvDropdownMenu* inPoint_ = nullptr;
    ZvDropdownMenu* outPoint_ = nullptr;
    ZvDropdownMenu* scaleCrop_ = nullptr;
    ZvDropdownMenu* fadeIn_ = nullptr;
    ZvDropdownMenu* fadeOut_ = nullptr;

    PushButton* clearInPoint_ = nullptr;
    PushButton* clearOutPoint_ = nullptr;
    PushButton* clearFadeIn_ = nullptr;
    PushButton* clearFadeOut_ = nullptr;
    PushButton* fadeInCurve_ = nullptr;
    PushButton* fadeOutCurve_ = nullptr;
    LinkingButton* linkFades_ = nullptr;

    QLayout* editsLayout_ = nullptr;
    QLayout* fadeLayout_ = nullptr;
};

} // namespace tessarine
