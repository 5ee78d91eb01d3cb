#pragma once
// The playback area of one player: the preview column (preview feed panel over the preview
// playlist panel), the take controls in the middle and the program column (program feed panel
// over the program playlist panel). The player page makes one per player through its widget
// mapper and binds it to the player's scene object. Where the pane is narrower or lower than
// the columns need, it scrolls.
#include "common/config/configurationoption.h"
#include "common/widgets/fontsize.h"
#include "common/widgets/zvframe.h"

#include <QtCore/QVariant>

class QHBoxLayout;
class QScrollArea;

namespace tessarine {

class FeedWidget;
class Object;
class PlaylistWidget;
class Scene;
class TakeControls;
class ZvSplitter;

class VEY_EXPORT PlayerWidget : public ZvFrame {
    Q_OBJECT
public:
    Q_INVOKABLE explicit PlayerWidget(QWidget* parent);
    Q_INVOKABLE PlayerWidget();
    ~PlayerWidget() override;

    // Binds each feed panel to the player's child of its name (possibly null) and the take
    // controls to the player.
    void setObject(Object* player, Scene* scene);

    // The columns are made when the pane is first shown unfolded, a part per turn of the event
    // loop, or whole on first use of any of them: a pane folded to its strip, as most are on a
    // server of many players, never pays for them.
    FeedWidget* previewFeed() const { return columns().previewFeed_; }
    FeedWidget* programFeed() const { return columns().programFeed_; }
    TakeControls* takeControls() const { return columns().takeControls_; }
    PlaylistWidget* previewPlaylist() const { return columns().previewPlaylist_; }
    PlaylistWidget* programPlaylist() const { return columns().programPlaylist_; }
    ZvSplitter* previewSplitter() const { return columns().previewSplitter_; }
    ZvSplitter* programSplitter() const { return columns().programSplitter_; }
    bool hasColumns() const { return partsMade_ == kColumnParts; }
    // What is still missing of the columns, made at once.
    void makeColumns();
    // The columns made a part per turn, before those of any other pane; columnsMade() tells
    // when they are whole.
    void makeColumnsFirst();

    // The width at which the pane shows its columns whole, without scrolling sideways: with
    // every feed row whole, or with the feeds narrow (rows folded, digits a little smaller).
    int columnsWidth() const { return columnsWidth(narrowFeeds_); }
    int columnsWidth(bool narrowFeeds) const;
    // Narrow feeds only where the page has no room for whole ones: beside the Units drawer on
    // the least window.
    void setNarrowFeeds(bool narrow);
    bool hasNarrowFeeds() const { return narrowFeeds_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

Q_SIGNALS:
    void columnsMade();

protected:
    void showEvent(QShowEvent* event) override;

private:
    friend class ColumnQueue;
    static constexpr int kColumnParts = 4;

    const PlayerWidget& columns() const;
    // Makes the next part of the columns; true once they are whole.
    bool makeNextPart();
    void bindColumns();

    Object* player_ = nullptr;
    Scene* scene_ = nullptr;
    bool bound_ = false;
    bool columnsQueued_ = false;
    int partsMade_ = 0;
    // Hidden while the columns are made, shown once they are whole.
    bool contentHeld_ = false;
    FeedWidget* previewFeed_ = nullptr;
    FeedWidget* programFeed_ = nullptr;
    TakeControls* takeControls_ = nullptr;
    PlaylistWidget* previewPlaylist_ = nullptr;
    PlaylistWidget* programPlaylist_ = nullptr;
    ZvSplitter* previewSplitter_ = nullptr;
    ZvSplitter* programSplitter_ = nullptr;
    QWidget* content_ = nullptr;
    QHBoxLayout* contentLayout_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    bool narrowFeeds_ = false;

    int leastColumnWidth(bool narrowFeeds) const;
    void fitColumns();
};

} // namespace tessarine
