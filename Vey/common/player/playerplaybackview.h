#pragma once
// The PLAYER page: the library panel beside one playback area per player of the server, in a
// horizontal splitter whose sizes are kept in the settings. Player panes follow the players
// under the object tree index the page is given: a player added at the server gets a pane
// bound to it, a removed one loses its pane. Media started from the library plays on the
// first player's preview. On a window too narrow for the library beside whole player panes,
// the library collapses until the operator opens it, and where even that is not enough the last
// player panes fold.
#include "common/widgets/zvsplitter.h"

#include <QtCore/QModelIndex>
#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>

#include <memory>
#include <vector>

class QLayout;

namespace tessarine {

class Collapse;
class PlayerWidget;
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

    // Whether the library makes way for the players where both do not fit (below): the main
    // window switches it on for a narrow window once it has started and its drawer has settled.
    void setLibraryMakesWay(bool makesWay);
    // The window changed its width: what the operator opened or folded is fitted afresh.
    void refitForWindow();
    WidgetMapper* mapper() const { return mapper_; }

Q_SIGNALS:
    void collectionEditRequested(int collectionNumber);

private Q_SLOTS:
    void handleMediaDirectPlay(QModelIndex index);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void addPlayerPane(QWidget* widget, const QModelIndex& index);
    // Whether the page fits its panes now, so that a pane may come in held back (hidden) until
    // the turn's fit places it.
    bool fitsPanes() const;
    // Once per turn of the event loop, however many panes came in it: the default sizes for
    // the panes there are, the saved sizes restored, the panes fitted.
    void arrangePanesLater();
    void arrangePanes();
    // Where the player panes would scroll sideways beside the open library, the library
    // collapses: the feeds come first; where they do not fit whole even then, the last player
    // panes fold to their strips. What was so closed opens again where it fits. Once anyone
    // else (the operator) has opened or closed the library or a player pane, the panes stay as
    // they are left, until the window's width changes.
    void fitPlayersBesideLibrary();
    // Marks the panes as the operator's, unless the page itself is fitting them.
    void leaveToOperator();
    bool wasFoldedToFit(const Collapse* pane) const;
    // Shows the first shown panes and hides the others (held back for lack of room). Where
    // some are held back, the open panes get their whole width and the strips theirs.
    void showPanes(const std::vector<int>& widths, size_t shown);
    static int paneFrameWidth(const Collapse* wrapper, const PlayerWidget* player);
    static PlayerWidget* playerOf(const Collapse* wrapper);

    MediaTimecodeWidget* library_ = nullptr;
    WidgetMapper* mapper_ = nullptr;
    // The mapper places nothing itself (every pane goes into the splitter as it is made), but
    // refuses to map without a layout, which a splitter does not have.
    std::unique_ptr<QLayout> unusedLayout_;
    QPersistentModelIndex root_;
    bool leftToOperator_ = false;
    bool libraryCollapsedToFit_ = false;
    // The player panes folded to make way, which open again where they fit.
    std::vector<QPointer<Collapse>> foldedToFit_;
    // Panes hidden because not even their strips had room beside the others.
    std::vector<QPointer<Collapse>> heldBack_;
    // Panes come in hidden since the last arrangement.
    std::vector<QPointer<Collapse>> arrived_;
    bool arrangeQueued_ = false;
    bool fitting_ = false;
    bool fittingStarted_ = false;
};

} // namespace tessarine
