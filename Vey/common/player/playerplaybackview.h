#pragma once
// The PLAYER page: the library panel beside one playback area per player of the server, in a
// horizontal splitter whose sizes are kept in the settings. Player panes follow the players
// under the object tree index the page is given: a player added at the server gets a pane
// bound to it, a removed one loses its pane. Media started from the library plays on the
// first player's preview.
#include "common/widgets/zvsplitter.h"

#include <QtCore/QModelIndex>

#include <memory>

class QLayout;

namespace tessarine {

class MediaTimecodeWidget;
class WidgetMapper;

class VEY_EXPORT PlayerPlaybackView : public ZvSplitter {
    Q_OBJECT
public:
    explicit PlayerPlaybackView(QWidget* parent = nullptr);
    ~PlayerPlaybackView() override;

    // One player pane per child row of root (the object tree model's "/device/players").
    void setModel(const QModelIndex& root);

    MediaTimecodeWidget* libraryPanel() const { return library_; }
    WidgetMapper* mapper() const { return mapper_; }

Q_SIGNALS:
    void collectionEditRequested(int collectionNumber);

private Q_SLOTS:
    void handleMediaDirectPlay(QModelIndex index);

private:
    void addPlayerPane(QWidget* widget, const QModelIndex& index);

    MediaTimecodeWidget* library_ = nullptr;
    WidgetMapper* mapper_ = nullptr;
    // The mapper places nothing itself (every pane goes into the splitter as it is made), but
    // refuses to map without a layout, which a splitter does not have.
    std::unique_ptr<QLayout> unusedLayout_;
};

} // namespace tessarine
