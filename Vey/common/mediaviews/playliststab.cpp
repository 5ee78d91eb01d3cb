/*
 * Joins the playlist library, the list of rows, the context menu and, in the editable form, the
 * controls bar. The tab does little itself: it sorts the session's model by number through a proxy
 * and connects the parts, so that selections flow from the view to the bar and menu choices flow
 * back to the view. It also remembers the playlists requested through the bar and opens the name
 * editor when one of their rows arrives.
 */
#include "common/mediaviews/playliststab.h"

#include "common/mediaviews/playlistlibrarycolumns.h"

#include "common/mediaviews/playlistscontrols.h"
#include "common/mediaviews/playlistsmenu.h"
#include "common/mediaviews/playlistsview.h"
#include "common/models/playlistlibrarymodel.h"
#include "common/session/session.h"

#include <QtCore/QDebug>
#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QCursor>
#include <QtWidgets/QVBoxLayout>

namespace tessarine {

PlaylistsTab::PlaylistsTab(QWidget* parent, PlaylistTabConfig config)
    : ZvFrame(parent), proxy_(new QSortFilterProxyModel(this)), view_(new PlaylistsView(this)),
      menu_(std::make_unique<PlaylistsMenu>()) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(6);

    proxy_->setSourceModel(Session::instance()->playlistLibraryModel());
    // Sorted in the proxy, so the session's shared model keeps its own order; row numbers used in
    // this class are proxy rows.
    proxy_->sort(playlistcolumns::kNumber, Qt::AscendingOrder);

    // Must come before setModel, which builds the rows at once and derives their object names from
    // the view's name.
    view_->setObjectNames(QStringLiteral("mediaPanelWidget-playlists-list"));
    view_->setModel(proxy_);
    view_->setEditingEnabled(config.editingEnabled);
    view_->setDragEnabled(config.dragEnabled);
    menu_->setObjectNames(QStringLiteral("playlists-contextmenu"));

    // Queued: the view rebuilds its rows on the same signal, directly, before this runs.
    connect(proxy_, &QAbstractItemModel::rowsInserted, this,
            &PlaylistsTab::handlePlaylistRowsInserted, Qt::QueuedConnection);
    connect(view_, &PlaylistsView::displayContextMenu, this, &PlaylistsTab::displayContextMenu);
    // Cancelling the menu and cancelling the removal dialog both end in reselectPlaylist, which
    // the view passes on to its rows.
    connect(menu_.get(), &PlaylistsMenu::menuClosed, view_, &PlaylistsView::reselectPlaylist);
    connect(menu_.get(), &PlaylistsMenu::renamePlaylist, view_, &PlaylistsView::renamePlaylist);
    connect(menu_.get(), &PlaylistsMenu::expandPlaylist, view_, &PlaylistsView::expandPlaylist);
    connect(menu_.get(), &PlaylistsMenu::collapsePlaylist, view_, &PlaylistsView::collapsePlaylist);

    // The read-only tab skips this block, so controls_ stays null there and callers of controls()
    // have to check it.
    if (config.editingEnabled) {
        controls_ = new PlaylistsControls(this);
        layout->addWidget(controls_);
        connect(controls_, &PlaylistsControls::newPlaylistRequested, this,
                &PlaylistsTab::handleNewPlaylistRequested);
        connect(view_, &PlaylistsView::playlistSelected, controls_,
                &PlaylistsControls::playlistSelected);
        connect(view_, &PlaylistsView::playlistUnselected, controls_,
                &PlaylistsControls::playlistUnselected);
        connect(controls_, &PlaylistsControls::operationCancelled, view_,
                &PlaylistsView::reselectPlaylist);
        connect(controls_, &PlaylistsControls::editPlaylist, view_,
                &PlaylistsView::handlePlaylistEdit);
        connect(controls_, &PlaylistsControls::displayContextMenu, this,
                &PlaylistsTab::displayContextMenu);
        connect(menu_.get(), &PlaylistsMenu::removePlaylist, controls_,
                &PlaylistsControls::removePlaylist);
    }
    // Added after the bar so that the list lies below it.
    layout->addWidget(view_);

    connect(view_, &PlaylistsView::playlistSelected, this, &PlaylistsTab::playlistSelected);
    connect(view_, &PlaylistsView::playlistUnselected, this, &PlaylistsTab::playlistUnselected);
}

PlaylistsView* PlaylistsTab::view() const { return view_; }

PlaylistsMenu* PlaylistsTab::menu() const { return menu_.get(); }

PlaylistsControls* PlaylistsTab::controls() const { return controls_; }

void PlaylistsTab::clearSelection() const {
    qDebug() << "Clearing selection";
    view_->clearSelection();
}

void PlaylistsTab::selectPlaylist(int playlistNumber) {
    qDebug() << "Selecting playlist" << playlistNumber;
    view_->selectPlaylist(playlistNumber);
}

// Reached from a row or from the bar's menu button. The three values have to be set before popup,
// because the menu reads them while being shown. For a number without a row, such as -1, the view
// answers false and 0.
void PlaylistsTab::displayContextMenu(int playlistNumber) {
    menu_->setPlaylistNumber(playlistNumber);
    menu_->setIsExpanded(view_->isExpanded(playlistNumber));
    menu_->setEntryCount(view_->entryCount(playlistNumber));
    menu_->popup(QCursor::pos());
}

// Rows are handled through a queued call, so the number is stored here first even if the command
// inserts its row at once.
void PlaylistsTab::handleNewPlaylistRequested(int playlistNumber) {
    requestedPlaylists_.insert(playlistNumber);
}

void PlaylistsTab::handlePlaylistRowsInserted(const QModelIndex&, int first, int last) {
    // Goes from the last new row to the first, so the highest number wins. If rows 3 to 5 hold
    // playlists 4, 5 and 6 and 5 was requested, row 5 is passed over and row 4 matches.
    for (int row = last; row >= first; --row) {
        const QModelIndex index = proxy_->index(row, playlistcolumns::kNumber);
        const int number = index.data().toInt();
        // Playlists that this tab did not request appear without opening a name editor.
        if (!requestedPlaylists_.contains(number))
            continue;
        // Forgets all requests, not just this one, so that several playlists created quickly open
        // one editor rather than one after another.
        requestedPlaylists_.clear();
        if (index.isValid())
            view_->requestPlaylistRename(number);
        return;
    }
}

} // namespace tessarine
